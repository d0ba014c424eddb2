/*
 * Keeps text keys and values in arena-allocated chains, one per bucket, and walks them in bucket
 * order. Insert, find, remove and rekey reach a chain through the same hash modulo a bucket count
 * fixed at creation, so an entry whose key changes has to be relinked. New and rekeyed entries go
 * to the head and searches stop at the first match, which makes the latest one win. Removal can
 * correct an iterator passed to it, so that a walk may delete entries as it goes.
 */
#include "engine/user_dictionary/user_dictionary_hash_table.h"

#include <cstring>
#include <new>

#include "platform/region/region.h"

namespace lorvana {
namespace {

constexpr std::int32_t kDefaultBuckets = 211;
constexpr std::int32_t kPrimeRoundingLimit = 2147483646;
constexpr std::uint32_t kTopBits = 0xf0000000u;

bool is_prime(std::int32_t n) {
    // Trial division up to the square root finds the same primes as trial
    // division up to n - 1, without the quadratic cost on large sizes.
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    // The divisor is 64-bit because d * d can pass the 32-bit range when n is close to 2147483647.
    for (std::int64_t d = 3; d * d <= n; d += 2) {
        if (n % d == 0) return false;
    }
    return true;
}

std::int32_t round_up_to_prime(std::int32_t size) {
    // Below the limit the search cannot overflow: the largest size let through, 2147483645, steps
    // by 2 to 2147483647, which is prime. Sizes 1 and 2 stay as they are.
    if (size < 3 || size >= kPrimeRoundingLimit) return size;
    if (size % 2 == 0) ++size;
    while (!is_prime(size)) size += 2;
    return size;
}

}  // namespace

std::int32_t dict_bucket_count(std::int32_t size, std::int32_t round_to_prime) {
    if (size < 1) size = kDefaultBuckets;
    return round_to_prime != 0 ? round_up_to_prime(size) : size;
}

std::uint32_t DictHashTable::hash(const char* key) {
    std::uint32_t h = 0;
    for (const char* p = key; *p != '\0'; ++p) {
        const auto b = static_cast<std::int32_t>(static_cast<signed char>(*p));
        h = h * 16 + static_cast<std::uint32_t>(b);
        // Folding the top four bits back in keeps h below 2^28, so the next multiplication by 16
        // loses nothing. For "ab" h goes 97, then 97 * 16 + 98 = 1650, which is bucket 173 of 211.
        if (const std::uint32_t g = h & kTopBits; g != 0) h = (h & ~kTopBits) ^ (g >> 24);
    }
    return h;
}

DictHashTable* DictHashTable::create(std::int32_t size, std::int32_t owns_keys, std::int32_t round_to_prime) {
    size = dict_bucket_count(size, round_to_prime);
    void* memory = region_malloc(sizeof(DictHashTable));
    if (memory == nullptr) return nullptr;
    auto* table = new (memory) DictHashTable;
    table->bucket_count_ = static_cast<std::uint32_t>(size);
    table->owns_keys_ = owns_keys != 0 ? 1 : 0;
    // Zeroed memory makes every bucket start empty. The count is at least 1 here, which the modulo
    // in insert, find, remove and rekey relies on.
    table->buckets_ = static_cast<DictEntry**>(region_calloc(table->bucket_count_, sizeof(DictEntry*)));
    if (table->buckets_ == nullptr) {
        region_free(table);
        return nullptr;
    }
    return table;
}

void DictHashTable::destroy(bool free_keys, bool free_values) {
    for (std::uint32_t b = 0; b < bucket_count_; ++b) {
        DictEntry* e = buckets_[b];
        while (e != nullptr) {
            DictEntry* next = e->next;
            if (free_keys) region_free(e->key);
            if (free_values) region_free(e->value);
            region_free(e);
            e = next;
        }
    }
    region_free(buckets_);
    region_free(this);
}

int DictHashTable::insert(char* key, char* value) {
    auto* e = static_cast<DictEntry*>(region_malloc(sizeof(DictEntry)));
    // Nothing is linked yet, so on failure the table is unchanged and the key and value remain the
    // caller's.
    if (e == nullptr) return 0;
    DictEntry*& head = buckets_[hash(key) % bucket_count_];
    e->key = key;
    e->value = value;
    e->next = head;
    head = e;
    return 1;
}

char* DictHashTable::find(const char* key) const {
    for (DictEntry* e = buckets_[hash(key) % bucket_count_]; e != nullptr; e = e->next) {
        if (std::strcmp(e->key, key) == 0) return e->value;
    }
    return nullptr;
}

int DictHashTable::remove(const char* key, bool free_key, bool free_value, DictIterator* standing) {
    const std::uint32_t bucket = hash(key) % bucket_count_;
    DictEntry* before = nullptr;
    for (DictEntry* e = buckets_[bucket]; e != nullptr; before = e, e = e->next) {
        if (std::strcmp(e->key, key) != 0) continue;
        // An iterator on this entry would be left with a freed pointer, so it goes back to the
        // predecessor. In a chain A, B, C, removing B leaves it on A, and next gives C. Removing A
        // leaves no current entry, and next starts from this bucket's new head, B.
        if (standing != nullptr && standing->table_ == this && standing->current_ == e) {
            standing->current_ = before;
            standing->bucket_ = static_cast<std::int32_t>(bucket);
        }
        (before == nullptr ? buckets_[bucket] : before->next) = e->next;
        if (free_key) region_free(e->key);
        if (free_value) region_free(e->value);
        region_free(e);
        return 1;
    }
    return 0;
}

char* DictHashTable::rekey(const char* old_key, char* new_key) {
    const std::uint32_t bucket = hash(old_key) % bucket_count_;
    DictEntry* before = nullptr;
    for (DictEntry* e = buckets_[bucket]; e != nullptr; before = e, e = e->next) {
        if (std::strcmp(e->key, old_key) != 0) continue;
        (before == nullptr ? buckets_[bucket] : before->next) = e->next;
        if (owns_keys_ != 0) region_free(e->key);
        e->key = new_key;
        // The entry is already out of its old chain, so relinking works even when both keys share
        // a bucket.
        DictEntry*& head = buckets_[hash(new_key) % bucket_count_];
        e->next = head;
        head = e;
        return e->value;
    }
    return nullptr;
}

bool DictIterator::first(const DictHashTable* table) {
    table_ = table;
    current_ = nullptr;
    bucket_ = 0;
    return table_ != nullptr && settle_from(0);
}

bool DictIterator::next() {
    if (table_ == nullptr) return false;
    if (current_ == nullptr) return settle_from(bucket_);
    if (current_->next != nullptr) {
        current_ = current_->next;
        return true;
    }
    return settle_from(bucket_ + 1);
}

void DictIterator::clear() {
    table_ = nullptr;
    bucket_ = 0;
    current_ = nullptr;
}

bool DictIterator::settle_from(std::int32_t bucket) {
    const auto count = static_cast<std::int32_t>(table_->bucket_count_);
    for (std::int32_t b = bucket < 0 ? 0 : bucket; b < count; ++b) {
        if (table_->buckets_[b] != nullptr) {
            bucket_ = b;
            current_ = table_->buckets_[b];
            return true;
        }
    }
    // Parking past the last bucket makes further next calls keep answering false.
    bucket_ = count;
    current_ = nullptr;
    return false;
}

}  // namespace lorvana
