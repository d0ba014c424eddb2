// Strict conversions of a whole text to a number, for the value parser of
// the stream schema: the C library's long conversion with base 0 (decimal,
// hexadecimal after 0x, octal after a leading 0; leading white space and a
// sign accepted), and nothing may follow the number.
//
// No state; any thread.
#pragma once

#include <cstdint>

namespace lorvana {

// 1 when the text is one number within the signed 32-bit range, stored in
// *out when out is not null; 0 otherwise, nothing stored. The empty text
// reads as 0.
int text_to_int32(const char* text, std::int32_t* out);
// The same with a 64-bit result; 0 when the conversion overflows.
int text_to_long(const char* text, std::int64_t* out);

}  // namespace lorvana
