/*
 * Copies a language's constant data into region memory and maps program addresses to their copies.
 * store_copy_symbols drives the main path: it copies the listed stores, then translates each
 * constant's address and publishes a table of region values. The order matters, because
 * translating an address that no copied store covers is fatal. The records are process-wide, only
 * grow, and are changed without a lock.
 */
#include "rules/runtime/language/language_data_stores.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/fatal.h"
#include "platform/region/region.h"
#include "rules/runtime/language/language_in_force.h"

namespace lorvana {
namespace {

struct SmallTableCopy {
    const void* source;
    void* copy;
};

// Process-wide: the copies are shared by every context of the process and
// live as long as the region.
StoreRecord g_stores[kMaxStores];
// Raised only after a record is filled, so the entries below it are complete.
int g_store_count = 0;
SmallTableCopy g_table_cache[kSmallTableCacheEntries];
int g_table_cache_count = 0;
char g_store_name[32];

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16, 17 gives 32.
std::uint64_t round16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

}  // namespace

// Callers go on to use the pointer they found null, so they rely on qlm_fatal not returning.
void store_copy_error(std::uint64_t size, const char* description) {
    qlm_fatal("qlm: no room to copy %lu bytes of %s\n", static_cast<unsigned long>(size), description);
}

void store_copy(const void* source, std::uint64_t size) {
    for (int i = 0; i < g_store_count; ++i) {
        // A repeat needs both the same address and the same size; the same address with another
        // size gets its own record.
        if (g_stores[i].source == source && g_stores[i].size == size) return;
    }
    if (g_store_count == kMaxStores) {
        qlm_fatal("qlm: more stores of language data than there is room to copy\n");
    }
    StoreRecord& r = g_stores[g_store_count];
    const std::uint64_t rounded = round16(size);
    void* copy = rounded <= SIZE_MAX ? region_malloc(static_cast<std::size_t>(rounded)) : nullptr;
    if (copy == nullptr) store_copy_error(rounded, "the language");
    r.source = source;
    // The unrounded size is kept, so lookups never match the padding.
    r.size = size;
    r.copy = copy;
    std::memcpy(copy, source, static_cast<std::size_t>(size));
    ++g_store_count;
}

void store_copy_checked(const void* source, std::uint64_t size) {
    if (source != nullptr && size != 0) store_copy(source, size);
}

void* store_translate(const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < g_store_count; ++i) {
        const auto source = reinterpret_cast<std::uintptr_t>(g_stores[i].source);
        // For a store at 1000 of size 32, address 1010 gives the copy plus 10. Subtracting first
        // avoids adding size to an address, which could overflow.
        if (source <= a && a - source < g_stores[i].size) return static_cast<char*>(g_stores[i].copy) + (a - source);
    }
    // An address just past a store's end is accepted only in this second pass. If one store ends
    // at 1032 and another begins there, 1032 belongs to the one that begins.
    for (int i = 0; i < g_store_count; ++i) {
        const auto source = reinterpret_cast<std::uintptr_t>(g_stores[i].source);
        if (a == source + g_stores[i].size) return static_cast<char*>(g_stores[i].copy) + g_stores[i].size;
    }
    qlm_fatal("qlm: %p is in the program and in none of the stores copied out of it\n", address);
}

void* store_translate_checked(const void* address) {
    return address == nullptr ? nullptr : store_translate(address);
}

void* store_table_copy(const void* source, std::size_t size) {
    if (source == nullptr || size == 0) return nullptr;
    for (int i = 0; i < g_table_cache_count; ++i) {
        // The source address alone is the key, so a table must be asked for with the same size
        // every time.
        if (g_table_cache[i].source == source) return g_table_cache[i].copy;
    }
    void* copy = region_malloc(size);
    if (copy == nullptr) store_copy_error(size, "a table of the language's");
    std::memcpy(copy, source, size);
    // Once the cache is full the copy is still returned but not remembered, and the next request
    // for that source copies again.
    if (g_table_cache_count < kSmallTableCacheEntries) g_table_cache[g_table_cache_count++] = {source, copy};
    return copy;
}

void store_copy_symbols() {
    const LanguageRecord& language = required_language();
    // A table word already set means the work is done; it is set last, after every constant is
    // translated.
    if (language.constant_values == nullptr || *language.constant_values != nullptr) return;
    for (const StoreSource* list : {language.first_stores, language.second_stores}) {
        for (const StoreSource* s = list; s != nullptr && s->data != nullptr; ++s) {
            if (s->size != 0) store_copy(s->data, s->size);
        }
    }
    const std::uint32_t count = language.constant_count;
    // A language without constants still gets a table, so the word is set.
    const std::size_t bytes = count == 0 ? 4 : std::size_t{4} * count;
    auto* table = static_cast<std::uint32_t*>(region_malloc(bytes));
    if (table == nullptr) store_copy_error(bytes, "the symbol table");
    // Gives the one-word table of a language without constants a defined value; otherwise the loop
    // overwrites it.
    table[0] = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint8_t* constant = language.constants != nullptr ? language.constants[n] : nullptr;
        // A null constant becomes 0; any other must lie in a store copied above.
        table[n] = constant == nullptr ? 0 : region_value(store_translate(constant));
    }
    *language.constant_values = table;
}

// The name is built in one shared buffer, so the next successful call overwrites it. Unlike
// store_translate, this takes addresses in the copies and does not accept the end address.
const char* store_name(const void* address) {
    const char* a = static_cast<const char*>(address);
    for (int i = 0; i < g_store_count; ++i) {
        const char* copy = static_cast<const char*>(g_stores[i].copy);
        if (a >= copy && a < copy + g_stores[i].size) {
            std::snprintf(g_store_name, sizeof g_store_name, "store%d", i);
            return g_store_name;
        }
    }
    return nullptr;
}

int store_record_count() { return g_store_count; }
// Only the first store_record_count() entries are filled.
const StoreRecord* store_records() { return g_stores; }
int small_table_cache_count() { return g_table_cache_count; }

}  // namespace lorvana
