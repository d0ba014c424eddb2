// The hash table of one user-dictionary volume: text keys to text values,
// chained buckets in the engine arena, and the iterator that walks it.
//
// A key's bucket is its hash modulo the bucket count. The hash is the ELF
// symbol hash, except that every byte is taken as a signed 8-bit value (so
// bytes from 128 up count as negative). A new entry goes to the head of its
// bucket and keys are not checked for duplicates, so the newest entry of a
// key hides the older ones from find. Iteration goes bucket by bucket,
// each from its head.
//
// Threads: a table belongs to one dictionary volume and is used by one
// thread at a time; the arena calls take the arena lock (innermost).
#pragma once

#include <cstdint>
#include <type_traits>

namespace lorvana {

struct DictEntry {
    char* key;
    DictEntry* next;
    char* value;
};

class DictIterator;

// The bucket count a table of the requested size gets (see create).
std::int32_t dict_bucket_count(std::int32_t size, std::int32_t round_to_prime);

class DictHashTable {
public:
    // A table in the arena, null when the arena refuses. A size below 1
    // means 211 buckets. With round_to_prime, a size from 3 to below
    // 2147483646 is raised to a prime: an even size is made odd first,
    // then the next prime is taken (256 gives 257, 10 gives 11).
    static DictHashTable* create(std::int32_t size, std::int32_t owns_keys, std::int32_t round_to_prime);
    // Releases every entry (with its key and value when asked) and the
    // table itself.
    void destroy(bool free_keys, bool free_values);

    // Takes the key and value as they are (arena strings the table may
    // later free) and puts them at the head of the key's bucket: 1, or 0
    // when the entry cannot be allocated.
    int insert(char* key, char* value);
    // The newest value of the key, or null.
    char* find(const char* key) const;
    // Removes the newest entry of the key: 1, or 0 when there is none. An
    // iterator standing on that entry is stepped back so that its next step
    // goes on with the entry after it.
    int remove(const char* key, bool free_key, bool free_value, DictIterator* standing = nullptr);
    // Gives the newest entry of the old key the new key (the old key is
    // released when the table owns its keys) and answers its value; null
    // when there is none.
    char* rekey(const char* old_key, char* new_key);

    std::uint32_t bucket_count() const { return bucket_count_; }
    bool owns_keys() const { return owns_keys_ != 0; }
    const DictEntry* bucket_head(std::uint32_t bucket) const { return buckets_[bucket]; }

    static std::uint32_t hash(const char* key);

private:
    friend class DictIterator;
    DictHashTable() = default;

    std::uint32_t bucket_count_;
    std::uint32_t owns_keys_;
    DictEntry** buckets_;  // bucket_count_ heads, null for an empty bucket
};
static_assert(std::is_trivially_destructible_v<DictHashTable>);

// Bucket by bucket, each from its head. A plain record, so that it can
// live inside a volume.
class DictIterator {
public:
    // Stands on the table's first entry: true, or false (and at the end)
    // when the table is empty or null.
    bool first(const DictHashTable* table);
    // Steps to the following entry: true, or false at the end.
    bool next();
    const char* key() const { return current_ == nullptr ? nullptr : current_->key; }
    const char* value() const { return current_ == nullptr ? nullptr : current_->value; }
    // Forgets the table (it is being destroyed).
    void clear();

private:
    friend class DictHashTable;
    // The first entry from the head of `bucket` on; false when none.
    bool settle_from(std::int32_t bucket);

    const DictHashTable* table_ = nullptr;
    std::int32_t bucket_ = 0;
    // The entry stood on; null with a table means "before the head of
    // bucket_" (after a removal of the entry stood on).
    const DictEntry* current_ = nullptr;
};
static_assert(std::is_trivially_destructible_v<DictIterator>);

}  // namespace lorvana
