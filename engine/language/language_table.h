// LanguageTable: a languages-by-dialects array of cells, sized from the
// configuration's language sections, holding one object per language and
// dialect (an engine holder in an instance's table, a phoneme table in the
// process-wide phoneme set). The cell of a code is found from its language
// byte L (bits 16 to 23) and dialect byte D (bits 0 to 7): it exists when
// 1 <= L <= maxLanguage and D < columns, and is (L - 1) * columns + D; the
// variant byte plays no part.
//
// Threads: not locked here; every caller holds the instance mutex or runs
// on the instance's worker (the phoneme set: the shared set-up mutex).
#pragma once

#include <cstdint>

#include "engine/language/config_reader.h"
#include "engine/language/dialect_key.h"

namespace lorvana {

// What a cell holds. Cell objects live in the engine arena and are
// destroyed through language_cell_delete.
class LanguageCell {
public:
    virtual ~LanguageCell() = default;
    // The section's CallbackFlag word, stored when the cell is filled; only
    // engine holders keep it.
    virtual void set_callback_flags(std::uint32_t) {}
};

// Runs the object's destructor and gives its memory back; null is ignored.
void language_cell_delete(LanguageCell* cell);

struct LanguageTable {
    LanguageCell** cells;   // maxLanguage x columns, ralMemAlloc; null when none
    std::uint8_t maxLanguage;
    std::uint8_t columns;
    ConfigReader reader;
};

// Clears the counts, opens the reader, scans the sections and makes the
// zeroed cells; a failed allocation leaves both counts 0.
void language_table_build(LanguageTable* table);
// Deletes every cell's object, frees the cells, closes the reader.
void language_table_destroy(LanguageTable* table);

bool language_table_valid(const LanguageTable* table, std::uint32_t code);
LanguageCell* language_table_get(const LanguageTable* table, std::uint32_t code);
// For a code that names a cell: gives the object the CallbackFlag of the
// code's section (63 when missing), stores it and answers 1; else 0.
int language_table_put(LanguageTable* table, std::uint32_t code, LanguageCell* cell);
// Deletes the object in the code's cell and clears the cell.
void language_table_remove(LanguageTable* table, std::uint32_t code);

// The language sections in order: the first whose name has a digit as its
// second header character, then each following one; false at the end or
// at a section that cannot be read or parsed. The key receives the name.
bool language_table_first_section(LanguageTable* table, DialectKey* key);
bool language_table_next_section(LanguageTable* table, DialectKey* key);

// Reads the section's CallbackFlag as hexadecimal; 63 when missing.
std::uint32_t config_callback_flags(ConfigReader* reader, const DialectKey& key);

}  // namespace lorvana
