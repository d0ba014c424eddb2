/*
 * Maps a language and dialect code to one owned object in a dense array. Building walks the
 * configuration's language sections to find the largest language and dialect bytes, then allocates
 * a zeroed pointer for each combination; the cells are filled afterwards through put. Validity,
 * get, put and remove share one index calculation, so they agree on which codes have a cell. The
 * section walk keeps its place in the table's own reader, so a table supports one walk at a time.
 */
#include "engine/language/language_table.h"

#include <cstdio>
#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Binary 111111, the six lowest bits. It also stands when the key is present but its value does
// not read as hexadecimal.
constexpr std::uint32_t kDefaultCallbackFlags = 63;

// The header's name, brackets stripped, into the key; false when it cannot
// be read or does not parse as "a.b".
bool key_from_header(const ConfigReader* reader, const char* header, DialectKey* key) {
    if (header == nullptr) return false;
    char name[kDialectKeyTextMax + 1];
    if (!config_section_name(reader, header, name, kDialectKeyTextMax)) return false;
    std::uint8_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    // The parse is a test of form: its three numbers are dropped and the key is made from the
    // text.
    if (version_text_parse(name, &a, &b, &c) == 0) return false;
    dialect_key_set_text(key, name);
    return true;
}

// Answers -1 for a code without a cell. With maxLanguage 3 and columns 2, code 0x00020001 gives (2
// - 1) * 2 + 1 = 3, while 0x00020002 gives -1 because dialect 2 is past the last column.
std::int32_t cell_index(const LanguageTable* table, std::uint32_t code) {
    const std::uint8_t language = code_language(code);
    const std::uint8_t dialect = code_dialect(code);
    if (table->cells == nullptr || language < 1 || language > table->maxLanguage || dialect >= table->columns) {
        return -1;
    }
    return (language - 1) * table->columns + dialect;
}

}  // namespace

void language_cell_delete(LanguageCell* cell) {
    if (cell == nullptr) return;
    // Cells are built by placement new in arena memory, so the virtual destructor is run by hand
    // and the block returned to the arena; a plain delete would use the wrong allocator.
    cell->~LanguageCell();
    ralMemFree(cell);
}

bool language_table_first_section(LanguageTable* table, DialectKey* key) {
    ConfigReader* r = &table->reader;
    for (const char* h = config_first_section(r); h != nullptr; h = config_next_section(r)) {
        // Sections before the first digit-led one are skipped, but a digit-led name that fails to
        // parse ends the search with false.
        if (h[1] >= '0' && h[1] <= '9') return key_from_header(r, h, key);
    }
    return false;
}

// Nothing is skipped here: a section whose name does not parse ends the walk, so the language
// sections must stand together.
bool language_table_next_section(LanguageTable* table, DialectKey* key) {
    return key_from_header(&table->reader, config_next_section(&table->reader), key);
}

void language_table_build(LanguageTable* table) {
    table->cells = nullptr;
    table->maxLanguage = 0;
    table->columns = 0;
    config_reader_open(&table->reader);
    std::uint8_t max_language = 0;
    std::uint8_t max_dialect = 0;
    DialectKey key{};
    if (language_table_first_section(table, &key)) {
        max_language = code_language(key.code);
        max_dialect = code_dialect(key.code);
        while (language_table_next_section(table, &key)) {
            if (code_language(key.code) > max_language) max_language = code_language(key.code);
            if (code_dialect(key.code) > max_dialect) max_dialect = code_dialect(key.code);
        }
    }
    table->reader.position = 0;
    // Languages count from 1, so 0 means no usable section; the table stays empty and lookups
    // fail.
    if (max_language == 0) return;
    // A dialect byte of 255 would need 256 columns; the column count is a
    // byte, so such a table keeps 255 columns.
    const std::uint8_t columns = max_dialect == 255 ? 255 : static_cast<std::uint8_t>(max_dialect + 1);
    // At most 255 x 255 pointers, 520200 bytes at 8 bytes each, so the product fits 32 bits.
    const std::uint32_t bytes = static_cast<std::uint32_t>(max_language) * columns * sizeof(LanguageCell*);
    auto** cells = static_cast<LanguageCell**>(ralMemAlloc(bytes));
    if (cells == nullptr) return;
    std::memset(cells, 0, bytes);
    table->cells = cells;
    table->maxLanguage = max_language;
    table->columns = columns;
}

void language_table_destroy(LanguageTable* table) {
    if (table->cells != nullptr) {
        const int n = table->maxLanguage * table->columns;
        for (int i = 0; i < n; ++i) {
            language_cell_delete(table->cells[i]);
            table->cells[i] = nullptr;
        }
        ralMemFree(table->cells);
    }
    table->cells = nullptr;
    table->maxLanguage = 0;
    table->columns = 0;
    config_reader_close(&table->reader);
}

bool language_table_valid(const LanguageTable* table, std::uint32_t code) { return cell_index(table, code) >= 0; }

LanguageCell* language_table_get(const LanguageTable* table, std::uint32_t code) {
    const std::int32_t i = cell_index(table, code);
    return i < 0 ? nullptr : table->cells[i];
}

std::uint32_t config_callback_flags(ConfigReader* reader, const DialectKey& key) {
    char* value = config_get_value(reader, key.text, "CallbackFlag");
    std::uint32_t flags = kDefaultCallbackFlags;
    if (value != nullptr) {
        unsigned read = 0;
        // Ten characters leave room for "0x" and eight digits; "1F" gives 31.
        if (std::sscanf(value, "%10x", &read) == 1) flags = read;
        ralMemFree(value);
    }
    return flags;
}

int language_table_put(LanguageTable* table, std::uint32_t code, LanguageCell* cell) {
    const std::int32_t i = cell_index(table, code);
    // On 0 the object still belongs to the caller, who must delete it; on 1 the table owns it.
    if (i < 0) return 0;
    const DialectKey key = dialect_key_of(code);
    if (cell != nullptr) cell->set_callback_flags(config_callback_flags(&table->reader, key));
    table->cells[i] = cell;
    return 1;
}

void language_table_remove(LanguageTable* table, std::uint32_t code) {
    const std::int32_t i = cell_index(table, code);
    if (i < 0) return;
    language_cell_delete(table->cells[i]);
    table->cells[i] = nullptr;
}

}  // namespace lorvana
