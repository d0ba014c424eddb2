/*
 * Arms the arena's countdown with arena_fail_after and checks that only the Nth allocation from
 * then on answers null, with region_malloc, region_strdup and region_calloc counted alike, and
 * that the hook is no longer pending afterwards.
 */
#include "platform/region/arena_test_hooks.h"

#include <gtest/gtest.h>

#include "platform/region/region.h"

namespace lorvana {
namespace {

TEST(ArenaFailAfter, OnlyTheChosenAllocationFails) {
    arena_fail_after(3);
    EXPECT_TRUE(arena_fail_pending());
    void* one = region_malloc(16);
    char* two = region_strdup("two");
    EXPECT_TRUE(arena_fail_pending());
    void* three = region_calloc(4, 4);
    EXPECT_FALSE(arena_fail_pending());
    void* four = region_malloc(16);
    EXPECT_NE(one, nullptr);
    EXPECT_NE(two, nullptr);
    EXPECT_EQ(three, nullptr);
    EXPECT_NE(four, nullptr);
    region_free(one);
    region_free(two);
    region_free(four);
}

TEST(ArenaFailAfter, ZeroDisarmsAndNothingIsCountedThen) {
    arena_fail_after(1);
    arena_fail_after(0);
    EXPECT_FALSE(arena_fail_pending());
    void* p = region_malloc(16);
    EXPECT_NE(p, nullptr);
    region_free(p);
    // A refused request (size 0) is not an allocation and does not count.
    arena_fail_after(1);
    EXPECT_EQ(region_malloc(0), nullptr);
    EXPECT_TRUE(arena_fail_pending());
    // The count is still 1 after the refused request, so this is the call that fails and uses it
    // up.
    EXPECT_EQ(region_malloc(16), nullptr);
    EXPECT_FALSE(arena_fail_pending());
}

}  // namespace
}  // namespace lorvana
