// Conversions between Unicode encodings for the filters.
//
// Threads: any thread; no state, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// Writes each code point as UTF-8: below 0x80 one byte, below 0x800 two,
// below 0x10000 three, below 0x200000 four; 0x200000 or more becomes U+FFFD
// (EF BF BD). Surrogates are encoded like any other value. A sequence is
// written only when it fits: otherwise *size becomes the bytes written so far
// and the answer is -3. Else *size is the bytes written and the answer 0.
// No NUL is written.
int utf32_to_utf8(const std::uint32_t* points, std::size_t count, char* out, std::size_t* size);

// 1 when the `length` bytes at `bytes` (1 to 4) form a well-formed UTF-8
// sequence: the lead byte is not 80..C1 nor above F4; the second byte is at
// most BF and above 9F after E0, above 8F after F0, at most 8F after F4, at
// least 80 after any other lead; third and fourth bytes are 80..BF. Any other
// length answers 0. Reads exactly `length` bytes.
int utf8_sequence_valid(const unsigned char* bytes, int length);

// Decodes `count` bytes of UTF-8 into 32-bit units; *out_count gives the room
// in units. A value above FFFF becomes a UTF-16 surrogate pair (two units).
// Answers 0 for a complete run; -4 for a byte that starts no sequence (80..BF,
// F8..FF); -2 for a sequence cut short by the end of the input; -5 for a
// malformed sequence, a surrogate value or one above 10FFFF; -3 when the
// units do not fit. On every answer *out_count becomes the units written
// before the stop. Never reads or writes past either buffer.
int utf8_to_utf32(const char* bytes, std::size_t count, std::uint32_t* out, std::size_t* out_count);

}  // namespace lorvana
