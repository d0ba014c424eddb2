// In-place arithmetic on integer values beside typed_add: subtraction,
// multiplication, division and negation. Like typed_add they act only when
// both values are 32-bit or 16-bit integers (a 16-bit destination keeps the
// low 16 bits) and change nothing otherwise. Nothing in the rule program
// calls them.
//
// Threads: any; no lock.
#pragma once

#include "rules/runtime/core/typed_value.h"

namespace lorvana {

// a := a - b, wrapping.
void typed_subtract(const TypedValue& a, const TypedValue& b);
// a := a x b, wrapping.
void typed_multiply(const TypedValue& a, const TypedValue& b);
// a := a / b truncated toward zero. A zero divisor is refused (nothing
// changes, answer 0), as is the one quotient that does not fit, the
// smallest 32-bit integer by -1 (it wraps to itself). 1 when done.
int typed_divide(const TypedValue& a, const TypedValue& b);
// a := -a, wrapping.
void typed_negate(const TypedValue& a);

}  // namespace lorvana
