// The module's three character tables, parsed at start-up from the texts
// that the build embeds (fontes/comum: "descricoes.dic", "bandeiras.txt",
// "isolados.txt"):
//   description table  one character -> words, for what the engine cannot read
//   flag table         a flag sequence -> "bandeira: ..." name
//   isolated table     one character -> name, when a whole message is it
//
// Text format: UTF-8 lines of key, tab, name. Lines end at a line feed
// (carriage returns at the end are dropped); empty lines, lines beginning
// with "#" (after an optional U+FEFF), lines without a tab, with an empty
// key or with an empty name (trimmed of white space) are skipped.
//
// Threads: no lock; built once on the main thread, then only read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

struct CharEntry {
    char32_t code_point;
    std::uint64_t line;   // running number of the accepted lines, from 0
    char32_t* name;       // private copy
    std::size_t name_length;
};

struct CharTable {
    CharEntry* entries = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
    bool hex_keys = false;  // keys may also be written U+hex (isolados.txt)
};

struct FlagEntry {
    char32_t* key;   // private copy
    std::size_t key_length;
    char32_t* name;
    std::size_t name_length;
};

struct FlagTable {
    FlagEntry* entries = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

// One accepted line: key and name (trimmed) as code points, and its line
// number. Answers 1, or 0 to stop the parse (memory ran out).
using TableLineCallback = int (*)(void* table, const char32_t* key, std::size_t key_length,
                                  const char32_t* name, std::size_t name_length,
                                  std::uint64_t line);

// Parses text[0..length) line by line and hands each accepted line to
// callback. 1, or 0 when memory ran out or the callback refused a line.
int parse_table_text(const unsigned char* text, std::size_t length, TableLineCallback callback,
                     void* table);
// Callback over a CharTable: a key of exactly one character (or, with
// hex_keys, "U+"/"u+" and hex digits, 3 to 8 characters in all, up to
// U+10FFFF); ignorable and control keys are skipped.
int chars_add(void* table, const char32_t* key, std::size_t key_length, const char32_t* name,
              std::size_t name_length, std::uint64_t line);
// Callback over a FlagTable: a later line with the same key replaces the
// earlier name.
int flags_add(void* table, const char32_t* key, std::size_t key_length, const char32_t* name,
              std::size_t name_length, std::uint64_t line);
// Sorts by code point and line and keeps, per code point, the last line's.
void table_sort(CharTable& table);

void free_table(CharTable& table);
void free_table(FlagTable& table);

// Bisection over a sorted CharTable; null when cp has no entry.
const CharEntry* find_char(const CharTable& table, char32_t cp);
// The flag whose key is key[0..length) exactly; null when none.
const FlagEntry* find_flag(const FlagTable& table, const char32_t* key, std::size_t length);

// The three tables of the module.
struct CharacterTables {
    CharTable descriptions;
    FlagTable flags;
    CharTable isolated{.hex_keys = true};

    CharacterTables() = default;
    ~CharacterTables();
    CharacterTables(const CharacterTables&) = delete;
    CharacterTables& operator=(const CharacterTables&) = delete;
};

// Frees what the tables held, parses the three texts in this order (the
// isolated text may be null) and sorts the character tables. 0, or -1, -2
// or -3 when the first, second or third text failed (memory ran out).
int load_tables(CharacterTables& tables, const unsigned char* descriptions,
                std::size_t descriptions_length, const unsigned char* flags,
                std::size_t flags_length, const unsigned char* isolated,
                std::size_t isolated_length);

}  // namespace lorvana
