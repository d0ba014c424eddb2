// Conversions between Unicode encodings for the filters.
//
// None of them reads past `count` input elements or writes past the room
// the caller gives, whatever the input.
//
// Threads: any thread; no state, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// Units of a UTF-16 text before its 0 unit; 0 for null.
std::size_t utf16_length(const char16_t* text);
// The first place in `text` where `pattern` starts, or null (also for a null
// text or pattern); an empty pattern answers the text.
const char16_t* utf16_find(const char16_t* text, const char16_t* pattern);

// Writes each UTF-16 unit as UTF-8: below 0x80 one byte, below 0x800 two,
// else three. Surrogates are encoded one by one like any other unit (0xD83D
// gives ED A0 BD). A sequence is written only when it fits in *size: otherwise
// *size becomes the bytes written so far and the answer is -3. Else *size is
// the bytes written and the answer 0. No NUL is written.
int utf16_to_utf8(const char16_t* units, std::size_t count, char* out, std::size_t* size);

// Writes each code point as UTF-8: below 0x80 one byte, below 0x800 two,
// below 0x10000 three, below 0x200000 four; 0x200000 or more becomes U+FFFD
// (EF BF BD). Surrogates are encoded like any other value. A sequence is
// written only when it fits: otherwise *size becomes the bytes written so far
// and the answer is -3. Else *size is the bytes written and the answer 0.
// No NUL is written.
int utf32_to_utf8(const std::uint32_t* points, std::size_t count, char* out, std::size_t* size);

// Whether the `length` (1 to 4) bytes at `bytes` form one well-formed UTF-8
// sequence: a lead byte outside 0x80..0xC1 and not above 0xF4; a second byte
// in 0x80..0xBF, and above 0x9F after E0, above 0x8F after F0, not above 0x8F
// after F4; later bytes in 0x80..0xBF. 1 or 0. Encoded surrogates pass here;
// utf8_to_utf32 refuses their values. Reads exactly `length` bytes.
int utf8_sequence_valid(const char* bytes, int length);

// Decodes `count` bytes of UTF-8 into 16-bit values held in 32-bit units: a
// code point up to 0xFFFF takes one unit, a larger one a surrogate pair.
// *out_count gives the room in units and becomes the units written. Answers
// 0; -4 for a byte that starts no sequence (0x80..0xBF, 0xF8..0xFF); -2 for a
// sequence cut short by the end; -5 for a malformed sequence, a surrogate or
// a value above 0x10FFFF; -3 when the room is full. Stops at the first error.
int utf8_to_utf32(const char* bytes, std::size_t count, std::uint32_t* out, std::size_t* out_count);

}  // namespace lorvana
