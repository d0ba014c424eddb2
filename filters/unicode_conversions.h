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

}  // namespace lorvana
