// The stepped reading of a track segment against the division it replaces.
#include <gtest/gtest.h>

#include <cstdint>

#include "synth/segment_stepper.h"

namespace lorvana {
namespace {

// The sampler's own reading: va + (t - ta) dv / dt, truncating toward zero.
std::int32_t divided(std::int32_t ta, std::int32_t va, std::int32_t dt, std::int32_t dv, std::int32_t t) {
    if (dv == 0 || dt == 0) return va;
    return static_cast<std::int32_t>(va + std::int64_t{t - ta} * dv / dt);
}

TEST(SegmentStepper, EveryStepReadsWhatTheDivisionReads) {
    struct Case {
        std::int32_t ta, va, dt, dv, t, step;
    };
    const Case cases[] = {
        {0, 500, 100, 200, 1, 1},            // rising, 1 ms frames
        {0, 700, 100, -200, 1, 1},           // falling: truncation toward zero, not floor
        {10, -300, 7, 5, 11, 1},             // carries at uneven places
        {10, 300, 7, -5, 11, 1},
        {0, -32768, 3, 65535, 1, 1},         // the widest change of 16-bit points
        {0, 32767, 1000, -65535, 3, 1},
        {100, 50, 1, 900, 101, 1},           // one-frame segment
        {100, 50, 997, 13, 100 + 996, 1},    // starts next to the end
        {0, 0, 9973, 1, 1, 1},               // a slope below one per frame
        {5, 1000, 61, -37, 8, 5},            // 5 ms frames, not from ta + step
        {5, -1000, 61, 37, 6, 7},
        {-40, 10, 90, -999, -39, 3},         // before time 0
        {2000000000, 3, 100000000, 12345, 2000000001, 99991},
        {0, 120, 50, 0, 1, 1},               // flat: dv 0
        {0, 120, 0, 40, 0, 1},               // flat: dt 0
    };
    for (const Case& c : cases) {
        SegmentStepper s{};
        ASSERT_TRUE(s.start(c.ta, c.va, c.dt, c.dv, c.t, c.step)) << c.ta << " " << c.dv << " " << c.t;
        const std::int64_t end = c.dt > 0 ? std::int64_t{c.ta} + c.dt : std::int64_t{c.t} + 20 * c.step;
        for (std::int64_t t = c.t; t <= end; t += c.step) {
            ASSERT_EQ(static_cast<std::int32_t>(s.value), divided(c.ta, c.va, c.dt, c.dv, static_cast<std::int32_t>(t)))
                << "segment from " << c.ta << " dt " << c.dt << " dv " << c.dv << " step " << c.step << " at " << t;
            s.next();
        }
    }
}

TEST(SegmentStepper, RefusesWhereTheStepsWouldNotHold) {
    SegmentStepper s{};
    EXPECT_FALSE(s.start(10, 5, 20, 7, 10, 1));   // t at ta
    EXPECT_FALSE(s.start(10, 5, 20, 7, 3, 1));    // t before ta
    EXPECT_FALSE(s.start(10, 5, -20, 7, 12, 1));  // a segment that runs backwards
    EXPECT_FALSE(s.start(-2000000000, 5, 20, 7, 2000000000, 1));  // t - ta beyond 32 bits
    EXPECT_TRUE(s.start(10, 5, 20, 0, 3, 1));     // flat reads va anywhere
    EXPECT_EQ(s.value, 5);
}

}  // namespace
}  // namespace lorvana
