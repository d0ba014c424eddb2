// IPA text to the engine's phone symbols, for the phoneme element of SSML.
//
// Threads: any thread; no state. Takes the arena lock for its work buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// Converts `length` bytes of UTF-8 IPA in `text` with the tables of `dialect`
// (filters/ipa_tables.h) into `out`, which has room for *size bytes. Each
// code point is looked up together with the one after it: a pair match
// consumes both, a single match one; a code point without an entry, and
// every code point of a dialect without tables, is skipped. The output is a
// NUL-terminated text; a phone text is written only when it fits with room
// for the NUL, but is counted either way, and the walk stops once the count
// reaches *size.
// Answers:
//    0  done; *size is the length of the output text;
//   -3  the count reached *size (which then holds the count, possibly more
//       than was written);
//   -6  no text, or a length of 0;
//   -2, -4, -5  the text is not well-formed UTF-8 (see utf8_to_utf32); the
//       output and *size are untouched;
//   -1  no engine memory for the decoded text; the output is untouched.
int ipa_to_phonemes(const char* text, std::size_t length, char* out, std::size_t* size,
                    std::uint32_t dialect);

}  // namespace lorvana
