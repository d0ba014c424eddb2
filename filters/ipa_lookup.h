// Lookup of one IPA character, or of two that belong together, in the
// tables of a dialect.
//
// Threads: any thread; no state, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// Two code points that make one sound (an affricate, a long vowel, a
// diphthong, a nasal vowel, a letter with its diacritic).
struct IpaPair {
    std::uint16_t first;
    std::uint16_t second;
    std::uint8_t consumed;  // 1: a match consumes both code points
    const char* phones;     // the engine's phone symbols for it
};

// One code point on its own.
struct IpaSingle {
    std::uint16_t code;
    std::uint8_t consumed;  // 0: a match consumes the one code point only
    const char* phones;
};

// Sets *consumed to 0, then looks for (code, next) in the pairs in order and,
// failing that, for code in the singles in order. On a match the phone text
// is appended to the NUL-terminated text in `out` (room for out_size bytes,
// its NUL included), *consumed is set from the record and the answer is 0;
// a phone text that does not fit leaves `out` as it was. No match answers -1.
int ipa_lookup(const IpaSingle* singles, std::size_t single_count, const IpaPair* pairs,
               std::size_t pair_count, std::uint32_t code, std::uint32_t next, char* out,
               std::size_t out_size, std::uint8_t* consumed);

}  // namespace lorvana
