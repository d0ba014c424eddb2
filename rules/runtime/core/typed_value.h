// TypedValue: a value read and written in place through a machine pointer
// with the width of its type (a variable's cell, a token field, a stack or
// scratch slot). Transient: never stored in the region.
#pragma once

#include <cstdint>
#include <cstring>

#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

struct TypedValue {
    void* data;          // the value's storage; null for none
    std::int16_t type;   // ValueType code; n >= 0 is a whole token of stream n
    std::uint8_t flag;   // the field's key flag when the value is a token field
};

// Undefined values of the numeric types.
inline constexpr std::int32_t kUndefinedInt32 = -2147483647;  // 0x80000001
inline constexpr std::int16_t kUndefinedInt16 = -32767;       // 0x8001
inline constexpr std::int32_t kUndefinedFixed = 1;

inline bool is_integer_type(std::int16_t type) { return type == kTypeInt32 || type == kTypeInt16; }

// Adds b into a in place when both are 32-bit or 16-bit integers: a 32-bit
// destination takes a 32-bit or sign-extended 16-bit value; a 16-bit
// destination a 16-bit value or the low 16 bits of a 32-bit one, wrapping.
// Any other pair changes nothing.
void typed_add(const TypedValue& a, const TypedValue& b);

// The integer held by a 16-bit or 32-bit integer value; 0 for other types.
inline std::int32_t integer_value(const TypedValue& v) {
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
// Stores x with the width of an integer value's type; nothing for others.
inline void set_integer_value(const TypedValue& v, std::int32_t x) {
    if (v.data == nullptr) return;
    if (v.type == kTypeInt32) {
        std::memcpy(v.data, &x, 4);
    } else if (v.type == kTypeInt16) {
        const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
        std::memcpy(v.data, &low, 2);
    }
}

}  // namespace lorvana
