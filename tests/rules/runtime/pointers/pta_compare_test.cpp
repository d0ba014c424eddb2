// Comparing lpta and rpta: resolved pointers by their syncs, pending ones
// by where they come to rest, a pending one in a run of coincident syncs
// against every sync of that run.
#include "rules/runtime/pointers/pta_compare.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {
namespace {

class PtaCompareTest : public testing::Test {
protected:
    void SetUp() override {
        sc.create();
        // Ms: begin -10- a -0- b -20- end
        at = {begin()};
        for (int i = 0; i < 2; ++i) at.push_back(insert_sync(ctx(), kStreamMs, at.back(), end()));
        at.push_back(end());
        const std::int16_t lengths[] = {10, 0, 20};
        for (int i = 0; i < 3; ++i) {
            std::int16_t v = lengths[i];
            EXPECT_EQ(create_token(ctx(), kStreamMs, at[i], at[i + 1], TypedValue{&v, kTypeInt16, 1}), 1);
        }
    }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }

    // compare_ptas with the two pointers given: its answer and the stored
    // comparison (-9 when nothing was stored).
    std::pair<int, int> compare(Pta l, Pta r) {
        ctx()->lpta = l;
        ctx()->rpta = r;
        rule_state_of(ctx()).cmp_result = -9;
        const int answer = compare_ptas(ctx());
        return {answer, rule_state_of(ctx()).cmp_result};
    }
    static Pta resolved(std::uint32_t unit) { return Pta{unit, kStreamMs, 0, kPtaResolved}; }
    static Pta pending(std::uint32_t unit, std::int32_t move) { return Pta{unit, kStreamMs, move, kPtaPending}; }

    test::StructureContext sc;
    std::vector<std::uint32_t> at;
};

using Outcome = std::pair<int, int>;

TEST_F(PtaCompareTest, ResolvedPointersCompareTheirSyncs) {
    EXPECT_EQ(compare(resolved(at[1]), resolved(at[1])), Outcome(0, 0));
    EXPECT_EQ(compare(resolved(at[1]), resolved(at[2])), Outcome(0, 1));
    EXPECT_EQ(compare(resolved(0), resolved(0)), Outcome(0, 0));
}

TEST_F(PtaCompareTest, APendingPointerThatRestsOnTheOthersSync) {
    // begin + 30 comes to rest at the end sync right after the 20 ms
    // token: a plain position (result 4).
    EXPECT_EQ(compare(pending(begin(), 30), resolved(end())), Outcome(0, 0));
    EXPECT_EQ(compare(resolved(end()), pending(begin(), 30)), Outcome(0, 0));
    EXPECT_EQ(compare(pending(begin(), 30), resolved(at[2])), Outcome(0, 1));
    // Inside a token, or off the structure: different.
    EXPECT_EQ(compare(pending(begin(), 15), resolved(at[1])), Outcome(0, 1));
    EXPECT_EQ(compare(pending(begin(), -5), resolved(begin())), Outcome(0, 1));
}

TEST_F(PtaCompareTest, APendingPointerInARunOfCoincidentSyncs) {
    // begin + 10 crosses the 10 ms and the zero-length token and rests at
    // b (result 3): a and b are the same point.
    EXPECT_EQ(compare(pending(begin(), 10), resolved(at[1])), Outcome(0, 0));
    EXPECT_EQ(compare(pending(begin(), 10), resolved(at[2])), Outcome(0, 0));
    EXPECT_EQ(compare(resolved(at[1]), pending(begin(), 10)), Outcome(0, 0));
    EXPECT_EQ(compare(pending(begin(), 10), resolved(begin())), Outcome(0, 1));
    EXPECT_EQ(compare(pending(begin(), 10), resolved(end())), Outcome(0, 1));
}

TEST_F(PtaCompareTest, TwoPendingPointers) {
    EXPECT_EQ(compare(pending(begin(), 15), pending(at[1], 5)), Outcome(0, 0));  // both at a + 5
    EXPECT_EQ(compare(pending(begin(), 15), pending(at[1], 6)), Outcome(0, 1));
    Pta other_stream = pending(begin(), 15);
    other_stream.stream = kStreamPhone;
    EXPECT_EQ(compare(pending(begin(), 15), other_stream), Outcome(0, 1));
}

TEST_F(PtaCompareTest, APointerWithoutAUnitStoresNothing) {
    EXPECT_EQ(compare(pending(0, 5), resolved(at[1])), Outcome(1, -9));
    EXPECT_EQ(compare(pending(0, 5), pending(at[1], 5)), Outcome(1, -9));
}

}  // namespace
}  // namespace lorvana
