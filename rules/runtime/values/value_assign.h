// Typed assignment between values read and written in place, with the
// conversions between the numeric types (fixed point is the number times
// 10000; the undefined values map onto each other).
//
// Threads: the thread that runs the context's rules; no lock. The language
// in force gives the unit sizes of token values.
#pragma once

#include <cstdint>

#include "rules/runtime/core/typed_value.h"

namespace lorvana {

// Writes the source's value through the destination's data reference, by
// the destination's type:
//   -3  from -3 a copy; from -4 sign-extended; from -5 value / 10000
//       truncated toward zero (the undefined 1 gives 0x80000001);
//   -4  from -3 the low 16 bits; from -4 a copy; from -5 value / 10000
//       truncated, low 16 bits (the undefined 1 gives -32767);
//   -5  from -3 or -4 value x 10000, wrapping in 32 bits (their undefined
//       values give 1); from -5 a copy;
//   -6, -2, -1  32, 16 or 8 bits copied whatever the source's type;
//   n >= 0  the unit data size of stream n copied from the source's data
//       when the source is a token (a scalar's storage is shorter).
// Any other pair, or a value without data, leaves the destination as it was.
void assign_value(const TypedValue& destination, const TypedValue& source);

// Fixed point to integer and back, as assign_value converts.
std::int32_t fixed_to_int(std::int32_t fixed);
std::int32_t int_to_fixed(std::int32_t value);

// Whether a value of type `source` may be assigned to one of type
// `destination`: -1, -2, -6 the same type; -3, -4 an integer type; -5
// never; a stream number when it is below the stream count.
int types_compatible(std::int16_t destination, std::int16_t source, int stream_count);

}  // namespace lorvana
