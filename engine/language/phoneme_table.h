// Per-language phoneme tables, read from the "PhonemeN" keys of a language
// section: fifteen numbers per row, the first four the name's bytes. Rows
// are kept sorted by the name word (the four name bytes read as one
// little-endian signed 32-bit number) for a search by halving.
//
// Threads: built under the shared set-up mutex, then read by the workers.
// No lock here. Rows live in the engine arena.
#pragma once

#include <cstdint>

#include "engine/language/dialect_key.h"
#include "engine/language/language_table.h"

namespace lorvana {

struct PhonemeRow {
    std::uint8_t name[4];      // "a~" is 97 126 0 0
    std::int16_t numbers[3];   // numbers 5 to 7 of the line
    std::uint32_t dialect;     // code of its section
    std::int32_t shape[8];     // numbers 8 to 15
};

class PhonemeTable : public LanguageCell {
public:
    ~PhonemeTable() override;  // frees the rows
    PhonemeRow* rows = nullptr;
    std::int16_t capacity = 0;
    std::int16_t count = 0;
};

// Frees the rows, keeping the object (count and capacity 0).
void phoneme_table_fini(PhonemeTable* table);

// A PhonemeTable in the engine arena (empty), or null.
PhonemeTable* phoneme_table_new();

// Reads "Phoneme0", "Phoneme1" ... of the key's section up to the first
// missing one, then sorts; a failed allocation keeps the rows read so far
// (unsorted). Answers the table.
PhonemeTable* loadPhonemeTable(PhonemeTable* table, const DialectKey& key);
// Sorts the rows by name word, smallest first.
void phoneme_table_sort(PhonemeTable* table);

std::int32_t phoneme_name_word(const std::uint8_t name[4]);
// 1 when a's name word is greater, -1 when smaller, 0 when equal.
int phoneme_row_compare(const PhonemeRow* a, const PhonemeRow* b);

// The region value of the row with the name word, or 0.
std::uint32_t phoneme_table_find(const PhonemeTable* table, std::int32_t name_word);
std::uint32_t phoneme_table_search(const PhonemeTable* table, std::int32_t name_word, std::int32_t low,
                                   std::int32_t high);

// Builds the table over the language sections and loads one phoneme table
// per section into its cell; stops at the first failure. Answers the table.
LanguageTable* phoneme_tables_load(LanguageTable* table);
// The region value of the key's row with the name word, or 0.
std::uint32_t phoneme_row_lookup(const LanguageTable* table, const DialectKey& key, std::int32_t name_word);

}  // namespace lorvana
