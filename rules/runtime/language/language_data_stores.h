// Language-data stores: blocks of the language's static data (its constant
// strings, its two dictionary stores) copied into the region once per
// process, so that any address inside a static block can be translated to
// the same place in its copy; a cache of small table copies; and the
// constant values table that the compiled bodies read.
//
// The copies serve every engine context of the process and are never given
// back. No room for a copy, too many stores or an address in no store stop
// the process with a message.
//
// Threads: the store table, the cache and the store-name buffer are
// process-wide and unlocked. They are written only while an engine context
// is created, on the thread that creates it; later readers (store_translate
// at the engine's start) run when nothing writes. The region calls take the
// arena lock (innermost).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

inline constexpr int kMaxStores = 2048;
inline constexpr int kSmallTableCacheEntries = 16;

struct StoreRecord {
    const void* source;   // the static block
    std::uint64_t size;   // bytes
    void* copy;           // its copy in the region
};

// Copies the block unless this very block (same source, same size) was
// copied before.
void store_copy(const void* source, std::uint64_t size);
// store_copy when both the source and the size are nonzero.
void store_copy_checked(const void* source, std::uint64_t size);

// The address at the same place in the copy of the first store (in table
// order) that holds `address`; an address just past a store's end gives the
// address just past its copy's end. In no store: the process stops.
void* store_translate(const void* address);
// The same, except that null gives null.
void* store_translate_checked(const void* address);

// A small table copied into the region once and shared: the cached copy
// when one was made from the same source (whatever the size). Null for a
// null source or a size of 0. With the cache full, every call copies anew.
void* store_table_copy(const void* source, std::size_t size);

// Makes the constant values table of the language in force, once per
// language: copies the stores of both store lists and fills one region
// value per constant (0 for a null constant). No language in force: the
// process stops.
void store_copy_symbols();

// "store%d" with the number of the store whose copy holds the address, or
// null. The text lives in one process-wide buffer of 32 bytes.
const char* store_name(const void* address);

// Writes "qlm: no room to copy SIZE bytes of DESCRIPTION\n" on standard
// error and aborts the process.
[[noreturn]] void store_copy_error(std::uint64_t size, const char* description);

// Diagnostics for tests: the store table and the cache's fill.
int store_record_count();
const StoreRecord* store_records();
int small_table_cache_count();

}  // namespace lorvana
