// One volume of a user dictionary: a hash table of key and value texts
// that can be loaded from a dictionary file and saved to one, edited, read
// entry by entry, looked up, and asked by the rules to replace a span of
// the user-dictionary stream.
//
// Answers: 0 done, 1 file not found or not writable, 2 no memory or no
// table, 3 bad arguments or the span cannot be read or written, 4 no
// (more) entries, 5 not found.
//
// Threads: a volume belongs to one dictionary; the client's thread edits
// it while the worker reads it during text processing, unguarded (the
// instance does not change dictionaries during a synthesis). The arena
// calls take the arena lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/user_dictionary/user_dictionary_hash_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::size_t kDictPathSize = 264;     // a loaded file's name, terminator included
inline constexpr std::size_t kDictKeyLimit = 128;     // characters of a key kept
inline constexpr std::size_t kDictValueLimit = 512;   // characters of a value kept
inline constexpr std::int32_t kTableRequestOnUpdate = 256;

enum DictVolumeState : std::int32_t {
    kVolumeNoTable = 0,
    kVolumeLoaded = 1,   // a table, unchanged since it was made
    kVolumeChanged = 2,  // changed since
};

struct DictionaryVolume {
    char path[kDictPathSize];        // the name given to the last successful load
    DictHashTable* table;            // null until the first load or update
    std::int32_t state;              // DictVolumeState
    DictIterator iterator;           // for first and next
    char word[kUserDictWordSize];    // the last word looked up here

    // An empty volume in the arena; null when the arena refuses.
    static DictionaryVolume* create();
    // Releases the table with its texts, then the volume.
    void destroy();

    // Reads the named file (see user_dictionary_file.h) into the table,
    // adding to what it holds; ctx gives the stream whose value names a
    // line's characters must be. 0 loaded (or an empty file), 1 not found
    // or unreadable, 2 no table.
    int load(RuleContext* ctx, const char* name);
    // Writes every entry in table order: 0, or 1 when the file cannot be
    // written.
    int save(const char* name) const;
    // Removes the key's newest entry, then stores the value when one is
    // given: 0, or 2 without memory.
    int update(const char* key, const char* value);
    // A copy of at most 128 characters of the key and 512 of the value at
    // the head of its bucket: 0, or 2 without memory (nothing stored).
    int store(const char* key, const char* value);
    // The first or next entry of the table: 0, or 4 when there is none
    // (the outputs are then null).
    int first(const char** key, const char** value);
    int next(const char** key, const char** value);
    // The key's newest value, or null.
    const char* lookup(const char* key) const;

    // The rules' replacement: the span's text becomes the word looked up;
    // when the table has it, the span is replaced by its value. 0, 2 no
    // table, 3 the span cannot be read or written, 5 not found.
    int replaceSpan(RuleContext* ctx, std::uint32_t left, std::uint32_t right);
    // Puts the word looked up last back in place of the span: 0, 3 the
    // insertion failed, 5 no word.
    int insertLast(RuleContext* ctx, std::uint32_t left, std::uint32_t right);

    // Makes the table of a first load or update; false without memory.
    bool ensure_table(std::int32_t size);
};
static_assert(std::is_trivially_destructible_v<DictionaryVolume>);

}  // namespace lorvana
