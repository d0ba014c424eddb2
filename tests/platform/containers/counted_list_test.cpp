// CountedList: entries {value, count} and the running total.
#include <gtest/gtest.h>

#include <new>

#include "platform/containers/counted_list.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

TEST(CountedList, TotalFollowsAddsAndRemovals) {
    CountedList marks;
    EXPECT_EQ(marks.total(), 0u);
    ASSERT_EQ(marks.append(7, 100), 1);
    ASSERT_EQ(marks.append(9, 50), 1);
    EXPECT_EQ(marks.total(), 150u);
    EXPECT_EQ(CountedList::valueOf(marks.head()), 7u);
    EXPECT_EQ(CountedList::countOf(marks.head()), 100u);

    // Asked for 120, the head gives its 100 and stays in the list with a count of 0. The total
    // drops by what was given, not by what was asked: 150 - 100 = 50.
    EXPECT_EQ(marks.consume(120), 100u);  // no more than the head holds
    EXPECT_EQ(CountedList::countOf(marks.head()), 0u);
    EXPECT_EQ(marks.total(), 50u);
    EXPECT_EQ(marks.pop(), 7u);
    EXPECT_EQ(marks.total(), 50u);

    EXPECT_EQ(marks.consume(20), 20u);
    EXPECT_EQ(marks.total(), 30u);
    // The head had 50 and gave 20, so 30 + 5 makes 35 in both the entry and the total.
    marks.addToHead(5);
    EXPECT_EQ(CountedList::countOf(marks.head()), 35u);
    EXPECT_EQ(marks.total(), 35u);
    ASSERT_EQ(marks.append(11, 4), 1);
    EXPECT_EQ(marks.total(), 39u);
    // Takes the whole count but leaves the entry in place: 39 - 35 leaves the 4 of the entry
    // behind it.
    EXPECT_EQ(marks.takeHeadCount(), 35u);
    EXPECT_EQ(marks.total(), 4u);
    EXPECT_EQ(CountedList::valueOf(marks.head()), 9u);  // the value survives count changes
    EXPECT_EQ(marks.pop(), 9u);
    // This entry still holds its 4, and popping it must take them off the total as well.
    EXPECT_EQ(marks.pop(), 11u);
    EXPECT_EQ(marks.total(), 0u);
    EXPECT_TRUE(marks.isEmpty());
}

TEST(CountedList, EntriesUseTheFullThirtyTwoBits) {
    CountedList marks;
    ASSERT_EQ(marks.append(0xFFFFFFFFu, 0x80000001u), 1);
    // One 64-bit word holds both halves, the count above and the value below. Consuming 1 must
    // lower the upper half without touching the low 32 bits.
    EXPECT_EQ(marks.head()->value, 0x80000001FFFFFFFFull);
    EXPECT_EQ(marks.consume(1), 1u);
    EXPECT_EQ(CountedList::valueOf(marks.head()), 0xFFFFFFFFu);
    EXPECT_EQ(CountedList::countOf(marks.head()), 0x80000000u);
}

TEST(CountedList, EmptyListAnswersZeroAndChangesNothing) {
    CountedList marks;
    EXPECT_EQ(marks.consume(5), 0u);
    EXPECT_EQ(marks.takeHeadCount(), 0u);
    // With no head to hold them the 5 must be dropped; adding them to the total alone would leave
    // it out of step with the entries.
    marks.addToHead(5);
    EXPECT_EQ(marks.pop(), 0u);
    EXPECT_EQ(marks.total(), 0u);
    EXPECT_TRUE(marks.isEmpty());
}

TEST(CountedList, DestroyThroughTheListFreesEverything) {
    ASSERT_TRUE(test::quiesce());  // no earlier thread still giving memory back
    const ArenaCensus before = arena_census();
    void* memory = ralMemAlloc(sizeof(CountedList));
    ASSERT_NE(memory, nullptr);
    // Built in memory from ralMemAlloc, because destroy(1) gives back the object itself as well as
    // its entries. The call goes through the base class, and marks must not be used after it.
    auto* marks = new (memory) CountedList();
    marks->append(1, 10);
    marks->append(2, 20);
    static_cast<LinkedList*>(marks)->destroy(1);
    const ArenaCensus after = arena_census();
    EXPECT_EQ(after.used_blocks, before.used_blocks);
    EXPECT_EQ(after.used_bytes, before.used_bytes);
}

}  // namespace
}  // namespace lorvana
