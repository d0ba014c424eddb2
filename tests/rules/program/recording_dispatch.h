// Test-only stand-in for the procedure dispatcher, until the rule runtime
// defines it: each call is recorded so that a test can see what a stub
// handed on.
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

RecordedDispatch& recorded_dispatch();
void reset_recordings();

}  // namespace lorvana
