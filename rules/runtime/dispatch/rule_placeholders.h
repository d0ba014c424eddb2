// Stand-ins while the rule program is being written: a procedure whose
// compiled body does not exist yet, and a runtime primitive that is not
// built yet. Both say what they are when RUVEL_RULE_TRACE is set, so that a
// run shows how far the written parts reach.
//
// Threads: called on the thread that runs the rules; the environment is
// read once per process (thread-safe static). No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/dispatch/procedure_record.h"
#include "rules/runtime/core/rule_abort.h"

namespace lorvana {

// True when RUVEL_RULE_TRACE is set (to anything, also empty).
bool rule_trace_requested();

// Writes "# NAME has no body yet: fails" on standard error when the trace
// is requested. The caller says it once per procedure.
void note_unwritten_body(const ProcedureRecord* record);

// Writes "# NAME is not built yet: the rules are aborted" on standard error
// when the trace is requested, then aborts the running rules. Answers 1 (a
// failed test) should the abort return.
std::uint64_t abort_unbuilt_primitive(RuleContext* ctx, const char* name);

}  // namespace lorvana
