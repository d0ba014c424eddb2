// Time between two stream pointers on Ms, and the rounding of rescaled
// durations.
#include "rules/runtime/output/durations.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {
namespace {

class SpanSumTest : public testing::Test {
protected:
    void SetUp() override { sc.create(); }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }

    // Fills Ms with tokens of the given lengths; a negative length leaves
    // a gap. Answers the syncs.
    std::vector<std::uint32_t> fill_ms(const std::vector<std::int16_t>& lengths) {
        std::vector<std::uint32_t> at{begin()};
        for (std::size_t i = 1; i < lengths.size(); ++i) at.push_back(insert_sync(ctx(), kStreamMs, at.back(), end()));
        at.push_back(end());
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            std::int16_t v = lengths[i];
            if (v < 0) continue;
            EXPECT_EQ(create_token(ctx(), kStreamMs, at[i], at[i + 1], TypedValue{&v, kTypeInt16, 1}), 1);
        }
        return at;
    }
    static Pta at_sync(std::uint32_t unit) { return Pta{unit, kStreamMs, 0, kPtaResolved}; }
    static Pta pending(std::uint32_t unit, std::int32_t move) { return Pta{unit, kStreamMs, move, kPtaPending}; }

    test::StructureContext sc;
};

TEST_F(SpanSumTest, TimeBetweenTwoPointers) {
    const std::vector<std::uint32_t> at = fill_ms({10, 20, -1, 5});
    EXPECT_EQ(span_sum(ctx(), at_sync(at[0]), at_sync(at[2]), kStreamMs), 30);
    EXPECT_EQ(span_sum(ctx(), at_sync(at[2]), at_sync(at[0]), kStreamMs), -30);
    EXPECT_EQ(span_sum(ctx(), at_sync(at[1]), at_sync(end()), kStreamMs), 25);  // across the gap
    // Pending moves count from their syncs.
    EXPECT_EQ(span_sum(ctx(), pending(at[0], 4), pending(at[2], 3), kStreamMs), 29);
    EXPECT_EQ(span_sum(ctx(), pending(at[2], 3), pending(at[0], 4), kStreamMs), -29);
    // A resolved pointer's move is not pending.
    EXPECT_EQ(span_sum(ctx(), Pta{at[0], kStreamMs, 7, kPtaResolved}, at_sync(at[1]), kStreamMs), 10);
    EXPECT_EQ(span_sum_ordered(ctx(), at_sync(at[0]), at_sync(at[1]), kStreamMs), 10);
}

TEST_F(SpanSumTest, OnOneSyncOnlyTheMovesCount) {
    const std::vector<std::uint32_t> at = fill_ms({100});
    EXPECT_EQ(span_sum(ctx(), pending(at[0], 20), pending(at[0], 50), kStreamMs), 30);
    EXPECT_EQ(span_sum(ctx(), pending(at[0], 50), pending(at[0], 20), kStreamMs), -30);
    EXPECT_EQ(span_sum(ctx(), at_sync(at[0]), at_sync(at[0]), kStreamMs), 0);
}

TEST_F(SpanSumTest, NoTokenAndNoTimeIsUndefined) {
    const std::vector<std::uint32_t> at = fill_ms({-1, -1, 0, 10});
    EXPECT_EQ(span_sum(ctx(), at_sync(at[0]), at_sync(at[2]), kStreamMs), kUndefinedInt32);  // gaps only
    EXPECT_EQ(span_sum(ctx(), at_sync(at[2]), at_sync(at[3]), kStreamMs), 0);  // a zero-length token
    EXPECT_EQ(span_sum(ctx(), at_sync(at[0]), at_sync(end()), kStreamMs), 10);
}

TEST_F(SpanSumTest, ASyncOffTheStreamCountsOnlyInsideZeroLengthTokens) {
    const std::vector<std::uint32_t> at = fill_ms({10, 20});
    // A phone sync inside the 20 ms token: no time can be had for it.
    const std::uint32_t inside = insert_sync(ctx(), kStreamPhone, begin(), end());
    rule_state_of(ctx()).sync_order_kept = 0;
    EXPECT_EQ(zero_length_around(ctx(), inside, kStreamMs), 0);
    EXPECT_EQ(span_sum(ctx(), at_sync(at[0]), Pta{inside, kStreamMs, 0, kPtaResolved}, kStreamMs), kUndefinedInt32);
}

TEST(RescaledDuration, RoundsEachTokenOnItsOwn) {
    struct Case {
        const char* what;
        std::int32_t t, a, g;
        bool integer_names;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"100 over 10+10+10", 100, 30, 10, true, 33},
        {"45 over 10+20: 10", 45, 30, 10, true, 15},
        {"45 over 10+20: 20", 45, 30, 20, true, 30},
        {"5 over 1+1: the exact half 2.5", 5, 2, 1, true, 3},
        {"a negative target, half away from zero", -5, 2, 1, true, -3},
        {"a time of 0", 100, 0, 10, true, 0},
        {"names without time: truncated", 5, 2, 1, false, 2},
        // 7 / 10 is 0.69999999999999995559 as a double; x 5 rounds to 3.5
        // exactly, so the half still goes up.
        {"an inexact quotient's half", 7, 10, 5, true, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(rescaled_duration(c.t, c.a, c.g, c.integer_names), c.expected) << c.what;
}

TEST(RescaledDuration, HalvesFollowDoubleArithmetic) {
    // Over many exact halves, the answer is what double arithmetic gives,
    // which may be one below the half-up value.
    int below = 0;
    for (std::int32_t a = 2; a <= 400; a += 2) {
        for (std::int32_t t = 1; t <= 400; ++t) {
            for (std::int32_t g = 1; g <= 40; ++g) {
                if ((2LL * t * g) % (2LL * a) != a) continue;
                const std::int64_t half_up = (2LL * t * g + a) / (2LL * a);
                const std::int64_t got = rescaled_duration(t, a, g, true);
                ASSERT_TRUE(got == half_up || got == half_up - 1) << t << " " << a << " " << g;
                if (got != half_up) ++below;
            }
        }
    }
    EXPECT_GT(below, 0);
}

TEST(RescaledDuration, PerMille) {
    EXPECT_EQ(rescaled_duration_permille(100, 30, 10, true), 33);  // factor 3333
    EXPECT_EQ(rescaled_duration_permille(45, 30, 10, true), 15);   // factor 1500
    EXPECT_EQ(rescaled_duration_permille(-45, 30, 10, true), -15);
    EXPECT_EQ(rescaled_duration_permille(3, 2, 1, false), 1);
    EXPECT_EQ(rescaled_duration_permille(3, 0, 1, true), 0);
}

}  // namespace
}  // namespace lorvana
