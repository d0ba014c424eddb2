/*
 * Keeps 32-bit values under 32-bit keys in chained buckets, with the table, its bucket array and
 * its entries all allocated from the region. New and rekeyed entries go to the head of their chain
 * and searches start there, so the latest entry for a key hides the older ones. Removing it brings
 * the next older one back into view.
 */
#include "engine/user_dictionary/user_dictionary_value_table.h"

#include <new>

#include "engine/user_dictionary/user_dictionary_hash_table.h"
#include "platform/region/region.h"

namespace lorvana {

std::uint32_t DictValueTable::hash(std::uint32_t key) {
    // Key 0x00010400 folds to 0x0401; its bits from 10 up give 1, so the hash is 0x0400, or 1024.
    // With 211 buckets that is bucket 180.
    std::uint32_t h = (key & 0xffffu) ^ (key >> 16);
    return h ^ ((h >> 10) & 15u);
}

DictValueTable* DictValueTable::create(std::int32_t size, std::int32_t round_to_prime) {
    const auto count = static_cast<std::uint32_t>(dict_bucket_count(size, round_to_prime));
    void* memory = region_malloc(sizeof(DictValueTable));
    if (memory == nullptr) return nullptr;
    // The defaulted constructor leaves both members unset, so they must be assigned before the
    // table is used.
    auto* table = new (memory) DictValueTable;
    table->bucket_count_ = count;
    // Zeroed memory makes each bucket an empty chain.
    table->buckets_ = static_cast<ValueEntry**>(region_calloc(count, sizeof(ValueEntry*)));
    if (table->buckets_ == nullptr) {
        region_free(table);
        return nullptr;
    }
    return table;
}

void DictValueTable::destroy() {
    for (std::uint32_t b = 0; b < bucket_count_; ++b) {
        for (ValueEntry* e = buckets_[b]; e != nullptr;) {
            // The link is read before its entry is freed.
            ValueEntry* next = e->next;
            region_free(e);
            e = next;
        }
    }
    region_free(buckets_);
    region_free(this);
}

int DictValueTable::insert(std::uint32_t key, std::uint32_t value) {
    auto* e = static_cast<ValueEntry*>(region_malloc(sizeof(ValueEntry)));
    if (e == nullptr) return 0;
    // No search for the key is made: after inserting 1 and then 2 under one key, find answers 2,
    // and after one remove it answers 1.
    ValueEntry** head = bucket_of(key);
    *e = {key, *head, value};
    *head = e;
    return 1;
}

std::uint32_t DictValueTable::find(std::uint32_t key, bool* found) const {
    for (ValueEntry* e = *bucket_of(key); e != nullptr; e = e->next) {
        if (e->key != key) continue;
        if (found != nullptr) *found = true;
        return e->value;
    }
    // A stored value may itself be 0, so only found tells it from a missing key.
    if (found != nullptr) *found = false;
    return 0;
}

int DictValueTable::remove(std::uint32_t key) {
    // link points at the pointer that leads to the entry, so the head of a chain and a later entry
    // are unlinked alike.
    for (ValueEntry** link = bucket_of(key); *link != nullptr; link = &(*link)->next) {
        ValueEntry* e = *link;
        if (e->key != key) continue;
        *link = e->next;
        region_free(e);
        return 1;
    }
    return 0;
}

std::uint32_t DictValueTable::rekey(std::uint32_t old_key, std::uint32_t new_key, bool* found) {
    for (ValueEntry** link = bucket_of(old_key); *link != nullptr; link = &(*link)->next) {
        ValueEntry* e = *link;
        if (e->key != old_key) continue;
        *link = e->next;
        e->key = new_key;
        // The head is read after the entry has been unlinked, which keeps the chain right when
        // both keys fall in the same bucket. The entry is reused, so no memory is needed and the
        // move cannot fail for lack of it.
        ValueEntry** head = bucket_of(new_key);
        e->next = *head;
        *head = e;
        if (found != nullptr) *found = true;
        return e->value;
    }
    if (found != nullptr) *found = false;
    return 0;
}

}  // namespace lorvana
