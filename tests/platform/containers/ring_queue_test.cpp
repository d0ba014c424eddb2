// RingQueue: order across wrap-around and growth, and a growth that fails.
#include "platform/containers/ring_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/messages/message.h"

namespace lorvana {
namespace {

// Exercises a first-in, first-out ring of void pointers that doubles its array when a push fills
// it. The elements are small integers cast to pointers, and drain pops until the ring answers 0,
// turning them back into numbers so that order can be compared. Where a Baseline is used, the ring
// must be gone before check() runs, or its array would count as a leak.
void* item(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

std::vector<std::uintptr_t> drain(RingQueue& ring) {
    std::vector<std::uintptr_t> out;
    for (void* e; ring.pop(&e) == 1;) out.push_back(reinterpret_cast<std::uintptr_t>(e));
    return out;
}

TEST(RingQueue, GrowsWhenAPushFillsItKeepingOrderAcrossTheWrap) {
    test::Baseline baseline;
    {
        RingQueue ring(4);
        for (std::uintptr_t n = 1; n <= 3; ++n) ASSERT_EQ(ring.push(item(n)), 1);
        EXPECT_EQ(ring.capacity(), 4u);  // three held, not yet full
        void* e = nullptr;
        ASSERT_EQ(ring.pop(&e), 1);
        EXPECT_EQ(e, item(1));
        ASSERT_EQ(ring.pop(&e), 1);
        EXPECT_EQ(e, item(2));
        // 4 and 5 wrap to the front; 6 fills the ring, which doubles with
        // the oldest element first.
        ASSERT_EQ(ring.push(item(4)), 1);
        // The newest element sits just before the write index, so with that index at 0 it has to
        // come from the last slot.
        EXPECT_EQ(ring.newest(), item(4));  // the write index has wrapped to 0
        for (std::uintptr_t n = 5; n <= 6; ++n) ASSERT_EQ(ring.push(item(n)), 1);
        EXPECT_EQ(ring.newest(), item(6));
        EXPECT_EQ(ring.capacity(), 8u);
        EXPECT_EQ(ring.size(), 4u);
        ASSERT_EQ(ring.peek(&e), 1);
        EXPECT_EQ(e, item(3));
        EXPECT_EQ(ring.push(item(7)), 1);
        EXPECT_EQ(ring.newest(), item(7));
        EXPECT_EQ(drain(ring), (std::vector<std::uintptr_t>{3, 4, 5, 6, 7}));
        EXPECT_TRUE(ring.isEmpty());
        EXPECT_EQ(ring.newest(), nullptr);
        EXPECT_EQ(ring.pop(&e), 0);
        // The peek above left 3 in e, so null here shows that a failed pop clears its output.
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(ring.peek(&e), 0);
    }
    baseline.check();
}

TEST(RingQueue, WithoutAnArrayEveryPushFails) {
    RingQueue ring(0);
    EXPECT_EQ(ring.push(item(1)), 0);
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(ring.capacity(), 0u);
}

TEST(RingQueue, APushThatCannotGrowIsNotQueued) {
    test::Baseline baseline;
    {
        RingQueue ring(4);
        for (std::uintptr_t n = 1; n <= 3; ++n) ASSERT_EQ(ring.push(item(n)), 1);
        test::ArenaDrought drought;
        // The fourth element would fill the four slots and so needs a larger array. With the arena
        // empty the push is refused, and 4 is missing from the drained values below.
        EXPECT_EQ(ring.push(item(4)), 0);
        drought.end();
        EXPECT_EQ(ring.capacity(), 4u);
        EXPECT_EQ(ring.push(item(5)), 1);
        EXPECT_EQ(ring.capacity(), 8u);
        EXPECT_EQ(drain(ring), (std::vector<std::uintptr_t>{1, 2, 3, 5}));
    }
    baseline.check();
}

TEST(RingQueue, DestroyWithFlagGivesEverythingBackWithoutTouchingTheElements) {
    test::Baseline baseline;
    RingQueue* ring = arena_new<RingQueue>(2);
    ASSERT_NE(ring, nullptr);
    // From capacity 2 the second push grows the ring to 4 and the fourth to 8, so earlier arrays
    // must be given back too.
    for (std::uintptr_t n = 1; n <= 5; ++n) ASSERT_EQ(ring->push(item(n)), 1);  // not pointers
    ring->destroy(1);
    baseline.check();
}

}  // namespace
}  // namespace lorvana
