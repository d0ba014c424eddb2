// Lenient UTF-8 decoding: a lead byte whose continuation bytes are missing
// or malformed gives U+FFFD and decoding goes on at the next byte; stray
// bytes, overlong forms, surrogates and values above U+10FFFF give U+FFFD
// too.
//
// Threads: pure; any thread.
#pragma once

#include <cstddef>

namespace lorvana {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at text[*pos] (*pos < length) and moves *pos past it.
char32_t utf8_next(const unsigned char* text, std::size_t length, std::size_t* pos);

}  // namespace lorvana
