#include "rules/runtime/structure/structure_edits.h"

#include <gtest/gtest.h>

#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {
namespace {

class EditsTest : public testing::Test {
protected:
    void SetUp() override { sc.create(); }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }
    SyncView view(std::uint32_t x) { return sync_view(x, kStreamCount); }

    // Fills stream s between the begin and end syncs with tokens of the
    // given names; answers the syncs, begin and end included.
    std::vector<std::uint32_t> fill(int s, std::vector<std::int16_t> names) {
        std::vector<std::uint32_t> at{begin()};
        for (std::size_t i = 1; i < names.size(); ++i) at.push_back(insert_sync(ctx(), s, at.back(), end()));
        at.push_back(end());
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::int16_t v16 = names[i];
            std::uint8_t v8 = static_cast<std::uint8_t>(names[i]);
            const bool wide = s != kStreamPhone && s != kStreamInp && s != kStreamMorph;
            const TypedValue v{wide ? static_cast<void*>(&v16) : static_cast<void*>(&v8), wide ? kTypeInt16 : kTypeByteEnum, 1};
            EXPECT_EQ(create_token(ctx(), s, at[i], at[i + 1], v), 1);
        }
        return at;
    }
    std::int16_t name16(std::uint32_t token) { return *static_cast<std::int16_t*>(token_data(token)); }

    test::StructureContext sc;
};

TEST_F(EditsTest, DeletingAnMsSyncMergesItsTokens) {
    const std::vector<std::uint32_t> at = fill(kStreamMs, {30, 50});
    EXPECT_EQ(delete_sync_from_stream(ctx(), kStreamMs, at[1]), 1);
    const std::vector<std::uint32_t> tokens = test::stream_tokens(ctx(), kStreamMs);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(name16(tokens[0]), 80);
    EXPECT_EQ(token_left(tokens[0]), begin());
    EXPECT_EQ(token_right(tokens[0]), end());
    EXPECT_EQ(block_at(ruvel_of(ctx()).unit_first)->units, 3);  // two syncs and the merged token
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditsTest, DeletingASyncBetweenTwoTokensWithoutTimeIsRefused) {
    const std::vector<std::uint32_t> at = fill(kStreamPhone, {3, 4});
    EXPECT_EQ(delete_sync_from_stream(ctx(), kStreamPhone, at[1]), 0);
    EXPECT_EQ(test::stream_tokens(ctx(), kStreamPhone).size(), 2u);
    EXPECT_TRUE(view(at[1]).on(kStreamPhone));
    EXPECT_EQ(delete_sync_from_stream(ctx(), kStreamPhone, begin()), 0);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditsTest, DeletingOneOfTwoStreamsKeepsTheSync) {
    rule_state_of(ctx()).sync_order_kept = 1;
    const std::vector<std::uint32_t> at = fill(kStreamPhone, {3, 4});
    ASSERT_EQ(sync_project(ctx(), at[1], kStreamSyllable), 1);
    EXPECT_FALSE(view(at[1]).single());
    ASSERT_EQ(clear_between_syncs(ctx(), kStreamPhone, begin(), end()), 1);
    EXPECT_FALSE(view(at[1]).on(kStreamPhone));
    EXPECT_TRUE(view(at[1]).single());
    EXPECT_EQ(test::validate_structure(ctx()), "");
    EXPECT_EQ(delete_sync_from_stream(ctx(), kStreamSyllable, at[1]), 1);
    EXPECT_EQ(view(begin()).next(), end());
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditsTest, SplitAtPendingInMs) {
    const std::vector<std::uint32_t> at = fill(kStreamMs, {100});
    Pta p{begin(), kStreamMs, 40, kPtaPending};
    ASSERT_EQ(realize_pta(ctx(), p, Side::left), 1);
    EXPECT_TRUE(pta_resolved(p));
    const std::vector<std::uint32_t> tokens = test::stream_tokens(ctx(), kStreamMs);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(name16(tokens[0]), 40);
    EXPECT_EQ(name16(tokens[1]), 60);
    EXPECT_EQ(token_right(tokens[0]), p.unit);
    EXPECT_EQ(token_left(tokens[1]), p.unit);
    // From the right sync, 25 before it.
    EXPECT_NE(split_at_pending(ctx(), kStreamMs, end(), -25), 0u);
    const std::vector<std::uint32_t> three = test::stream_tokens(ctx(), kStreamMs);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(name16(three[1]), 35);
    EXPECT_EQ(name16(three[2]), 25);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditsTest, PointerResolutionForTests) {
    fill(kStreamMs, {10, 20});
    Pta p{begin(), kStreamMs, 25, kPtaPending};
    EXPECT_EQ(resolve_pta_for_test(ctx(), p, Side::right), 0);
    // Inside the second token, 15 from its left sync, then rebased on its
    // right sync.
    EXPECT_FALSE(pta_resolved(p));
    EXPECT_EQ(p.unit, end());
    EXPECT_EQ(p.move, -5);
    Pta off{begin(), kStreamMs, -5, kPtaPending};
    EXPECT_EQ(resolve_pta_for_test(ctx(), off, Side::left), 1);
}

TEST_F(EditsTest, InsertingBetweenSinglesMarksThemFloating) {
    rule_state_of(ctx()).sync_order_kept = 1;
    const std::vector<std::uint32_t> ph = fill(kStreamPhone, {1, 2, 3});
    // A word sync between begin and end: the phone syncs between them are
    // single, so they float and the new sync follows the begin sync.
    const std::uint32_t w = insert_sync(ctx(), kStreamWord, begin(), end());
    ASSERT_NE(w, 0u);
    EXPECT_FALSE(view(w).floating());
    EXPECT_EQ(view(begin()).next(), w);
    EXPECT_TRUE(view(ph[1]).floating());
    EXPECT_TRUE(view(ph[2]).floating());
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditsTest, NeighboursOnOtherStreams) {
    // Three phone tokens; a syllable sync inside the second one, reached
    // through the syllable stream only.
    const std::vector<std::uint32_t> ph = fill(kStreamPhone, {5, 6, 7});
    const std::uint32_t y = insert_sync(ctx(), kStreamSyllable, begin(), end());
    ASSERT_NE(y, 0u);
    for (bool kept : {false, true}) {
        rule_state_of(ctx()).sync_order_kept = kept ? 1 : 0;
        // Not yet in the chain: the context search answers either way.
        EXPECT_EQ(sync_context_search(ctx(), y, kStreamPhone, Side::left), begin());
        EXPECT_EQ(sync_context_search(ctx(), y, kStreamPhone, Side::right), end());
    }
    rule_state_of(ctx()).sync_order_kept = 0;
    // Put y inside the second phone token by the syllable stream: begin ->
    // ph[1] (on syllable too) -> y -> ph[2] -> end.
    ASSERT_EQ(sync_project(ctx(), ph[1], kStreamSyllable), 1);
    ASSERT_EQ(sync_project(ctx(), ph[2], kStreamSyllable), 1);
    // ph[1] and ph[2] were projected in order, so y now lies after ph[2]
    // on the syllable stream; move it between them.
    ASSERT_EQ(delete_sync_from_stream(ctx(), kStreamSyllable, y), 1);
    const std::uint32_t z = insert_sync(ctx(), kStreamSyllable, ph[1], view(ph[1]).fwd(kStreamSyllable));
    ASSERT_NE(z, 0u);
    EXPECT_EQ(sync_context_search(ctx(), z, kStreamPhone, Side::left), ph[1]);
    EXPECT_EQ(sync_context_search(ctx(), z, kStreamPhone, Side::right), ph[2]);
    EXPECT_EQ(sync_neighbour(ctx(), Side::left, 1, z, kStreamPhone), ph[1]);
    EXPECT_EQ(sync_neighbour(ctx(), Side::left, 0, z, kStreamPhone), 0u);
    // Two candidates one behind the other on phone: the nearer one wins.
    // A word sync on ph[1]'s left reaches begin by word and ph[1] by phone.
    EXPECT_EQ(sync_project(ctx(), ph[1], kStreamWord), 1);
    const std::uint32_t w = insert_sync(ctx(), kStreamWord, ph[1], view(ph[1]).fwd(kStreamWord));
    ASSERT_NE(w, 0u);
    ASSERT_EQ(sync_put_on_stream(ctx(), w, z, view(z).fwd(kStreamSyllable), kStreamSyllable), 1);
    EXPECT_EQ(sync_context_search(ctx(), w, kStreamPhone, Side::left), ph[1]);
    EXPECT_EQ(prev_sync_of_stream(ctx(), ph[2], kStreamPhone), ph[1]);
    EXPECT_EQ(next_sync_of_stream(ctx(), ph[1], kStreamPhone), ph[2]);
    EXPECT_EQ(test::validate_structure(ctx()), "");
    // Projecting onto a stream the sync is on changes nothing; two tokens
    // as neighbours are refused.
    EXPECT_EQ(sync_project(ctx(), ph[1], kStreamPhone), 1);
    const std::uint32_t loose = insert_sync(ctx(), kStreamMorph, begin(), end());
    const std::vector<std::uint32_t> t = test::stream_tokens(ctx(), kStreamPhone);
    EXPECT_EQ(sync_put_on_stream(ctx(), loose, t[0], t[1], kStreamPhone), 0);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

}  // namespace
}  // namespace lorvana
