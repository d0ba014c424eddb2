/*
 * Exercises the chained hash tables under the user dictionary, one with string keys and one with
 * plain numbers, together with the iterator that walks the first. A key may be stored more than
 * once: the newest entry is found first, and removing it uncovers the one before. Strings are
 * handed over as region copies that belong to the table once an insert succeeds, so the tests free
 * them only where a call turned them down.
 */
#include "engine/user_dictionary/user_dictionary_hash_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/user_dictionary/user_dictionary_value_table.h"
#include "platform/region/arena_test_hooks.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

// The table frees its keys and values when destroyed with both flags set, so a literal must not be
// inserted directly.
char* copy(const char* s) { return region_strdup(s); }

std::vector<std::string> walk(const DictHashTable* table) {
    std::vector<std::string> keys;
    DictIterator it;
    for (bool more = it.first(table); more; more = it.next()) keys.push_back(it.key());
    return keys;
}

TEST(DictHashTable, HashIsTheElfHashOverSignedBytes) {
    // The hash shifts by four bits and adds the next byte, so "ab" gives 0x61 * 16 + 0x62 = 0x672,
    // still too small for any folding.
    EXPECT_EQ(DictHashTable::hash(""), 0u);
    EXPECT_EQ(DictHashTable::hash("a"), 0x61u);
    EXPECT_EQ(DictHashTable::hash("ab"), 0x61u * 16 + 0x62u);
    // Seven characters push bits into the top four, which fold back.
    std::uint32_t h = 0;
    for (const char c : std::string("abcdefgh")) {
        h = h * 16 + static_cast<std::uint32_t>(c);
        if (const std::uint32_t g = h & 0xf0000000u; g != 0) h = (h & ~0xf0000000u) ^ (g >> 24);
    }
    EXPECT_EQ(DictHashTable::hash("abcdefgh"), h);
    // A byte from 128 up counts as negative: 0xe9 adds -23, whose top bits
    // then fold back.
    EXPECT_EQ(DictHashTable::hash("\xe9"), (0xffffffe9u & 0x0fffffffu) ^ 0xf0u);
    // 0x61 * 16 is 1552, and taking 23 away leaves 1529, a small positive number, so here nothing
    // is folded back.
    EXPECT_EQ(DictHashTable::hash("a\xe9"), 0x61u * 16 - 23u);
}

TEST(DictHashTable, BucketCounts) {
    struct Case {
        std::int32_t size, round, buckets;
    } const kCases[] = {
        {256, 1, 257}, {10, 1, 11}, {0, 1, 211}, {-5, 0, 211}, {24, 1, 29},
        {13, 1, 13},   {2, 1, 2},   {1, 1, 1},   {256, 0, 256}, {9, 1, 11},
    };
    // A size of 0 or less gives 211, with or without rounding. Rounding goes up to the next prime,
    // as from 24 to 29, and leaves 13, 2 and also 1 as they are. Without it 256 stays 256.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(dict_bucket_count(c.size, c.round), c.buckets);
        DictHashTable* t = DictHashTable::create(c.size, 1, c.round);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->bucket_count(), static_cast<std::uint32_t>(c.buckets));
        EXPECT_TRUE(t->owns_keys());
        t->destroy(true, true);
    }
}

TEST(DictHashTable, NewestEntryOfAKeyHidesTheOlder) {
    DictHashTable* t = DictHashTable::create(7, 1, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->find("x"), nullptr);
    ASSERT_EQ(t->insert(copy("x"), copy("1")), 1);
    ASSERT_EQ(t->insert(copy("x"), copy("2")), 1);
    EXPECT_STREQ(t->find("x"), "2");
    EXPECT_EQ(t->remove("x", true, true), 1);
    EXPECT_STREQ(t->find("x"), "1");
    EXPECT_EQ(t->remove("x", true, true), 1);
    EXPECT_EQ(t->remove("x", true, true), 0);
    EXPECT_EQ(t->find("x"), nullptr);
    t->destroy(true, true);
}

TEST(DictHashTable, IterationGoesBucketByBucketFromEachHead) {
    DictHashTable* t = DictHashTable::create(5, 1, 0);
    ASSERT_NE(t, nullptr);
    // With 5 buckets: "a" 97 % 5 = 2, "b" 3, "f" 102 % 5 = 2, "c" 4, "d" 0.
    for (const char* k : {"a", "b", "f", "c", "d"}) ASSERT_EQ(t->insert(copy(k), copy(k)), 1);
    // "f" and "a" share bucket 2, and "f" comes first because it was inserted later and went to
    // the head.
    EXPECT_EQ(walk(t), (std::vector<std::string>{"d", "f", "a", "b", "c"}));
    DictIterator empty;
    EXPECT_FALSE(empty.first(nullptr));
    // An iterator that stands on no table must answer false and not follow a null pointer.
    EXPECT_FALSE(empty.next());
    t->destroy(true, true);
}

TEST(DictHashTable, RemovingTheEntryStoodOnKeepsTheWalkGoing) {
    // Order: d | f a | b | c. Stand on each in turn and remove it.
    for (const char* victim : {"d", "f", "a", "c"}) {
        SCOPED_TRACE(victim);
        DictHashTable* u = DictHashTable::create(5, 1, 0);
        for (const char* k : {"a", "b", "f", "c", "d"}) ASSERT_EQ(u->insert(copy(k), copy(k)), 1);
        std::vector<std::string> seen;
        DictIterator it;
        for (bool more = it.first(u); more; more = it.next()) {
            // The key is copied into the list before the removal, which frees the table's own
            // string.
            seen.push_back(it.key());
            if (seen.back() == victim) {
                // Passing the iterator lets the table move it off the entry about to be freed.
                // After "f" is removed, the next step must still give "a" from the same bucket,
                // neither skipped nor repeated.
                EXPECT_EQ(u->remove(victim, true, true, &it), 1);
            }
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"d", "f", "a", "b", "c"}));
        EXPECT_EQ(u->find(victim), nullptr);
        u->destroy(true, true);
    }
}

TEST(DictHashTable, RekeyMovesTheEntry) {
    DictHashTable* t = DictHashTable::create(11, 1, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->insert(copy("old"), copy("v")), 1);
    EXPECT_STREQ(t->rekey("old", copy("new")), "v");
    EXPECT_EQ(t->find("old"), nullptr);
    EXPECT_STREQ(t->find("new"), "v");
    char* unused = copy("none");
    // With no entry to rename, the new key is not taken over, so the caller still has to free it.
    EXPECT_EQ(t->rekey("missing", unused), nullptr);
    region_free(unused);
    t->destroy(true, true);
}

TEST(DictHashTable, ArenaRefusals) {
    // Making a table takes at least two allocations, and a failure of either must give null.
    for (std::uint64_t k = 1; k <= 2; ++k) {
        arena_fail_after(k);
        EXPECT_EQ(DictHashTable::create(5, 1, 1), nullptr) << k;
        arena_fail_after(0);
    }
    DictHashTable* t = DictHashTable::create(5, 1, 1);
    ASSERT_NE(t, nullptr);
    char* key = copy("k");
    char* value = copy("v");
    arena_fail_after(1);
    // A failed insert takes over neither string. Both are freed below by the caller, and the table
    // stays usable.
    EXPECT_EQ(t->insert(key, value), 0);
    arena_fail_after(0);
    EXPECT_EQ(t->find("k"), nullptr);
    region_free(key);
    region_free(value);
    t->destroy(true, true);
}

TEST(DictValueTable, KeysAreRegionValues) {
    EXPECT_EQ(DictValueTable::hash(0x00010002u), 3u);
    EXPECT_EQ(DictValueTable::hash(0x0000fc00u), 0xfc00u ^ 15u);
    DictValueTable* t = DictValueTable::create(256, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bucket_count(), 257u);
    // Set to true beforehand, so that the check passes only if the lookup really writes the flag.
    // The flag is needed because 0 could also be a stored value.
    bool found = true;
    EXPECT_EQ(t->find(40, &found), 0u);
    EXPECT_FALSE(found);
    ASSERT_EQ(t->insert(40, 7), 1);
    ASSERT_EQ(t->insert(40, 8), 1);
    EXPECT_EQ(t->find(40), 8u);
    // Only the newest entry, with value 8, moves to key 41. The older one, with 7, stays under 40
    // and becomes visible there.
    EXPECT_EQ(t->rekey(40, 41, &found), 8u);
    EXPECT_TRUE(found);
    EXPECT_EQ(t->find(41), 8u);
    EXPECT_EQ(t->find(40), 7u);
    EXPECT_EQ(t->remove(40), 1);
    EXPECT_EQ(t->remove(40), 0);
    t->rekey(99, 100, &found);
    EXPECT_FALSE(found);
    t->destroy();
}

}  // namespace
}  // namespace lorvana
