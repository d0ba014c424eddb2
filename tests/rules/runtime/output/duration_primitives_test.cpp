// dur_expr and dur_ass61 on the span lpta..rpta of Ms: the time into a
// variable of any numeric type, and tokens rescaled to a new total.
#include <gtest/gtest.h>

#include <vector>

#include "rules/runtime/output/durations.h"
#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"

namespace lorvana {
namespace {

class DurationPrimitiveTest : public test::PrimitiveTest {
protected:
    void span(std::uint32_t from, std::uint32_t to) {
        ctx()->lpta = Pta{from, kStreamMs, 0, kPtaResolved};
        ctx()->rpta = Pta{to, kStreamMs, 0, kPtaResolved};
    }
    // On Ms a token's name is its duration, so this lists the durations in stream order.
    std::vector<std::int16_t> names() {
        std::vector<std::int16_t> out;
        for (std::uint32_t t : test::stream_tokens(ctx(), kStreamMs)) out.push_back(name16(t));
        return out;
    }
};

TEST_F(DurationPrimitiveTest, TimeIntoVariablesOfEachType) {
    // fill answers the syncs around the tokens: at[i] and at[i + 1] enclose token i, so three
    // tokens give four syncs.
    const std::vector<std::uint32_t> at = fill(kStreamMs, {10, 20, 5});
    span(at[0], at[2]);
    // 7 is none of the expected results, so a variable left unwritten would show.
    std::uint8_t* i32 = cell(kTypeInt32, 7);
    std::uint8_t* i16 = cell(kTypeInt16, 7);
    std::uint8_t* fixed = cell(kTypeFixed, 7);
    EXPECT_EQ(dur_expr(ctx(), kStreamMs, i32), 0);
    EXPECT_EQ(dur_expr(ctx(), kStreamMs, i16), 0);
    EXPECT_EQ(dur_expr(ctx(), kStreamMs, fixed), 0);
    EXPECT_EQ(value32(i32), 30);
    EXPECT_EQ(value16(i16), 30);
    // 30 in the fixed type, which is scaled by 10000.
    EXPECT_EQ(value32(fixed), 300000);
    // With lpta after rpta the time is negative: -(20 + 5).
    span(at[3], at[1]);
    dur_expr(ctx(), kStreamMs, i32);
    EXPECT_EQ(value32(i32), -25);
    // A pending lpta counts its move.
    span(at[0], at[2]);
    // The left edge lies 4 into the first token, so 30 - 4 = 26 is left.
    ctx()->lpta = Pta{at[0], kStreamMs, 4, kPtaPending};
    dur_expr(ctx(), kStreamMs, i32);
    EXPECT_EQ(value32(i32), 26);
    EXPECT_FALSE(aborted());
}

TEST_F(DurationPrimitiveTest, ASpanWithoutTokensGivesZero) {
    // The tokens are on Phone, so Ms has none of its own.
    const std::vector<std::uint32_t> at = fill(kStreamPhone, {3, 4});
    std::uint8_t* v = cell(kTypeInt32, 7);
    span(at[1], at[1]);
    dur_expr(ctx(), kStreamMs, v);
    EXPECT_EQ(value32(v), 0);
    // Only a gap of Ms between the pointers: no time, no token.
    const std::uint32_t gap_end = insert_sync(ctx(), kStreamMs, begin(), end());
    span(begin(), gap_end);
    std::uint8_t* fixed = cell(kTypeFixed, 7);
    dur_expr(ctx(), kStreamMs, fixed);
    EXPECT_EQ(value32(fixed), 0);
    EXPECT_FALSE(aborted());
}

TEST_F(DurationPrimitiveTest, APointerOffTheStructureAborts) {
    fill(kStreamMs, {10});
    std::uint8_t* v = cell(kTypeInt32, 7);
    // A move of -5 from the first sync points before the structure. The abort comes before
    // anything is stored, so the variable keeps its 7.
    ctx()->lpta = Pta{begin(), kStreamMs, -5, kPtaPending};
    ctx()->rpta = Pta{end(), kStreamMs, 0, kPtaResolved};
    dur_expr(ctx(), kStreamMs, v);
    EXPECT_TRUE(aborted());
    EXPECT_EQ(value32(v), 7);
}

// Each token is multiplied by the total over the old sum and rounded on its own, with halves going
// up. The new durations need not add up to the total: 100 over three tens gives 99, and 5 over two
// ones gives 6. A span of no time has no factor and stays as it is.
TEST_F(DurationPrimitiveTest, RescalingToANewTotal) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> before;
        std::int32_t total;
        std::vector<std::int16_t> after;
    };
    const Case cases[] = {
        {"100 over 10+10+10", {10, 10, 10}, 100, {33, 33, 33}},
        {"45 over 10+20", {10, 20}, 45, {15, 30}},
        {"5 over 1+1: exact halves", {1, 1}, 5, {3, 3}},
        {"a span of no time", {0, 0}, 50, {0, 0}},
    };
    for (const Case& c : cases) {
        fill(kStreamMs, c.before);  // on an empty Ms
        span(begin(), end());
        std::uint8_t* v = cell(kTypeInt32, c.total);
        EXPECT_EQ(dur_ass61(ctx(), kStreamMs, v, 0), 0) << c.what;
        EXPECT_EQ(names(), c.after) << c.what;
        EXPECT_EQ(test::validate_structure(ctx()), "") << c.what;
        // ASSERT, because tokens left over here would spoil the next case.
        ASSERT_EQ(reset_stream(ctx(), kStreamMs), 1);
    }
}

TEST_F(DurationPrimitiveTest, ASpanThatCannotBePreparedChangesNothing) {
    const std::vector<std::uint32_t> at = fill(kStreamMs, {10, 20});
    span(at[1], at[1]);  // both pointers at one place
    std::uint8_t* v = cell(kTypeInt32, 100);
    // A span that cannot be prepared answers 1 without aborting the rule, unlike a pointer off the
    // structure.
    EXPECT_EQ(dur_ass61(ctx(), kStreamMs, v, 0), 1);
    EXPECT_EQ(names(), (std::vector<std::int16_t>{10, 20}));
    EXPECT_FALSE(aborted());
}

TEST_F(DurationPrimitiveTest, PerMilleRescaling) {
    fill(kStreamMs, {10, 20});
    span(begin(), end());
    // The total is turned into a whole factor in thousandths: 45 over 30 is 1500, which makes 10
    // into 15 and 20 into 30.
    std::uint8_t* v = cell(kTypeFixed, 450000);  // 45.0
    EXPECT_EQ(dur_ass_permille(ctx(), kStreamMs, v, 0), 0);
    EXPECT_EQ(names(), (std::vector<std::int16_t>{15, 30}));
}

}  // namespace
}  // namespace lorvana
