// The procedure dispatcher: the one way into a compiled rule body. Every
// entry stub calls it with the procedure's own record and its arguments.
// It keeps the thread's language in force, finds the body through the
// language's cache, plants the landing of the outermost dispatch on a
// thread, and writes the RUVEL_RULE_TRACE trace.
//
// Threads: runs on the thread that runs the rules; it keeps that thread's
// language in force and dispatch nesting for the duration of the call. The
// trace state (level, running procedure, counters) is process-wide and
// unlocked: the rules of the engine run on one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "rules/runtime/dispatch/procedure_record.h"

namespace lorvana {

struct RuleContext;

// Runs the body of the procedure whose record is `record` (an entry of the
// language's procedure table) with `count` argument words in argument order
// (word 0 is the context's region value); `ctx` is the context as a
// pointer, null when word 0 is 0. Answers the body's result: 0 succeeded,
// 94 failed (also when the running rules were aborted). Nesting, the
// running procedure and the language in force are as before the call when
// it returns, whatever was jumped over.
std::int32_t dispatch_procedure(RuleContext* ctx, const ProcedureRecord* record,
                                const std::uint32_t* args, std::int32_t count);

// The procedure of the language in force named `name`, or null.
const ProcedureRecord* find_procedure(const char* name);

// "rules run: %ld, steps: %ld\n" on standard error when tracing; run at
// process exit once tracing is on.
void print_rule_counts();

namespace procedure_dispatch_detail {
// The decided trace level, -1 until decided (process-wide; a relaxed atomic
// so that concurrent tests stay well defined).
extern constinit std::atomic<std::int32_t> trace_level;
}  // namespace procedure_dispatch_detail

// The trace level: 0 off, 1 dispatches, 2 also every symbol call; decided
// from RUVEL_RULE_TRACE at the first call in the process (-1 before).
// Inline: every symbol call reads it.
inline std::int32_t rule_trace_level() {
    return procedure_dispatch_detail::trace_level.load(std::memory_order_relaxed);
}
// The record of the innermost running dispatch, or null.
const ProcedureRecord* running_procedure();

}  // namespace lorvana
