// The respelling dictionary: lookup of a word among the rows of
// respelling_dictionary.inc, and the writing of a respelling.
//
// What callers may use: everything below. The lookups are pure (any
// thread); emit_respelling writes into the buffer it is given, which belongs
// to the calling thread. No locks.
#pragma once

#include <string_view>

#include "module/word_fix_buffer.h"
#include "module/word_fix_tables.h"

namespace lorvana {

// Compares two Latin-1 texts byte by byte after folding to lower case, then
// by length: <0, 0 or >0.
int compare_folded(std::string_view a, std::string_view b);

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
