#include "platform/threads/landing.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/threads/thread_runtime.h"

namespace lorvana {
namespace {

// Each test runs on a fresh thread, so that it starts with no landings.
template <class Body>
void on_fresh_thread(Body body) {
    std::thread([&] {
        body();
        thread_runtime_release();
    }).join();
}

constexpr std::uint64_t kKey = 0x7f001230;

// Five levels of calls that the optimiser may not fold away, each with live
// values of its own, the deepest one jumping back to the landing.
__attribute__((noinline)) unsigned descend(LandingContext* at, int level, unsigned acc) {
    unsigned mixed = acc * 31 + static_cast<unsigned>(level);
    if (level == 5) landing_jump(at, 40 + level);
    // (The jump never returns; the bound only tells the compiler so.)
    unsigned below = level < 5 ? descend(at, level + 1, mixed) : 0u;
    asm volatile("" : "+r"(mixed));
    return below + mixed;
}

// The locals are set before the landing is saved and never changed after it,
// which is what makes them safe to read after the jump; the compiler cannot
// see that under every option set.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wclobbered"
#endif
__attribute__((noinline)) long plant_and_descend(long seed) {
    // Values in callee-saved registers across the calls below.
    long a = seed * 3, b = seed ^ 0x5a5a, c = seed + 7, d = seed * seed;
    asm volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d));
    LandingContext* at = landing_plant(kKey);
    const int landed = landing_save(at);
    if (landed == 0) {
        descend(at, 1, static_cast<unsigned>(seed));
        return -1;  // never reached: the descent always jumps
    }
    return landed * 1000000L + (a + b + c + d);
}
#pragma GCC diagnostic pop

TEST(Landing, JumpFromFiveLevelsDeepKeepsTheLocals) {
    on_fresh_thread([] {
        for (long seed : {3L, 99L, 12345L}) {
            const long expected = 45 * 1000000L + (seed * 3 + (seed ^ 0x5a5a) + seed + 7 + seed * seed);
            EXPECT_EQ(plant_and_descend(seed), expected) << seed;
        }
    });
}

TEST(Landing, PlantingReusesTheKeysNode) {
    on_fresh_thread([] {
        LandingContext* first = landing_plant(kKey);
        landing_unwind(0);
        EXPECT_EQ(landing_plant(kKey), first);
        // Keys that share a bucket keep their own nodes.
        LandingContext* neighbour = landing_plant(kKey + 256 * 16);
        EXPECT_NE(neighbour, first);
        EXPECT_EQ(landing_find(kKey), first);
        EXPECT_EQ(landing_find(kKey + 256 * 16), neighbour);
        EXPECT_EQ(landing_depth(), 2);
    });
}

TEST(Landing, SixtyFiveNestedPlantsUnwindTheRecordedSixtyFour) {
    on_fresh_thread([] {
        for (std::uint64_t i = 0; i < 65; ++i) landing_plant(0x1000 + 16 * i);
        EXPECT_EQ(landing_depth(), 65);
        landing_unwind(70);  // at or above the depth: nothing changes
        landing_unwind(65);
        EXPECT_EQ(landing_depth(), 65);
        landing_unwind(0);
        EXPECT_EQ(landing_depth(), 0);
        for (std::uint64_t i = 0; i < 64; ++i) {
            EXPECT_EQ(thread_runtime().depth_slots[i], nullptr);
        }
        // The 65th was never recorded, so it is still planted and found.
        LandingContext* deep = landing_find(0x1000 + 16 * 64);
        EXPECT_NE(deep, nullptr);
        landing_set_enclosing(0x1000 + 16 * 64);
        EXPECT_EQ(landing_find(0x1000), deep);  // unplanted: the enclosing one answers
    });
}

TEST(Landing, UnwindToAMiddleDepthLeavesTheOuterPlanted) {
    on_fresh_thread([] {
        LandingContext* outer = landing_plant(0x100);
        landing_plant(0x200);
        landing_plant(0x300);
        landing_unwind(1);
        EXPECT_EQ(landing_depth(), 1);
        EXPECT_EQ(landing_find(0x100), outer);
        landing_set_enclosing(0x100);
        EXPECT_EQ(landing_find(0x300), outer);
        landing_clear_enclosing();
        landing_clear_all();
        EXPECT_EQ(landing_depth(), 0);
        for (LandingPlace* head : thread_runtime().buckets) EXPECT_EQ(head, nullptr);
    });
}

TEST(LandingDeathTest, NowhereToJumpStops) {
    EXPECT_DEATH(on_fresh_thread([] { landing_find(0x1234); }),
                 "^qlm: landing 0x1234 was never planted on this thread and nothing encloses it, "
                 "so there is nowhere to jump to\n$");
    // Planted and unwound, with no enclosing landing.
    EXPECT_DEATH(on_fresh_thread([] {
                     landing_plant(0x40);
                     landing_unwind(0);
                     landing_find(0x40);
                 }),
                 "qlm: landing 0x40 was never planted");
    // The enclosing key itself, once unplanted, has nothing behind it.
    EXPECT_DEATH(on_fresh_thread([] {
                     landing_plant(0x50);
                     landing_set_enclosing(0x50);
                     landing_unwind(0);
                     landing_find(0x50);
                 }),
                 "qlm: landing 0x50 was never planted");
}

TEST(Landing, UnplantRangeUnplantsOnlyKeysInsideAndKeepsTheDepth) {
    on_fresh_thread([] {
        const std::uint64_t keys[] = {0x1000, 0x1010, 0x1ff0, 0x2000};
        for (std::uint64_t k : keys) landing_plant(k);
        landing_unplant_range(0x1010, 0x2000);  // high end excluded
        EXPECT_EQ(landing_depth(), 4);
        landing_set_enclosing(0x1000);
        // Unplanted keys now land on the enclosing one; planted keys on their own.
        EXPECT_EQ(landing_find(0x1010), landing_find(0x1000));
        EXPECT_EQ(landing_find(0x1ff0), landing_find(0x1000));
        EXPECT_NE(landing_find(0x2000), landing_find(0x1000));
        landing_clear_enclosing();
        landing_unwind(0);
    });
}

}  // namespace
}  // namespace lorvana
