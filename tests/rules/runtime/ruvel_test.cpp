/*
 * Checks the state a new structure starts in: a begin and an end sync, linked to each other on
 * each stream, with nothing between them. The fixture creates a StructureContext before the test
 * and destroys it after, and the test reads both syncs through views.
 */
#include "rules/runtime/ruvel.h"

#include <gtest/gtest.h>

#include "rules/runtime/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/sync_mark.h"
#include "rules/runtime/unit_pool.h"

namespace lorvana {
namespace {

class RuvelTest : public testing::Test {
protected:
    void SetUp() override { sc.create(); }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    RuvelHeader& h() { return ruvel_of(sc.ctx); }
    SyncView view(std::uint32_t x) { return sync_view(x, kStreamCount); }

    test::StructureContext sc;
};

TEST_F(RuvelTest, FreshStructureLinksAndFlags) {
    const SyncView b = view(h().begin_sync);
    const SyncView e = view(h().end_sync);
    for (int s = 0; s < kStreamCount; ++s) {
        EXPECT_EQ(b.fwd(s), h().end_sync);
        EXPECT_EQ(e.back(s), h().begin_sync);
        EXPECT_TRUE(b.on(s));
        EXPECT_TRUE(e.on(s));
        EXPECT_EQ(b.back(s), 0u);
        EXPECT_EQ(e.fwd(s), 0u);
    }
    EXPECT_FALSE(b.single());
    EXPECT_FALSE(b.nonseq());
    EXPECT_FALSE(e.single());
    EXPECT_FALSE(e.nonseq());
    EXPECT_EQ(b.next(), h().end_sync);
    EXPECT_EQ(e.prev(), h().begin_sync);
    EXPECT_EQ(b.flag_word(), kSyncBit);
    EXPECT_EQ(h().sync_size, 96);
    EXPECT_EQ(rule_state_of(ctx()).fresh_structure, 1);
    EXPECT_EQ(unit_number(ctx(), h().begin_sync, 96), 1);
    EXPECT_EQ(unit_number(ctx(), h().end_sync, 96), 2);
    // Slots are taken downward, so the begin sync, unit 1, lies above the end sync, unit 2. Its 96
    // bytes and the 4 before it make 100, rounded up to 104.
    EXPECT_EQ(h().begin_sync - h().end_sync, 104u);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

}  // namespace
}  // namespace lorvana
