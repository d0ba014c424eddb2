// Sums of unit values along a stream.
#include "rules/runtime/output/stream_value_sum.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {
namespace {

class StreamValueSum : public ::testing::Test {
protected:
    void SetUp() override { sc.create(); }
    void TearDown() override { sc.destroy(); }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }

    // Stream s between the begin and end syncs: tokens of the given names;
    // answers the syncs, begin and end included.
    std::vector<std::uint32_t> fill(int s, const std::vector<std::int16_t>& names) {
        std::vector<std::uint32_t> at{begin()};
        for (std::size_t i = 1; i < names.size(); ++i) at.push_back(insert_sync(sc.ctx, s, at.back(), end()));
        at.push_back(end());
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::int16_t v16 = names[i];
            std::uint8_t v8 = static_cast<std::uint8_t>(names[i]);
            const bool wide = s != kStreamPhone && s != kStreamInp && s != kStreamMorph;
            const TypedValue v{wide ? static_cast<void*>(&v16) : static_cast<void*>(&v8),
                               wide ? kTypeInt16 : kTypeByteEnum, 1};
            EXPECT_EQ(create_token(sc.ctx, s, at[i], at[i + 1], v), 1);
        }
        return at;
    }

    test::StructureContext sc;
};

TEST_F(StreamValueSum, MsUnitsAddUpToTheDurationBetweenTwoSyncs) {
    const std::vector<std::uint32_t> at = fill(kStreamMs, {80, 60, 40, 25});
    EXPECT_EQ(sum_stream_values(sc.ctx, at[0], at[3], kStreamMs), 180);
    EXPECT_EQ(sum_stream_values(sc.ctx, at[1], at[3], kStreamMs), 100);
    EXPECT_EQ(sum_stream_values(sc.ctx, at[0], at[4], kStreamMs), 205);
    EXPECT_EQ(sum_stream_values(sc.ctx, at[2], at[2], kStreamMs), 0);
    // From a unit: its own value counts; ending at a unit: it does not.
    const std::uint32_t second = sync_view(at[1], kStreamCount).fwd(kStreamMs);
    const std::uint32_t fourth = sync_view(at[3], kStreamCount).fwd(kStreamMs);
    EXPECT_EQ(sum_stream_values(sc.ctx, second, fourth, kStreamMs), 100);
    // A walk that passes the target reaches the end sync: 0.
    EXPECT_EQ(sum_stream_values(sc.ctx, at[3], at[1], kStreamMs), 0);
}

TEST_F(StreamValueSum, AStreamWhoseNameIsNotAnIntegerSumsToZero) {
    const std::vector<std::uint32_t> at = fill(kStreamPhone, {3, 4, 5});
    EXPECT_EQ(sum_stream_values(sc.ctx, at[0], at[3], kStreamPhone), 0);
    // A sync the stream does not pass has no unit after it there.
    const std::vector<std::uint32_t> ms = fill(kStreamMs, {10, 20});
    EXPECT_EQ(sum_stream_values(sc.ctx, ms[1], end(), kStreamPhone), 0);
    EXPECT_EQ(sum_stream_values(sc.ctx, begin(), end(), kStreamMs), 30);
}

}  // namespace
}  // namespace lorvana
