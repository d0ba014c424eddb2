// Undo saving of one variable: a saved-variable entry (kind 2) on the
// backtracking stack holding the value's current bytes, which unwinding
// copies back. Every assignment primitive calls it before it writes while
// the rule state's undo-saving flag is set.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

// Bytes saved for a value of `type`: 4 for -6, -5 and -3, 2 for -4, 1 for
// -1 (and -2, a 16-bit enumeration: 2), the unit size of stream n for a
// token of stream n; 0 for any other type.
std::uint32_t saved_length(std::int16_t type);

// Pushes the entry for `value` (nothing for a value without data). A full
// stack aborts the rules.
void bssave_var(RuleContext* ctx, const TypedValue& value);

}  // namespace lorvana
