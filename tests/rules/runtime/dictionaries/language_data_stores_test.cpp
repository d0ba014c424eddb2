/*
 * Checks how constant data of a language is copied into the region and how addresses in the
 * program are turned into addresses in those copies. A block is recorded under its source address
 * and size, and translation then searches these records, so a block must be copied before an
 * address in it is translated. Small tables go through a separate cache, and the constant values
 * of the language in force are filled from the translated addresses. Records, cache and language
 * in force are shared by the whole process, so tests use static blocks of their own and run the
 * cases that exhaust a limit in a child process.
 */
#include "rules/runtime/language/language_data_stores.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/region/arena_test_hooks.h"
#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana {
namespace {

// Counts by source address alone, so copies of one block at different sizes are counted together.
int records_with_source(const void* source) {
    int n = 0;
    for (int i = 0; i < store_record_count(); ++i) n += store_records()[i].source == source ? 1 : 0;
    return n;
}

// Source and size together identify a record; answers null when no record has both.
const StoreRecord* record_of(const void* source, std::uint64_t size) {
    for (int i = 0; i < store_record_count(); ++i) {
        if (store_records()[i].source == source && store_records()[i].size == size) return &store_records()[i];
    }
    return nullptr;
}

// The store table lives as long as the process, so these tests count
// what their own calls add (they may run more than once in a process).
TEST(StoreCopy, SameBlockOnceAnotherSizeAgain) {
    // Static, because the record keeps the source address for the rest of the process. A block on
    // the stack could later share its address with another and be taken for already copied.
    static const std::uint8_t block[40] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    store_copy(block, 24);
    const int after_one = store_record_count();
    const int from_block = records_with_source(block);
    store_copy(block, 24);
    EXPECT_EQ(store_record_count(), after_one);
    store_copy(block, 40);
    store_copy(block, 40);
    EXPECT_EQ(records_with_source(block), 2);
    // On a first run from_block is 1 and the size of 40 adds one record. On a repeated run both
    // records exist already, from_block is 2 and nothing is added.
    EXPECT_EQ(store_record_count(), after_one + 2 - from_block);

    const StoreRecord* r = record_of(block, 24);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r->copy, block, 24), 0);
    EXPECT_NE(region_value(r->copy), 0u);  // the copy lives in the region
    // Blocks are taken in multiples of 16 bytes.
    std::uint32_t usable = 0;
    ASSERT_TRUE(arena_block_info(r->copy, nullptr, &usable));
    // 24 bytes are rounded up to the next multiple of 16, which is 32.
    EXPECT_EQ(usable, 32u);
}

TEST(StoreCopy, CheckedSkipsANullSourceOrSizeZero) {
    static const std::uint8_t block[8] = {};
    const int before = store_record_count();
    store_copy_checked(nullptr, 8);
    store_copy_checked(block, 0);
    EXPECT_EQ(store_record_count(), before);
    // A size of 0 must leave no record behind, not merely an unused one.
    EXPECT_EQ(record_of(block, 0), nullptr);
    store_copy_checked(block, 8);
    EXPECT_NE(record_of(block, 8), nullptr);
}

TEST(StoreTranslate, InsideAndJustPastTheEndOfACopy) {
    static const std::uint8_t store[21] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    store_copy(store, sizeof store);
    const StoreRecord* r = record_of(store, sizeof store);
    ASSERT_NE(r, nullptr);
    auto* copy = static_cast<std::uint8_t*>(r->copy);
    EXPECT_EQ(store_translate(store), copy);
    EXPECT_EQ(store_translate(store + 7), copy + 7);
    EXPECT_EQ(*static_cast<std::uint8_t*>(store_translate(store + 7)), 17);
    EXPECT_EQ(store_translate(store + 20), copy + 20);
    // The address just past the end is translated too, so that an end pointer into a store keeps
    // its meaning in the copy.
    EXPECT_EQ(store_translate(store + sizeof store), copy + sizeof store);
    EXPECT_EQ(store_translate_checked(nullptr), nullptr);
    EXPECT_EQ(store_translate_checked(store + 3), copy + 3);
    // The name is built from the record's index in the table. It is found from an address in the
    // copy; the same offset in the source gives null.
    EXPECT_STREQ(store_name(copy + 5), ("store" + std::to_string(r - store_records())).c_str());
    EXPECT_EQ(store_name(store + 5), nullptr);
}

TEST(StoreTranslate, TheFirstStoreThatHoldsTheAddressWins) {
    // Two stores that touch: the address where one ends and the other
    // begins lies inside the second, and that counts before the end.
    static const std::uint8_t both[48] = {};  // the last 16 bytes keep other stores away
    store_copy(both, 16);
    store_copy(both + 16, 16);
    const StoreRecord* first = record_of(both, 16);
    const StoreRecord* second = record_of(both + 16, 16);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // both + 16 is the end of the first store and the first byte of the second. Taking the first
    // store's end would give an address outside the data that was asked for.
    EXPECT_EQ(store_translate(both + 16), second->copy);
    EXPECT_EQ(store_translate(both + 32), static_cast<char*>(second->copy) + 16);
}

TEST(StoreDeathTest, AnAddressInNoStoreStopsTheProgram) {
    // In this style the child runs the test binary afresh for this one test, so it does not
    // inherit stores that other tests have copied.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const std::uint8_t elsewhere[4] = {};
    EXPECT_DEATH(store_translate(elsewhere + 1),
                 "qlm: 0x[0-9a-f]+ is in the program and in none of the stores copied out of it\n");
}

TEST(StoreDeathTest, NoRoomForACopyStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const std::uint8_t block[20] = {};
    // The failing allocation is armed inside the statement, so it takes effect in the child alone.
    // The message gives the rounded size, 32 for 20 bytes, whereas the table copy below reports
    // the 20 bytes asked for.
    EXPECT_DEATH(
        {
            arena_fail_after(1);
            store_copy(block, sizeof block);
        },
        "qlm: no room to copy 32 bytes of the language\n");
    EXPECT_DEATH(
        {
            arena_fail_after(1);
            store_table_copy(block, 20);
        },
        "qlm: no room to copy 20 bytes of a table of the language's\n");
}

TEST(StoreDeathTest, MoreStoresThanTheTableHolds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One byte per store, each at its own address, so that no call is taken for a repeat. The loop
    // runs from the current count through kMaxStores, one store more than the table holds.
    static const std::uint8_t bytes[kMaxStores + 1] = {};
    EXPECT_DEATH(
        {
            for (int i = store_record_count(); i <= kMaxStores; ++i) store_copy(bytes + i, 1);
        },
        "qlm: more stores of language data than there is room to copy\n");
}

TEST(StoreTableCopy, OneSharedCopyPerSource) {
    static const char table[] = "shared table";
    EXPECT_EQ(store_table_copy(nullptr, 4), nullptr);
    EXPECT_EQ(store_table_copy(table, 0), nullptr);
    void* copy = store_table_copy(table, sizeof table);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(static_cast<const char*>(copy), table);
    // Keyed by the source alone.
    EXPECT_EQ(store_table_copy(table, 3), copy);
}

TEST(StoreTableCopyDeathTest, WithTheCacheFullEveryCallCopiesAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const std::uint8_t tables[kSmallTableCacheEntries + 1][4] = {};
    // Filling the cache cannot be undone, so it happens in a child that reports through its exit
    // code: 1 if a cached table was copied twice, 2 if the full cache still shared a copy or
    // changed its count, 0 if it behaved.
    EXPECT_EXIT(
        {
            for (int i = small_table_cache_count(); i < kSmallTableCacheEntries; ++i) {
                // Two calls with the same source must give the same pointer as long as the cache
                // has room.
                if (store_table_copy(tables[i], 4) != store_table_copy(tables[i], 4)) _exit(1);
            }
            void* a = store_table_copy(tables[kSmallTableCacheEntries], 4);
            void* b = store_table_copy(tables[kSmallTableCacheEntries], 4);
            _exit(a != b && small_table_cache_count() == kSmallTableCacheEntries ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// A language with three constants in one hand-built store, one of them null.
const std::uint8_t kConstantBytes[12] = {3, 1, 2, 0, 5, 5, 0, 9, 9, 9, 9, 0};
// The null entry must become 0, and the third entry points 7 bytes into the store, so its value
// has to keep that offset.
const std::uint8_t* const kConstants[3] = {kConstantBytes, nullptr, kConstantBytes + 7};
const StoreSource kNoStores[] = {{nullptr, 0}};
const StoreSource kConstantStores[] = {{kConstantBytes, 0}, {kConstantBytes, sizeof kConstantBytes}, {nullptr, 0}};
// Filled through the record's constant_values pointer and kept after the test, so a repeated run
// finds it already set.
std::uint32_t* g_constant_values = nullptr;

LanguageRecord constants_language() {
    LanguageRecord r{};
    r.language_code = "test";
    r.constants = kConstants;
    r.constant_count = 3;
    r.first_stores = kNoStores;
    r.second_stores = kConstantStores;
    r.constant_values = &g_constant_values;
    return r;
}

TEST(StoreCopySymbols, FillsTheConstantValuesOnce) {
    static const LanguageRecord language = constants_language();
    // The language in force is shared state, so the one found here is put back at the end.
    const LanguageRecord* previous = language_in_force();
    set_language_in_force(&language);
    store_copy_symbols();
    ASSERT_NE(g_constant_values, nullptr);
    const StoreRecord* r = record_of(kConstantBytes, sizeof kConstantBytes);
    ASSERT_NE(r, nullptr);
    // The table holds 32-bit region values of the copies rather than addresses in the program.
    EXPECT_EQ(g_constant_values[0], region_value(r->copy));
    EXPECT_EQ(g_constant_values[1], 0u);
    EXPECT_EQ(g_constant_values[2], region_value(r->copy) + 7);

    std::uint32_t* table = g_constant_values;
    const int stores = store_record_count();
    const ArenaCensus before = arena_census();
    store_copy_symbols();
    EXPECT_EQ(g_constant_values, table);
    EXPECT_EQ(store_record_count(), stores);
    // Equal use of the arena shows that the second call also made no allocation that it then
    // dropped.
    EXPECT_EQ(arena_census().used_bytes, before.used_bytes);
    set_language_in_force(previous);
}

TEST(StoreCopySymbolsDeathTest, NeedsALanguageAndRoom) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            set_language_in_force(nullptr);
            store_copy_symbols();
        },
        "qlm: a table of the language was read with no language in force\n");
    static const LanguageRecord language = constants_language();
    // The store is copied before the failure is armed, so that the failing allocation is the value
    // table: 3 constants of 4 bytes make the 12 in the message.
    EXPECT_DEATH(
        {
            set_language_in_force(&language);
            store_copy(kConstantBytes, sizeof kConstantBytes);
            arena_fail_after(1);
            store_copy_symbols();
        },
        "qlm: no room to copy 12 bytes of the symbol table\n");
}

}  // namespace
}  // namespace lorvana
