/*
 * Finds the phone text for a code point, or for it and its successor together, and appends it to
 * the caller's text. Pairs are searched first, because the first half of a pair may also be a
 * single, which would otherwise match too early.
 */
#include "filters/ipa_lookup.h"

#include <cstring>

namespace lorvana {
namespace {

void append_phones(char* out, std::size_t out_size, const char* phones) {
    const std::size_t have = strnlen(out, out_size);
    const std::size_t add = std::strlen(phones);
    // With out_size 8 and 5 bytes present, 2 more fit with the NUL and 3 do not.
    if (have >= out_size || add >= out_size - have) return;  // no room for it and its NUL
    std::memcpy(out + have, phones, add + 1);
}

}  // namespace

int ipa_lookup(const IpaSingle* singles, std::size_t single_count, const IpaPair* pairs,
               std::size_t pair_count, std::uint32_t code, std::uint32_t next, char* out,
               std::size_t out_size, std::uint8_t* consumed) {
    *consumed = 0;
    for (std::size_t i = 0; i < pair_count; ++i) {
        if (pairs[i].first == code && pairs[i].second == next) {
            append_phones(out, out_size, pairs[i].phones);
            *consumed = pairs[i].consumed;
            return 0;
        }
    }
    for (std::size_t i = 0; i < single_count; ++i) {
        if (singles[i].code == code) {
            append_phones(out, out_size, singles[i].phones);
            *consumed = singles[i].consumed;
            return 0;
        }
    }
    return -1;
}

}  // namespace lorvana
