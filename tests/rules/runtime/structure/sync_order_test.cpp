#include <gtest/gtest.h>

#include "platform/threads/landing.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {
namespace {

class SyncOrderTest : public testing::Test {
protected:
    void SetUp() override {
        sc.create();
        rule_state_of(sc.ctx).sync_order_kept = 1;
        // A phone stream of 60 syncs in sentence order.
        syncs.push_back(ruvel_of(sc.ctx).begin_sync);
        for (int i = 0; i < 60; ++i) {
            const std::uint32_t end = ruvel_of(sc.ctx).end_sync;
            syncs.push_back(insert_sync(sc.ctx, kStreamPhone, syncs.back(), end));
        }
        syncs.push_back(ruvel_of(sc.ctx).end_sync);
    }
    void TearDown() override { sc.destroy(); }
    SyncOrderCache& cache() { return ruvel_of(sc.ctx).order_cache; }

    test::StructureContext sc;
    std::vector<std::uint32_t> syncs;
};

TEST_F(SyncOrderTest, Answers) {
    RuleContext* ctx = sc.ctx;
    const std::uint32_t b = syncs.front();
    const std::uint32_t e = syncs.back();
    EXPECT_EQ(sync_precedes(ctx, b, b), 0);
    EXPECT_EQ(sync_precedes(ctx, b, e), 1);
    EXPECT_EQ(sync_precedes(ctx, e, b), 0);
    EXPECT_EQ(sync_precedes(ctx, syncs[3], syncs[40]), 1);
    EXPECT_EQ(sync_follows(ctx, syncs[3], syncs[40]), 0);
    // Without the ordered chain the streams answer the same.
    rule_state_of(ctx).sync_order_kept = 0;
    EXPECT_EQ(sync_precedes(ctx, syncs[3], syncs[40]), 1);
    EXPECT_EQ(sync_precedes(ctx, syncs[40], syncs[3]), 0);
    EXPECT_EQ(sync_precedes(ctx, b, syncs[7]), 1);
}

TEST_F(SyncOrderTest, CacheHoldsFiftyAnswersForOneGeneration) {
    RuleContext* ctx = sc.ctx;
    sync_precedes(ctx, syncs[0], syncs[1]);
    EXPECT_EQ(cache().generation, sync_chain_generation());
    EXPECT_EQ(cache().last_victim, 0);
    EXPECT_EQ(cache().first[0], syncs[0]);
    for (int i = 1; i < 50; ++i) sync_precedes(ctx, syncs[static_cast<std::size_t>(i)], syncs[static_cast<std::size_t>(i) + 1]);
    EXPECT_EQ(cache().last_victim, 49);
    // A hit counts a use and keeps the entries.
    for (int k = 0; k < 13; ++k) EXPECT_EQ(sync_precedes(ctx, syncs[0], syncs[1]), 1);
    EXPECT_EQ(cache().uses[0], 14);
    EXPECT_EQ(cache().last_victim, 49);
    // The 51st pair: the entry after the last victim (0) is used more than
    // twelve times, so entry 1 goes.
    EXPECT_EQ(sync_precedes(ctx, syncs[55], syncs[2]), 0);
    EXPECT_EQ(cache().last_victim, 1);
    EXPECT_EQ(cache().first[1], syncs[55]);
    EXPECT_EQ(cache().result[1], 0);
    EXPECT_EQ(cache().first[0], syncs[0]);
    // A change of the chain drops every answer at once.
    insert_sync(ctx, kStreamPhone, syncs[10], sync_view(syncs[10], kStreamCount).fwd(kStreamPhone));
    EXPECT_NE(cache().generation, sync_chain_generation());
    EXPECT_EQ(sync_precedes(ctx, syncs[20], syncs[30]), 1);
    EXPECT_EQ(cache().generation, sync_chain_generation());
    EXPECT_EQ(cache().first[0], syncs[20]);
    EXPECT_EQ(cache().first[1], 0u);
    EXPECT_EQ(cache().uses[1], 0);
}

TEST_F(SyncOrderTest, VictimWhenEveryEntryIsBusy) {
    RuleContext* ctx = sc.ctx;
    for (int i = 0; i < 50; ++i) {
        for (int k = 0; k < 13; ++k) sync_precedes(ctx, syncs[static_cast<std::size_t>(i)], syncs[59]);
    }
    EXPECT_EQ(cache().last_victim, 49);
    sync_precedes(ctx, syncs[59], syncs[1]);
    EXPECT_EQ(cache().last_victim, 0);
    EXPECT_EQ(cache().first[0], syncs[59]);
    EXPECT_EQ(cache().uses[0], 1);
}

TEST_F(SyncOrderTest, CyclicChainAbortsAtTheStepLimit) {
    RuleContext* ctx = sc.ctx;
    // Two syncs that name each other as previous: a walk back never ends.
    sync_view(syncs[5], kStreamCount).set_prev(syncs[6]);
    sync_view(syncs[6], kStreamCount).set_prev(syncs[5]);
    const std::uint64_t key = 0x5170;
    rule_state_of(ctx).landing = static_cast<std::uint32_t>(key);
    const std::int32_t depth = landing_depth();
    LandingContext* at = landing_plant(key);
    volatile int answered = -1;
    if (landing_save(at) == 0) {
        answered = sync_precedes(ctx, syncs[40], syncs[6]);
    }
    landing_unwind(depth);
    EXPECT_EQ(answered, -1);
    EXPECT_EQ(get_abort_flag(ctx), 1);
    // The interrupted walk left no answer behind.
    for (int i = 0; i < kOrderCacheEntries; ++i) EXPECT_FALSE(cache().first[i] == syncs[40] && cache().second[i] == syncs[6]);

    // Without a landing the walk gives up by itself.
    rule_state_of(ctx).landing = 0;
    rule_state_of(ctx).abort_flag = 0;
    EXPECT_EQ(sync_precedes(ctx, syncs[41], syncs[6]), 0);
    EXPECT_EQ(get_abort_flag(ctx), 1);
}

}  // namespace
}  // namespace lorvana
