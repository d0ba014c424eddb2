/*
 * Tests the dictionary object beneath the handles: its three volumes, the walk over their entries,
 * and which dictionary a context has in use. Statuses here are small positive numbers: 2 for no
 * memory, 3 for a bad argument and 4 when a walk has no more entries; a failed lookup gives null.
 * Many checks force a chosen allocation to fail and then look for anything left half done.
 */
#include "engine/user_dictionary/user_dictionary.h"

#include <set>
#include <string>

#include "engine/user_dictionary/user_dictionary_active.h"
#include "platform/region/arena_test_hooks.h"
#include "user_dictionary_test_support.h"

namespace lorvana {
namespace {

using UserDictionaryTest = DictionaryEngine;

TEST_F(UserDictionaryTest, UpdatesStoreReplaceAndRemove) {
    UserDictionary* d = UserDictionary::make(ctx());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->update(0, "k", nullptr), 0);  // nothing to remove: a table, no change
    EXPECT_EQ(d->volume(0)->state, kVolumeLoaded);
    EXPECT_EQ(d->update(0, "k", "1"), 0);
    EXPECT_EQ(d->update(0, "k", "2"), 0);
    EXPECT_STREQ(d->lookup(0, "k"), "2");
    // The value the table holds may come back as the new value.
    EXPECT_EQ(d->update(0, "k", d->lookup(0, "k")), 0);
    // The new value pointed into the very entry being replaced, so update has to copy it before it
    // releases the old one.
    EXPECT_STREQ(d->lookup(0, "k"), "2");
    EXPECT_EQ(d->update(0, "k", nullptr), 0);
    EXPECT_EQ(d->lookup(0, "k"), nullptr);
    // The volume counts as changed although it is empty again. Removing a key that was never there
    // had left it merely loaded.
    EXPECT_EQ(d->volume(0)->state, kVolumeChanged);
    // Volumes and arguments out of range.
    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(d->update(3, "k", "v"), 3);
    EXPECT_EQ(d->load(3, "x"), 3);
    EXPECT_EQ(d->save(7, "x"), 3);
    EXPECT_EQ(d->first(3, &key, &value), 3);
    EXPECT_EQ(d->next(0, nullptr, &value), 3);
    EXPECT_EQ(d->lookup(3, "k"), nullptr);
    EXPECT_EQ(d->lookup(0, nullptr), nullptr);
    EXPECT_EQ(d->volume(3), nullptr);
    UserDictionary::release(d);
}

TEST_F(UserDictionaryTest, EntriesCanBeRemovedWhileTheyAreRead) {
    UserDictionary* d = UserDictionary::make(ctx());
    ASSERT_NE(d, nullptr);
    const std::set<std::string> all = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const std::string& k : all) ASSERT_EQ(d->update(2, k.c_str(), "v"), 0);
    std::set<std::string> seen;
    const char* key = nullptr;
    const char* value = nullptr;
    // Every step removes the entry just returned, so next() must not depend on that entry still
    // being there.
    for (int r = d->first(2, &key, &value); r == 0; r = d->next(2, &key, &value)) {
        // Copied first, because the update below removes the entry that key points into.
        const std::string k = key;
        EXPECT_TRUE(seen.insert(k).second) << k;
        ASSERT_EQ(d->update(2, k.c_str(), nullptr), 0);  // the entry stood on goes
    }
    // The insert check catches an entry met twice and this one an entry skipped. The order of the
    // walk is left open.
    EXPECT_EQ(seen, all);
    EXPECT_EQ(d->first(2, &key, &value), 4);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(d->next(2, &key, &value), 4);
    UserDictionary::release(d);
}

TEST_F(UserDictionaryTest, DeletingAnotherDictionaryLeavesTheOneInUse) {
    UserDictionary* in_use = engine->newDictionary();
    UserDictionary* other = engine->newDictionary();
    ASSERT_NE(in_use, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(userDictSetActive(ctx(), in_use), 0);
    EXPECT_EQ(engine->deleteDictionary(other), 0);
    EXPECT_EQ(userDictGetActive(ctx()), in_use);
    EXPECT_EQ(engine->deleteDictionary(in_use), 0);
    EXPECT_EQ(userDictGetActive(ctx()), nullptr);
    EXPECT_EQ(userDictGetActive(nullptr), nullptr);
    EXPECT_EQ(userDictSetActive(nullptr, nullptr), 0);
}

TEST_F(UserDictionaryTest, AVolumeThatCannotBeMadeLeavesNoDictionary) {
    // The object and its three volumes: four allocations.
    for (std::uint64_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // Makes the k-th allocation from here fail, so the four rounds cover the object and each
        // volume in turn.
        arena_fail_after(k);
        EXPECT_EQ(engine->newDictionary(), nullptr);
        arena_fail_after(0);
    }
    // A dictionary with status 2 answers 2 and does nothing.
    arena_fail_after(2);
    // The object gets its memory and the first volume does not. make() still returns such a
    // dictionary with status 2, whereas the engine's newDictionary() gives null for it.
    UserDictionary* broken = UserDictionary::make(ctx());
    arena_fail_after(0);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->status(), 2);
    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(broken->update(1, "k", "v"), 2);
    EXPECT_EQ(broken->load(1, "x"), 2);
    EXPECT_EQ(broken->save(1, "x"), 2);
    EXPECT_EQ(broken->first(1, &key, &value), 2);
    EXPECT_EQ(broken->next(1, &key, &value), 2);
    EXPECT_EQ(broken->lookup(1, "k"), nullptr);
    // Release has to cope with a dictionary that lacks volumes, and with null.
    UserDictionary::release(broken);
    UserDictionary::release(nullptr);
}

TEST_F(UserDictionaryTest, StoringWithoutMemoryAnswersTwo) {
    UserDictionary* d = UserDictionary::make(ctx());
    ASSERT_NE(d, nullptr);
    arena_fail_after(1);  // the table of the first update
    EXPECT_EQ(d->update(0, "k", "v"), 2);
    arena_fail_after(0);
    // No table stays behind after the failure, so the next update can simply try again.
    EXPECT_EQ(d->volume(0)->table, nullptr);
    // Creates the table beforehand; otherwise it would be the first allocation in the loop and
    // shift the count by one.
    ASSERT_EQ(d->update(0, "other", "v"), 0);
    for (std::uint64_t k = 1; k <= 3; ++k) {  // key copy, value copy, entry
        arena_fail_after(k);
        EXPECT_EQ(d->update(0, "k", "v"), 2) << k;
        arena_fail_after(0);
        // Whichever of the three fails, the key must not be found afterwards, not even without a
        // value.
        EXPECT_EQ(d->lookup(0, "k"), nullptr);
    }
    EXPECT_EQ(d->update(0, "k", "v"), 0);
    EXPECT_STREQ(d->lookup(0, "k"), "v");
    UserDictionary::release(d);
}

}  // namespace
}  // namespace lorvana
