// The respelling dictionary: lookup of a word among the rows of
// respelling_dictionary.inc, and the writing of a respelling.
//
// What callers may use: everything below. The lookups are pure (any
// thread); emit_respelling writes into the buffer it is given, which belongs
// to the calling thread. No locks.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "module/text/word_fix_buffer.h"
#include "module/text/word_fix_tables.h"

namespace lorvana {

// Compares two Latin-1 texts byte by byte after folding to lower case, then
// by length: <0, 0 or >0.
int compare_folded(std::string_view a, std::string_view b);

// Bisection over rows sorted by their folded key; null when none matches.
template <typename Row, typename KeyOf>
const Row* find_folded(std::span<const Row> rows, std::string_view word, KeyOf key_of) {
    std::size_t low = 0, high = rows.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const int c = compare_folded(key_of(rows[mid]), word);
        if (c == 0) return &rows[mid];
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

// The row whose key equals the word ignoring case (bisection), or null.
const RespellRow* respell_find(std::string_view word);
// Whether the word meets the row's match mode.
bool respell_mode_ok(const RespellRow& row, std::string_view word);
// The row that the word matches, directly or (*plural_out = 1) as the key of
// a row with the plural flag followed by s or S; null when none does.
const RespellRow* respell_lookup(std::string_view word, int* plural_out);

// Writes the row's respelling, then s when plural; when first (the word's
// first byte) is upper case, so is the first letter written.
void emit_respelling(WordFixBuffer& out, const RespellRow& row, int plural, char first);

}  // namespace lorvana
