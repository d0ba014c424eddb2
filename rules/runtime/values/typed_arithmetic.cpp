/*
 * Computes on integers in place: both operands are widened to 32 bits, and the result goes back
 * through a's data at a's width. Unsigned arithmetic makes overflow wrap where signed arithmetic
 * would be undefined.
 */
#include "rules/runtime/values/typed_arithmetic.h"

#include <cstdint>
#include <limits>

namespace lorvana {

namespace {

bool both_integers(const TypedValue& a, const TypedValue& b) {
    return is_integer_type(a.type) && is_integer_type(b.type) && a.data != nullptr && b.data != nullptr;
}

}  // namespace

void typed_subtract(const TypedValue& a, const TypedValue& b) {
    if (!both_integers(a, b)) return;
    const auto r = static_cast<std::uint32_t>(integer_value(a)) - static_cast<std::uint32_t>(integer_value(b));
    set_integer_value(a, static_cast<std::int32_t>(r));
}

void typed_multiply(const TypedValue& a, const TypedValue& b) {
    if (!both_integers(a, b)) return;
    const auto r = static_cast<std::uint32_t>(integer_value(a)) * static_cast<std::uint32_t>(integer_value(b));
    set_integer_value(a, static_cast<std::int32_t>(r));
}

int typed_divide(const TypedValue& a, const TypedValue& b) {
    if (!both_integers(a, b)) return 0;
    const std::int32_t x = integer_value(a);
    const std::int32_t y = integer_value(b);
    if (y == 0) return 0;
    // The quotient 2147483648 wraps to the value a already holds, so nothing is stored; the
    // machine division would overflow.
    if (x == std::numeric_limits<std::int32_t>::min() && y == -1) return 1;
    set_integer_value(a, x / y);
    return 1;
}

void typed_negate(const TypedValue& a) {
    if (!is_integer_type(a.type) || a.data == nullptr) return;
    // A 16-bit -32768 becomes 32768 here and is stored as -32768 again.
    set_integer_value(a, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(integer_value(a))));
}

}  // namespace lorvana
