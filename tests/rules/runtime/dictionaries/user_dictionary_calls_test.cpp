/*
 * Checks how the two user dictionary entry points unpack their argument cells, and when they
 * answer 1 without calling the installed functions. Each test runs with a recording table
 * installed and g_seen cleared; the table found before is put back afterwards, since the
 * installation outlives a test.
 */
#include "rules/runtime/dictionaries/user_dictionary_calls.h"

#include <gtest/gtest.h>

#include "rules/runtime/values/cell_access.h"

namespace lorvana {
namespace {

struct Seen {
    int calls = 0;
    // No test passes -9, so a recorded 2 or 0 must come from a call.
    std::int32_t volume = -9;
    std::uint32_t left = 0, right = 0;
    std::int32_t answer = 0;
};
Seen g_seen;

std::int32_t record(RuleContext*, std::int32_t volume, std::uint32_t left, std::uint32_t right) {
    ++g_seen.calls;
    g_seen.volume = volume;
    g_seen.left = left;
    g_seen.right = right;
    return g_seen.answer;
}

// Both slots share one recorder, so g_seen.calls counts lookups and inserts together.
constexpr UserDictionaryCalls kRecording = {&record, &record};

class UserDictionaryCallsTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = user_dictionary_calls();
        install_user_dictionary_calls(&kRecording);
        g_seen = Seen{};
        // Type -4 is a 16-bit integer with its value at offset 2; type -6 holds a 32-bit value at
        // offset 4.
        cell_write16(volume, -4);
        cell_write16(left, -6);
        cell_write32(left + 4, 0x1234);
        cell_write16(right, -6);
        cell_write32(right + 4, 0x5678);
    }
    void TearDown() override { install_user_dictionary_calls(saved_); }
    void set_volume(std::int16_t n) { cell_write16(volume + 2, n); }

    RuleContext* ctx = reinterpret_cast<RuleContext*>(&g_seen);  // passed on, never read
    std::uint8_t volume[8] = {};
    std::uint8_t left[8] = {};
    std::uint8_t right[8] = {};
    const UserDictionaryCalls* saved_ = nullptr;
};

TEST_F(UserDictionaryCallsTest, CellsAreReadAndPassedOn) {
    set_volume(2);
    EXPECT_EQ(callUserDictLookup(ctx, volume, left, right), 0);
    EXPECT_EQ(g_seen.volume, 2);
    EXPECT_EQ(g_seen.left, 0x1234u);
    EXPECT_EQ(g_seen.right, 0x5678u);
    // Any refusal is a failed test: 1.
    g_seen.answer = 5;
    set_volume(0);
    EXPECT_EQ(callInsertLastDictString(ctx, volume, left, right), 1);
    EXPECT_EQ(g_seen.volume, 0);
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(UserDictionaryCallsTest, WhatCannotBeLookedUpAnswersOne) {
    // The recorder would answer 0 here, so a 1 comes from the range check before it.
    for (const std::int16_t n : {3, -1, 300}) {
        set_volume(n);
        EXPECT_EQ(callUserDictLookup(ctx, volume, left, right), 1) << n;
    }
    // A volume in range leaves the null argument as the only cause of refusal.
    set_volume(1);
    EXPECT_EQ(callUserDictLookup(nullptr, volume, left, right), 1);
    EXPECT_EQ(callUserDictLookup(ctx, nullptr, left, right), 1);
    EXPECT_EQ(callInsertLastDictString(ctx, volume, nullptr, right), 1);
    EXPECT_EQ(callInsertLastDictString(ctx, volume, left, nullptr), 1);
    EXPECT_EQ(g_seen.calls, 0);
    install_user_dictionary_calls(nullptr);
    EXPECT_EQ(callUserDictLookup(ctx, volume, left, right), 1);
    EXPECT_EQ(callInsertLastDictString(ctx, volume, left, right), 1);
    EXPECT_EQ(g_seen.calls, 0);
}

}  // namespace
}  // namespace lorvana
