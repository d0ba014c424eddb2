// Test-only stand-ins for the procedure dispatcher and the rules' abort,
// which the rule runtime defines with the engine context: each call is
// recorded so that a test can see what a stub or a placeholder handed on.
// Single-threaded test use.
#pragma once

#include <cstdint>

#include "rules/runtime/procedure_record.h"

namespace lorvana {

struct RuleContext;

struct RecordedDispatch {
    int calls;
    RuleContext* ctx;
    const ProcedureRecord* record;
    std::int32_t count;
    std::uint32_t args[16];
    std::int32_t answer;  // what the stand-in answers
};

struct RecordedAbort {
    int calls;
    RuleContext* ctx;
};

RecordedDispatch& recorded_dispatch();
RecordedAbort& recorded_abort();
void reset_recordings();

}  // namespace lorvana
