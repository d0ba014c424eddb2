// The stream pointers: pending moves walked along Ms, loads, stores that
// split, gap moves and the context of another stream.
#include <gtest/gtest.h>

#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_neighbours.h"

namespace lorvana {
namespace {

class PtaPrimitives : public test::PrimitiveTest {
protected:
    // lpta at `from` with a pending move along Ms, loaded through a 16-bit
    // variable as the rule program loads it.
    void load_move(std::uint32_t from, std::int16_t move) {
        std::uint8_t* p = cell(kTypeUnitRef, static_cast<std::int32_t>(from));
        lpta_loadp(ctx(), p);
        ASSERT_EQ(lpta_loadv(ctx(), kStreamMs, cell(kTypeInt16, move)), 0);
        ASSERT_EQ(ctx()->lpta.state, kPtaPending);
    }
};

TEST_F(PtaPrimitives, MsWalksOfPtaPosition) {
    // begin -10- a -20- end, then a gap and an empty token after a: the
    // walks of the pointer examples.
    const std::vector<std::uint32_t> at = fill(kStreamMs, {10, 20});
    load_move(begin(), 25);
    EXPECT_EQ(pta_position(ctx(), ctx()->lpta), kPtaInside);
    EXPECT_EQ(ctx()->lpta.unit, at[1]);  // inside the second token, 15 from its left sync
    EXPECT_EQ(ctx()->lpta.move, 15);

    load_move(begin(), 30);  // used up at the second token's right sync
    EXPECT_EQ(pta_position(ctx(), ctx()->lpta), kPtaPlain);
    EXPECT_EQ(ctx()->lpta.unit, end());
    EXPECT_EQ(ctx()->lpta.move, 0);

    load_move(begin(), -5);  // off the structure at the first sync
    EXPECT_EQ(pta_position(ctx(), ctx()->lpta), kPtaOffEnd);
    EXPECT_EQ(ctx()->lpta.unit, begin());
    EXPECT_EQ(ctx()->lpta.move, -5);

    load_move(at[1], -10);  // backward across the first token exactly
    EXPECT_EQ(pta_position(ctx(), ctx()->lpta), kPtaPlain);
    EXPECT_EQ(ctx()->lpta.unit, begin());
}

TEST_F(PtaPrimitives, AWalkGoesOnAcrossGapsAndEmptyTokens) {
    // begin -10- a -20- b -0- c, c -gap- d, d -30- end.
    const std::vector<std::uint32_t> at = fill(kStreamMs, {10, 20, 0, 30});
    const std::uint32_t d = insert_sync(ctx(), kStreamMs, at[3], view(at[3]).fwd(kStreamMs));
    ASSERT_NE(d, 0u);
    load_move(begin(), 30);
    // Past b: across the empty token and the gap, the last crossed a gap.
    EXPECT_EQ(pta_position(ctx(), ctx()->lpta), kPtaTouching);
    EXPECT_EQ(ctx()->lpta.move, 0);
    EXPECT_EQ(ctx()->lpta.unit, d);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(PtaPrimitives, StoreOfAPendingPointerSplitsTheToken) {
    fill(kStreamMs, {10, 20});
    load_move(begin(), 25);
    std::uint8_t* v = cell(kTypeUnitRef, 0);
    EXPECT_EQ(lpta_storep(ctx(), v), 0);
    EXPECT_TRUE(pta_resolved(ctx()->lpta));
    const std::vector<std::uint32_t> tokens = test::stream_tokens(ctx(), kStreamMs);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(name16(tokens[1]), 15);
    EXPECT_EQ(name16(tokens[2]), 5);
    EXPECT_EQ(pointer_cell_unit(v), token_right(tokens[1]));
    EXPECT_EQ(ctx()->lpta.unit, token_right(tokens[1]));
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(PtaPrimitives, LoadsTouchOnlyTheirPointer) {
    fill(kStreamMs, {10});
    load_move(begin(), 5);
    ctx()->rpta = Pta{0, kStreamPhone, 9, kPtaPending};
    EXPECT_EQ(rpta_loadp(ctx(), cell(kTypeUnitRef, static_cast<std::int32_t>(end()))), 0);
    EXPECT_EQ(ctx()->lpta.move, 5);
    EXPECT_EQ(ctx()->lpta.state, kPtaPending);
    EXPECT_EQ(ctx()->rpta.unit, end());
    EXPECT_EQ(ctx()->rpta.move, 0);
    EXPECT_EQ(ctx()->rpta.state, kPtaResolved);
    EXPECT_EQ(ctx()->rpta.stream, kStreamPhone);  // the stream stays
    // A fixed-point move is truncated; a pointer is no move and aborts.
    EXPECT_EQ(lpta_loadv(ctx(), kStreamMs, cell(kTypeFixed, -25000)), 0);
    EXPECT_EQ(ctx()->lpta.move, -2);
    lpta_loadv(ctx(), kStreamMs, cell(kTypeUnitRef, 0));
    EXPECT_TRUE(aborted());
    clear_abort();
    // lpta_loadi answers the name type + 4 and moves only on integer streams.
    EXPECT_EQ(lpta_loadi(ctx(), kStreamMs, 7), kTypeInt16 + 4);
    EXPECT_EQ(ctx()->lpta.move, 7);
    EXPECT_EQ(lpta_loadi(ctx(), kStreamPhone, 9), kTypeByteEnum + 4);
    EXPECT_EQ(ctx()->lpta.move, 7);
    // A number that is no stream aborts instead of reading past the links.
    EXPECT_FALSE(aborted());
    lpta_loadi(ctx(), 200, 1);
    EXPECT_TRUE(aborted());
    EXPECT_EQ(ctx()->lpta.stream, kStreamPhone);
}

TEST_F(PtaPrimitives, GapMovesAndContexts) {
    // Phone: begin -p- x, x -gap- y -q- end; syllable: begin - s - end with
    // s inside the phone token q, reached through syllable only.
    const std::vector<std::uint32_t> ph = fill(kStreamPhone, {1, 2});
    const std::uint32_t y = insert_sync(ctx(), kStreamPhone, ph[1], view(ph[1]).fwd(kStreamPhone));
    ASSERT_NE(y, 0u);
    std::uint8_t* at_y = cell(kTypeUnitRef, static_cast<std::int32_t>(y));
    lpta_loadp(ctx(), at_y);
    EXPECT_EQ(lpta_movel(ctx(), kStreamPhone), 0);
    EXPECT_EQ(ctx()->lpta.unit, ph[1]);  // across the gap, not the token
    lpta_loadp(ctx(), at_y);
    EXPECT_EQ(lpta_tstmovel(ctx(), kStreamPhone), 0);
    EXPECT_EQ(ctx()->lpta.unit, ph[1]);

    // Already on the stream: nothing changes.
    lpta_loadp(ctx(), at_y);
    EXPECT_EQ(lpta_ctxtl(ctx(), kStreamPhone), 0);
    EXPECT_EQ(ctx()->lpta.unit, y);
    // Not on it: the bounding sync of the token that contains it.
    const std::uint32_t s = insert_sync(ctx(), kStreamSyllable, begin(), end());
    ASSERT_NE(s, 0u);
    ASSERT_EQ(sync_project(ctx(), y, kStreamSyllable), 1);
    std::uint8_t* at_s = cell(kTypeUnitRef, static_cast<std::int32_t>(s));
    lpta_loadp(ctx(), at_s);
    EXPECT_EQ(lpta_ctxtr(ctx(), kStreamPhone), 0);
    EXPECT_EQ(ctx()->lpta.unit, sync_context_search(ctx(), s, kStreamPhone, Side::right));
    EXPECT_NE(ctx()->lpta.unit, s);

    // No unit: the moves abort, the tested forms answer 1.
    lpta_loadp(ctx(), cell(kTypeUnitRef, 0));
    EXPECT_EQ(lpta_tstctxtl(ctx(), kStreamPhone), 1);
    EXPECT_EQ(lpta_tstmover(ctx(), kStreamPhone), 1);
    EXPECT_FALSE(aborted());
    lpta_ctxtl(ctx(), kStreamPhone);
    EXPECT_TRUE(aborted());
    clear_abort();
    lpta_mover(ctx(), kStreamPhone);
    EXPECT_TRUE(aborted());
}

TEST_F(PtaPrimitives, TestedContextRebasesAPositionInsideAToken) {
    fill(kStreamMs, {10, 20});
    load_move(end(), -5);
    EXPECT_EQ(lpta_tstctxtl(ctx(), kStreamMs), 0);
    // 5 before the end: 15 after the left sync of the second token.
    EXPECT_FALSE(pta_resolved(ctx()->lpta));
    EXPECT_EQ(ctx()->lpta.move, 15);
    EXPECT_NE(ctx()->lpta.unit, end());
    load_move(begin(), -1);
    EXPECT_EQ(lpta_tstctxtl(ctx(), kStreamMs), 1);
}

TEST_F(PtaPrimitives, SpanResolveLeavesOutCutTokens) {
    const std::vector<std::uint32_t> at = fill(kStreamMs, {10, 20, 30});
    load_move(begin(), 5);   // inside the first token
    ctx()->rpta = Pta{end(), kStreamMs, -5, kPtaPending};  // inside the last one
    EXPECT_EQ(span_resolve(ctx()), 1);
    EXPECT_EQ(ctx()->lpta.unit, at[1]);
    EXPECT_EQ(ctx()->rpta.unit, at[2]);
    EXPECT_EQ(ctx()->lpta.state, kPtaPending);  // state and move kept
    EXPECT_EQ(ctx()->rpta.move, -5);
    ctx()->rpta = Pta{end(), kStreamMs, 100, kPtaPending};
    EXPECT_EQ(span_resolve(ctx()), 0);
}

}  // namespace
}  // namespace lorvana
