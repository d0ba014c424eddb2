/*
 * Reads and writes integers of two widths through a TypedValue's data pointer, and builds an
 * in-place addition on that pair. Reading sign-extends to 32 bits, and writing cuts to the
 * destination's width.
 */
#include "rules/runtime/values/typed_value.h"

#include <cstring>

namespace lorvana {

std::int32_t integer_value(const TypedValue& v) {
    if (v.data == nullptr) return 0;
    if (v.type == kTypeInt32) {
        std::int32_t x;
        std::memcpy(&x, v.data, 4);
        return x;
    }
    if (v.type == kTypeInt16) {
        std::int16_t x;
        std::memcpy(&x, v.data, 2);
        return x;
    }
    return 0;
}

void set_integer_value(const TypedValue& v, std::int32_t x) {
    if (v.data == nullptr) return;
    if (v.type == kTypeInt32) {
        std::memcpy(v.data, &x, 4);
    } else if (v.type == kTypeInt16) {
        const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
        std::memcpy(v.data, &low, 2);
    }
}

// A b without data counts as 0, and an a without data drops the sum. Adding 1 to a 16-bit 32767
// stores -32768.
void typed_add(const TypedValue& a, const TypedValue& b) {
    if (!is_integer_type(a.type) || !is_integer_type(b.type)) return;
    // Sums wrap at the destination's width (unsigned arithmetic, no overflow).
    const auto sum = static_cast<std::uint32_t>(integer_value(a)) + static_cast<std::uint32_t>(integer_value(b));
    set_integer_value(a, static_cast<std::int32_t>(sum));
}

}  // namespace lorvana
