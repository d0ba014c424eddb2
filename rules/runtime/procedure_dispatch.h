// The procedure dispatcher: the one way into a compiled rule body. Every
// entry stub calls it with the procedure's own record and its arguments.
//
// Threads: runs on the thread that runs the rules; it keeps that thread's
// language in force and dispatch nesting for the duration of the call.
#pragma once

#include <cstdint>

#include "rules/runtime/procedure_record.h"

namespace lorvana {

struct RuleContext;

// Runs the body of the procedure whose record is `record` (an entry of the
// language's procedure table) with `count` argument words in argument order
// (word 0 is the context's region value); `ctx` is the context as a
// pointer, null when word 0 is 0. Answers the body's result: 0 succeeded,
// 94 failed.
std::int32_t dispatch_procedure(RuleContext* ctx, const ProcedureRecord* record,
                                const std::uint32_t* args, std::int32_t count);

}  // namespace lorvana
