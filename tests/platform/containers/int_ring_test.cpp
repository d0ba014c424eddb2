// The 16-bit point ring: its size queries, order, growth and shrinking.
#include "platform/containers/int_ring.h"

#include <gtest/gtest.h>

#include "platform/region/arena_test_hooks.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

TEST(IntRing, CountFollowsTheIndicesAcrossTheWrap) {
    struct Case {
        std::uint16_t head, tail;
        std::uint32_t count;
    };
    // When the tail is behind the head the capacity is added: {290, 5} gives 5 - 290 + 300 = 15.
    // Equal indices mean empty, so a ring of 300 holds at most 299 entries.
    const Case cases[] = {{0, 0, 0}, {0, 299, 299}, {10, 40, 30}, {290, 5, 15}, {299, 298, 299}};
    for (const Case& c : cases) {
        // The storage can be null because the two queries work from the indices and the capacity
        // alone.
        const IntRing ring{nullptr, 300, c.head, c.tail, 300};
        EXPECT_EQ(intring_count(ring), c.count) << c.head << " " << c.tail;
        EXPECT_EQ(intring_capacity(ring), 300u);
    }
    const IntRing largest{nullptr, 38400, 38000, 100, 300};
    EXPECT_EQ(intring_count(largest), 500u);
}

// A ring of the tracks' initial capacity, freed at the end of the test.
class IntRingFixture : public ::testing::Test {
protected:
    void SetUp() override { intring_init(&ring, 300); }
    void TearDown() override {
        arena_fail_after(0);
        intring_free(&ring);
    }
    // Pushes n consecutive values starting at from, so a test can tell the order by counting. A
    // failed ASSERT leaves this helper but not the test that called it.
    void push_many(std::uint32_t from, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(intring_push(&ring, from + i), 1) << i;
    }
    IntRing ring{};
};

TEST_F(IntRingFixture, EntriesComeOutOldestFirstAcrossTheWrap) {
    EXPECT_TRUE(intring_empty(ring));
    // An empty ring answers 0, which is also a value that can be stored; intring_empty tells the
    // two apart.
    EXPECT_EQ(intring_pop(&ring), 0u);
    EXPECT_EQ(intring_peek(ring), 0u);
    push_many(1, 250);
    for (std::uint32_t i = 1; i <= 200; ++i) ASSERT_EQ(intring_pop(&ring), i);
    // The head is at 200 and the tail at 250; 150 more pushes take the tail to 400 - 300 = 100,
    // with 200 entries in the ring.
    push_many(251, 150);  // the tail wraps past the end of the storage
    EXPECT_LT(ring.tail, ring.head);
    EXPECT_EQ(intring_capacity(ring), 300u);
    EXPECT_EQ(intring_peek(ring), 201u);
    for (std::uint32_t i = 201; i <= 400; ++i) ASSERT_EQ(intring_pop(&ring), i);
    EXPECT_TRUE(intring_empty(ring));
}

TEST_F(IntRingFixture, FillingDoublesAndAPopBelowHalfHalvesAgain) {
    push_many(1, 299);
    EXPECT_EQ(intring_capacity(ring), 300u);
    push_many(300, 1);  // the 300th push fills the ring: it doubles
    EXPECT_EQ(intring_capacity(ring), 600u);
    // Growing lays the entries out afresh from index 0, so the tail equals the count.
    EXPECT_EQ(ring.head, 0);
    EXPECT_EQ(ring.tail, 300);
    EXPECT_EQ(intring_pop(&ring), 1u);  // 299 left, below half of 600
    EXPECT_EQ(intring_capacity(ring), 300u);
    EXPECT_EQ(intring_count(ring), 299u);
    for (std::uint32_t i = 2; i <= 300; ++i) ASSERT_EQ(intring_pop(&ring), i);
    EXPECT_EQ(intring_capacity(ring), 300u);  // never below the initial capacity
}

TEST_F(IntRingFixture, GrowthKeepsTheOrderOfAWrappedRing) {
    push_many(1, 200);
    for (std::uint32_t i = 1; i <= 100; ++i) ASSERT_EQ(intring_pop(&ring), i);
    // The head is at 100 and the tail goes from 200 round to 100. Meeting the head would read as
    // empty, so the ring has to grow at that push, and the values 101 to 400 must keep their order
    // across the old wrap.
    push_many(201, 200);  // wraps, then fills at head 100
    EXPECT_EQ(intring_capacity(ring), 600u);
    EXPECT_EQ(intring_count(ring), 300u);
    std::uint32_t n = 0;
    // The copy runs from oldest to newest and leaves the ring as it was. It belongs to the caller,
    // who frees it with region_free.
    std::uint32_t* copy = intring_to_array(ring, &n);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(n, 300u);
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(copy[i], 101 + i);
    region_free(copy);
    for (std::uint32_t i = 101; i <= 400; ++i) ASSERT_EQ(intring_pop(&ring), i);
}

TEST_F(IntRingFixture, DoublingStopsWhereTheCapacityLeavesSixteenBits) {
    // 300 doubled seven times is 38400. The next step, 76800, is more than a 16-bit index can
    // reach, so one entry below 38400 is the most a ring of this initial capacity can hold.
    push_many(0, 38399);
    EXPECT_EQ(intring_capacity(ring), 38400u);
    EXPECT_EQ(intring_push(&ring, 7), 0);  // would need 76800: taken back
    EXPECT_EQ(intring_count(ring), 38399u);
    EXPECT_EQ(intring_capacity(ring), 38400u);
    // This 0 is the first value pushed, not the answer of an empty ring; the count going down by
    // one confirms it.
    EXPECT_EQ(intring_pop(&ring), 0u);
    EXPECT_EQ(intring_count(ring), 38398u);
    EXPECT_EQ(intring_capacity(ring), 38400u);  // still above half
}

TEST_F(IntRingFixture, ARefusedGrowthTakesThePushBack) {
    push_many(1, 299);
    arena_fail_after(1);
    EXPECT_EQ(intring_push(&ring, 300), 0);
    EXPECT_EQ(intring_count(ring), 299u);
    EXPECT_EQ(intring_capacity(ring), 300u);
    // The armed refusal is used up by one request, so the same push now succeeds, and the value
    // refused before is stored once.
    EXPECT_EQ(intring_push(&ring, 300), 1);
    EXPECT_EQ(intring_capacity(ring), 600u);
    // A refused halving keeps the larger storage and the order.
    arena_fail_after(1);
    // Halving is a saving and not a need: the pop still hands out its value when the smaller
    // storage is refused.
    EXPECT_EQ(intring_pop(&ring), 1u);
    EXPECT_EQ(intring_capacity(ring), 600u);
    for (std::uint32_t i = 2; i <= 300; ++i) ASSERT_EQ(intring_pop(&ring), i);
}

TEST_F(IntRingFixture, ResetReturnsToTheInitialCapacityEmpty) {
    push_many(1, 700);
    // The 300th push doubles to 600 and the 600th to 1200; the reset has to undo both steps at
    // once.
    EXPECT_EQ(intring_capacity(ring), 1200u);
    intring_reset(&ring);
    EXPECT_TRUE(intring_empty(ring));
    EXPECT_EQ(intring_capacity(ring), 300u);
    EXPECT_EQ(ring.head, 0);
    EXPECT_EQ(ring.tail, 0);
    // Starts at 5 to prove that the call writes the count. A null pointer with a count of 0 is the
    // normal answer for an empty ring.
    std::uint32_t n = 5;
    EXPECT_EQ(intring_to_array(ring, &n), nullptr);
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace lorvana
