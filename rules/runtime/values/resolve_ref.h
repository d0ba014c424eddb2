// Resolving a variable reference: the cell of a global or local variable
// seen as a TypedValue. A cell starts with its signed 16-bit type:
//   -4       {type, short value}
//   -3 -5 -6 {type, -, 32-bit value}
//   n >= 0   a token variable of stream n: {type, field selector, unit
//            data}; selector -1 names the whole token, k >= 0 field k.
//
// Threads: the thread that runs the context's rules; no lock. Reads the
// stream schema of the language in force.
#pragma once

#include <cstdint>
#include <cstring>

#include "rules/runtime/core/typed_value.h"

namespace lorvana {

inline constexpr std::int16_t kWholeToken = -1;
inline constexpr std::uint32_t kCellValueAt = 4;      // the 32-bit value
inline constexpr std::uint32_t kCellShortAt = 2;      // the 16-bit value / field selector
inline constexpr std::uint32_t kCellUnitDataAt = 4;   // a token variable's unit data

inline std::int16_t cell_type(const void* cell) { return *static_cast<const std::int16_t*>(cell); }

// A cell that is not a number's or a pointer's: a token variable's value
// (the whole token, or one field) or nothing.
TypedValue resolve_token_ref(void* cell);

// The cell's value: its type and data (none for -1 and -2 cells, which do
// not occur); for a token field, the field's storage, type and key flag.
// Inline for the numbers and pointers, which most reads are.
inline TypedValue resolve_ref(void* cell) {
    auto* bytes = static_cast<std::uint8_t*>(cell);
    const std::int16_t type = cell_type(cell);
    switch (type) {
        case kTypeInt16: return TypedValue{bytes + kCellShortAt, type, 0};
        case kTypeInt32:
        case kTypeFixed:
        case kTypeUnitRef: return TypedValue{bytes + kCellValueAt, type, 0};
        default: return resolve_token_ref(cell);
    }
}

// A token variable's field selector back to -1; other cells unchanged.
inline void reset_field_selector(void* cell) {
    if (cell == nullptr || cell_type(cell) < 0) return;
    const std::int16_t whole = kWholeToken;
    std::memcpy(static_cast<std::uint8_t*>(cell) + kCellShortAt, &whole, 2);
}

}  // namespace lorvana
