// The edit primitives that take a variable reference: one token made from
// a variable's value put into the span (insert_2ptv) or beside rpta
// (insert_lv) or lpta (insert_rv), and a field marked with a variable's
// value over the span (mark_v). Each resets a token variable's field
// selector before it answers.
//
// The value of a token: a plain variable of the type of the stream's
// `name` as it is; one of another type converted into the name's type; a
// token variable as resolved: the whole token, or one field's value taken
// as the name without conversion.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Symbol 170: 1 when the span cannot be prepared, else 0; aborts when the
// token cannot be made. Writes the insert trace (insert_trace.h).
std::int32_t insert_2ptv(RuleContext* ctx, std::uint8_t s, void* variable, std::uint8_t mode);
// Symbol 579: a new sync left of rpta becomes lpta, the token between
// them; aborts on failure; 0.
std::int32_t insert_lv(RuleContext* ctx, std::uint8_t s, void* variable, std::uint8_t share);
// The twin without callers: the new sync right of lpta becomes rpta.
std::int32_t insert_rv(RuleContext* ctx, std::uint8_t s, void* variable, std::uint8_t share);
// Symbol 158: field k of every token of s in the span := the variable's
// value when its resolved type is the field's type; 1 when the span
// cannot be prepared, else 0.
std::int32_t mark_v(RuleContext* ctx, std::uint8_t s, std::uint8_t k, void* variable, std::uint8_t mode);

}  // namespace lorvana
