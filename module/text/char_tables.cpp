/*
 * Builds lookup tables from texts of key, tab and name, and searches them. One line parser feeds
 * both kinds of table through a callback; its running number lets the character tables settle
 * duplicates later, while the flag table replaces an earlier name at once. A character table must
 * go through table_sort after its last line and before find_char, because that lookup bisects; the
 * flag table is searched from the front and needs no sorting. Entries own heap copies of their
 * names, and flag entries of their keys too, which free_table releases.
 */
#include "module/text/char_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "module/text/char_classes.h"
#include "module/text/code_point_buffer.h"
#include "module/text/utf8_decode.h"

namespace lorvana {
namespace {

inline constexpr std::size_t kFirstCharEntries = 512;
inline constexpr std::size_t kFirstFlagEntries = 128;

char32_t* copy_code_points(const char32_t* text, std::size_t length) {
    // At least one element is asked for, because malloc(0) may answer null and null here has to
    // mean that memory ran out.
    auto* copy = static_cast<char32_t*>(std::malloc((length ? length : 1) * sizeof(char32_t)));
    if (copy != nullptr && length > 0) std::memcpy(copy, text, length * sizeof(char32_t));
    return copy;
}

template <typename Entry>
bool grow_entries(Entry*& entries, std::size_t count, std::size_t& capacity, std::size_t first) {
    if (count < capacity) return true;
    const std::size_t wanted = capacity ? capacity * 2 : first;
    if (wanted > std::numeric_limits<std::size_t>::max() / sizeof(Entry)) return false;
    // On failure entries and capacity stay as they were, so free_table can still release the old
    // array. For characters the capacity runs 512, 1024, 2048.
    void* grown = std::realloc(entries, wanted * sizeof(Entry));
    if (grown == nullptr) return false;
    entries = static_cast<Entry*>(grown);
    capacity = wanted;
    return true;
}

bool is_control_key(char32_t c) {
    // U+0009 to U+000D pass, so a table with hex_keys can name the tab as U+0009; written as
    // itself, a tab would be taken for the separator.
    return (c < 0x20 && !(c >= 0x09 && c <= 0x0D)) || (c >= 0x7F && c <= 0x9F);
}

int hex_digit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

inline constexpr char32_t kNoKey = 0xFFFFFFFF;

// "U+" or "u+" and hex digits (3 to 8 characters in all) up to U+10FFFF;
// kNoKey when not.
char32_t hex_key(const char32_t* key, std::size_t length) {
    constexpr char32_t kNone = kNoKey;
    // At most 8 characters leave at most 6 digits, so value cannot overflow. U+1F600 gives
    // 0x1F600, while U+110000 is read in full and refused at the end.
    if (length < 3 || length > 8 || (key[0] != 'U' && key[0] != 'u') || key[1] != '+')
        return kNone;
    char32_t value = 0;
    for (std::size_t i = 2; i < length; ++i) {
        const int digit = hex_digit(key[i]);
        if (digit < 0) return kNone;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value <= 0x10FFFF ? value : kNone;
}

// The line's key and trimmed name, or false when the line is skipped.
bool split_line(const char32_t* line, std::size_t length, std::size_t* key_length,
                const char32_t** name, std::size_t* name_length) {
    if (length == 0 || line[0] == '#') return false;
    // The first tab ends the key, so later tabs belong to the name. The key is not trimmed, which
    // lets a space be a key.
    const char32_t* tab = std::find(line, line + length, U'\t');
    if (tab == line + length || tab == line) return false;
    *key_length = static_cast<std::size_t>(tab - line);
    *name = tab + 1;
    *name_length = length - *key_length - 1;
    trim32(name, name_length);
    return *name_length > 0;
}

}  // namespace

int parse_table_text(const unsigned char* text, std::size_t length, TableLineCallback callback,
                     void* table) {
    CodePointBuffer line;
    std::uint64_t number = 0;
    std::size_t pos = 0;
    while (pos < length) {
        const unsigned char* end =
            static_cast<const unsigned char*>(std::memchr(text + pos, '\n', length - pos));
        // stop ends the line's content and next begins the following line, so dropped carriage
        // returns are stepped over; a last line without a line feed runs to length.
        std::size_t stop = end ? static_cast<std::size_t>(end - text) : length;
        const std::size_t next = end ? stop + 1 : length;
        while (stop > pos && text[stop - 1] == '\r') --stop;
        line.clear();
        while (pos < stop) {
            if (!line.push(utf8_next(text, stop, &pos))) return 0;
        }
        pos = next;
        // The key starts the line; a U+FEFF before it is not part of it.
        const char32_t* start = line.data();
        std::size_t size = line.size();
        if (size > 0 && start[0] == 0xFEFF) {
            ++start;
            --size;
        }
        std::size_t key_length = 0;
        const char32_t* name = nullptr;
        std::size_t name_length = 0;
        if (!split_line(start, size, &key_length, &name, &name_length)) continue;
        // start and name point into line, which the next round refills, so a callback has to copy
        // what it keeps. The number also goes up for lines that the callback itself skips.
        if (!callback(table, start, key_length, name, name_length, number++)) return 0;
    }
    return 1;
}

int chars_add(void* table_ptr, const char32_t* key, std::size_t key_length, const char32_t* name,
              std::size_t name_length, std::uint64_t line) {
    auto& table = *static_cast<CharTable*>(table_ptr);
    const char32_t cp = key_length == 1 ? key[0]
                        : table.hex_keys ? hex_key(key, key_length)
                                         : kNoKey;
    // Skipped keys answer 1, because 0 would end the whole parse.
    if (cp == kNoKey || is_ignorable(cp) || is_control_key(cp)) return 1;
    if (!grow_entries(table.entries, table.count, table.capacity, kFirstCharEntries)) return 0;
    char32_t* copy = copy_code_points(name, name_length);
    if (copy == nullptr) return 0;
    table.entries[table.count++] = CharEntry{cp, line, copy, name_length};
    return 1;
}

int flags_add(void* table_ptr, const char32_t* key, std::size_t key_length, const char32_t* name,
              std::size_t name_length, std::uint64_t) {
    auto& table = *static_cast<FlagTable*>(table_ptr);
    // The name is copied before the search, so a failed copy leaves an existing entry with its old
    // name.
    char32_t* name_copy = copy_code_points(name, name_length);
    if (name_copy == nullptr) return 0;
    for (std::size_t i = 0; i < table.count; ++i) {
        FlagEntry& e = table.entries[i];
        if (e.key_length == key_length &&
            std::equal(key, key + key_length, e.key)) {
            std::free(e.name);
            e.name = name_copy;
            e.name_length = name_length;
            return 1;
        }
    }
    char32_t* key_copy = copy_code_points(key, key_length);
    if (key_copy == nullptr ||
        !grow_entries(table.entries, table.count, table.capacity, kFirstFlagEntries)) {
        std::free(key_copy);
        std::free(name_copy);
        return 0;
    }
    table.entries[table.count++] = FlagEntry{key_copy, key_length, name_copy, name_length};
    return 1;
}

void table_sort(CharTable& table) {
    std::sort(table.entries, table.entries + table.count, [](const CharEntry& a, const CharEntry& b) {
        // std::sort does not keep equal elements in order, so the line number breaks ties and puts
        // the latest line at the end of its group.
        return a.code_point != b.code_point ? a.code_point < b.code_point : a.line < b.line;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.count; ++i) {
        const bool superseded =
            i + 1 < table.count && table.entries[i + 1].code_point == table.entries[i].code_point;
        if (superseded) {
            std::free(table.entries[i].name);
        } else {
            table.entries[kept++] = table.entries[i];
        }
    }
    table.count = kept;
}

void free_table(CharTable& table) {
    for (std::size_t i = 0; i < table.count; ++i) std::free(table.entries[i].name);
    std::free(table.entries);
    table.entries = nullptr;
    // hex_keys is left alone, so the emptied table accepts the same key forms when it is filled
    // again.
    table.count = table.capacity = 0;
}

void free_table(FlagTable& table) {
    for (std::size_t i = 0; i < table.count; ++i) {
        std::free(table.entries[i].key);
        std::free(table.entries[i].name);
    }
    std::free(table.entries);
    table.entries = nullptr;
    table.count = table.capacity = 0;
}

const CharEntry* find_char(const CharTable& table, char32_t cp) {
    const CharEntry* end = table.entries + table.count;
    const CharEntry* begin = table.entries;
    const CharEntry* it = std::lower_bound(
        begin, end, cp, [](const CharEntry& e, char32_t c) { return e.code_point < c; });
    return it != end && it->code_point == cp ? it : nullptr;
}

const FlagEntry* find_flag(const FlagTable& table, const char32_t* key, std::size_t length) {
    for (std::size_t i = 0; i < table.count; ++i) {
        const FlagEntry& e = table.entries[i];
        if (e.key_length == length && std::equal(key, key + length, e.key)) return &e;
    }
    return nullptr;
}

CharacterTables::~CharacterTables() {
    free_table(descriptions);
    free_table(flags);
    free_table(isolated);
}

int load_tables(CharacterTables& tables, const unsigned char* descriptions,
                std::size_t descriptions_length, const unsigned char* flags,
                std::size_t flags_length, const unsigned char* isolated,
                std::size_t isolated_length) {
    free_table(tables.descriptions);
    free_table(tables.flags);
    free_table(tables.isolated);
    // A failing text returns before table_sort, so its table may hold unsorted entries that
    // find_char must not search; the next load or the destructor frees them.
    if (!parse_table_text(descriptions, descriptions_length, chars_add, &tables.descriptions))
        return -1;
    table_sort(tables.descriptions);
    if (!parse_table_text(flags, flags_length, flags_add, &tables.flags)) return -2;
    if (isolated != nullptr) {
        if (!parse_table_text(isolated, isolated_length, chars_add, &tables.isolated)) return -3;
        table_sort(tables.isolated);
    }
    return 0;
}

}  // namespace lorvana
