// A hash table keyed by 32-bit region values, kept beside the text table
// of the user dictionaries for values that are already in the region.
// Nothing in the engine uses it yet.
//
// The bucket of a key k is h modulo the bucket count, where h is
// (k & 0xffff) XOR (k >> 16), then XOR (h >> 10) & 15. A new entry goes to
// the head of its bucket; keys are not checked for duplicates.
//
// Threads: one thread at a time; the arena calls take the arena lock.
#pragma once

#include <cstdint>
#include <type_traits>

namespace lorvana {

struct ValueEntry {
    std::uint32_t key;
    ValueEntry* next;
    std::uint32_t value;
};

class DictValueTable {
public:
    // As DictHashTable::create (211 buckets below 1; rounded to a prime
    // when asked); null when the arena refuses.
    static DictValueTable* create(std::int32_t size, std::int32_t round_to_prime);
    void destroy();

    int insert(std::uint32_t key, std::uint32_t value);  // 1, or 0 without memory
    // The newest value of the key, 0 when none (found says which).
    std::uint32_t find(std::uint32_t key, bool* found = nullptr) const;
    int remove(std::uint32_t key);                        // 1 removed, 0 none
    // Moves the newest entry of the old key to the new key; answers its
    // value, 0 when there is none (found says which).
    std::uint32_t rekey(std::uint32_t old_key, std::uint32_t new_key, bool* found = nullptr);

    std::uint32_t bucket_count() const { return bucket_count_; }
    static std::uint32_t hash(std::uint32_t key);

private:
    DictValueTable() = default;
    ValueEntry** bucket_of(std::uint32_t key) const { return &buckets_[hash(key) % bucket_count_]; }

    std::uint32_t bucket_count_;
    ValueEntry** buckets_;
};
static_assert(std::is_trivially_destructible_v<DictValueTable>);

}  // namespace lorvana
