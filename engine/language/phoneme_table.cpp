/*
 * Loads a section's numbered phoneme lines into a growing array, sorts the rows by their packed
 * name and finds them by halving. One such table is made per language section and handed to the
 * language table, which then owns it. A lookup goes from key to cell to row and answers a region
 * value, with 0 for a row that is not found. Sorting and searching must use the same signed word
 * order, because the halving relies on it.
 */
#include "engine/language/phoneme_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/ral/ral.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

// Grows the rows to 2 x capacity + 1; false when the arena refuses.
bool grow(PhonemeTable* table) {
    // Capacity runs 1, 3, 7, 15 and so on up to 32767, which is exactly INT16_MAX; the next step
    // is refused because count and capacity are 16-bit.
    const int capacity = table->capacity * 2 + 1;
    if (capacity > INT16_MAX) return false;
    const std::uint32_t bytes = static_cast<std::uint32_t>(capacity) * sizeof(PhonemeRow);
    auto* rows = static_cast<PhonemeRow*>(ralMemAlloc(bytes));
    // The old rows are released only after the copy, so a refusal leaves the table as it was.
    if (rows == nullptr) return false;
    std::memset(rows, 0, bytes);
    if (table->rows != nullptr) {
        std::memcpy(rows, table->rows, static_cast<std::size_t>(table->count) * sizeof(PhonemeRow));
        ralMemFree(table->rows);
    }
    table->rows = rows;
    table->capacity = static_cast<std::int16_t>(capacity);
    return true;
}

// Scans into zeroed locals of the types sscanf writes, since the name fields are narrower than
// int. A short line therefore leaves zeros, and a name number above 255 keeps its low byte: 353
// becomes 97.
bool parse_row(const char* value, std::uint32_t dialect, PhonemeRow* row) {
    int n[4] = {};
    short s[3] = {};
    int shape[8] = {};
    const int read = std::sscanf(value, "%d %d %d %d %hd %hd %hd %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2],
                                 &n[3], &s[0], &s[1], &s[2], &shape[0], &shape[1], &shape[2], &shape[3],
                                 &shape[4], &shape[5], &shape[6], &shape[7]);
    for (int i = 0; i < 4; ++i) row->name[i] = static_cast<std::uint8_t>(n[i]);
    for (int i = 0; i < 3; ++i) row->numbers[i] = s[i];
    row->dialect = dialect;
    for (int i = 0; i < 8; ++i) row->shape[i] = shape[i];
    return read == 15;
}

}  // namespace

PhonemeTable::~PhonemeTable() { phoneme_table_fini(this); }

void phoneme_table_fini(PhonemeTable* table) {
    ralMemFree(table->rows);
    table->rows = nullptr;
    table->capacity = 0;
    table->count = 0;
}

PhonemeTable* phoneme_table_new() {
    void* memory = ralMemAlloc(sizeof(PhonemeTable));
    return memory == nullptr ? nullptr : new (memory) PhonemeTable;
}

// The first byte is the lowest: "a~" is 97 + 126 * 256 = 32353. A fourth byte of 128 or more makes
// the word negative, so such names sort first.
std::int32_t phoneme_name_word(const std::uint8_t name[4]) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(name[0]) | static_cast<std::uint32_t>(name[1]) << 8 |
                                     static_cast<std::uint32_t>(name[2]) << 16 |
                                     static_cast<std::uint32_t>(name[3]) << 24);
}

// Compares instead of subtracting, because the difference of two signed words can overflow.
int phoneme_row_compare(const PhonemeRow* a, const PhonemeRow* b) {
    const std::int32_t x = phoneme_name_word(a->name);
    const std::int32_t y = phoneme_name_word(b->name);
    return x > y ? 1 : (x < y ? -1 : 0);
}

void phoneme_table_sort(PhonemeTable* table) {
    if (table->rows == nullptr || table->count <= 0) return;
    // Rows with equal names may end up in either order, so a search can answer any of them.
    std::sort(table->rows, table->rows + table->count,
              [](const PhonemeRow& a, const PhonemeRow& b) { return phoneme_row_compare(&a, &b) < 0; });
}

PhonemeTable* loadPhonemeTable(PhonemeTable* table, const DialectKey& key) {
    // Dropping earlier rows first lets the same object be loaded again.
    phoneme_table_fini(table);
    ConfigReader reader;
    config_reader_open(&reader);
    for (unsigned n = 0;; ++n) {
        // "Phoneme", ten digits and the terminator take 18 bytes at most.
        char name[24];
        std::snprintf(name, sizeof name, "Phoneme%u", n);
        char* value = config_get_value(&reader, key.text, name);
        if (value == nullptr) break;
        if (table->count >= table->capacity && !grow(table)) {
            ralMemFree(value);
            config_reader_close(&reader);
            return table;
        }
        PhonemeRow row{};
        // A row whose numbers do not all read keeps those read, zeros after.
        parse_row(value, key.code, &row);
        table->rows[table->count++] = row;
        ralMemFree(value);
    }
    phoneme_table_sort(table);
    config_reader_close(&reader);
    return table;
}

// Both bounds are inclusive and must lie within sorted rows. A low above high is an empty range
// and answers 0.
std::uint32_t phoneme_table_search(const PhonemeTable* table, std::int32_t name_word, std::int32_t low,
                                   std::int32_t high) {
    while (low <= high) {
        const std::int32_t middle = (low + high) / 2;
        const std::int32_t word = phoneme_name_word(table->rows[middle].name);
        if (word == name_word) return region_value(&table->rows[middle]);
        if (word < name_word) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return 0;
}

// Tests the middle row, then searches one side of it. Five rows test index 2, then 0 to 1 or 3 to
// 4; a single row leaves an empty range on both sides.
std::uint32_t phoneme_table_find(const PhonemeTable* table, std::int32_t name_word) {
    if (table == nullptr || table->rows == nullptr || table->count <= 0) return 0;
    const std::int32_t middle = table->count / 2;
    const std::int32_t word = phoneme_name_word(table->rows[middle].name);
    if (word == name_word) return region_value(&table->rows[middle]);
    if (name_word < word) return phoneme_table_search(table, name_word, 0, middle - 1);
    return phoneme_table_search(table, name_word, middle + 1, table->count - 1);
}

LanguageTable* phoneme_tables_load(LanguageTable* table) {
    language_table_build(table);
    DialectKey key{};
    for (bool more = language_table_first_section(table, &key); more;
         more = language_table_next_section(table, &key)) {
        PhonemeTable* phonemes = phoneme_table_new();
        if (phonemes == nullptr) break;
        // The section walk continues from this position, so it is held across the load.
        const std::int32_t position = table->reader.position;
        loadPhonemeTable(phonemes, key);
        table->reader.position = position;
        if (language_table_put(table, key.code, phonemes) == 0) {
            // A refused object has no owner yet. This happens when the cells could not be
            // allocated, or for dialect 255, which lies outside a table of 255 columns.
            language_cell_delete(phonemes);
            break;
        }
    }
    return table;
}

std::uint32_t phoneme_row_lookup(const LanguageTable* table, const DialectKey& key, std::int32_t name_word) {
    // The cast gives null both for an empty cell and for a cell object of another kind, so one
    // test covers them.
    const auto* phonemes = dynamic_cast<const PhonemeTable*>(language_table_get(table, key.code));
    if (phonemes == nullptr || phonemes->rows == nullptr) return 0;
    return phoneme_table_find(phonemes, name_word);
}

}  // namespace lorvana
