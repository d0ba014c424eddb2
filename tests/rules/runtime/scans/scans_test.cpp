// Scans, fences and loops over the tokens of a stream.
#include <gtest/gtest.h>

#include <cstring>

#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/structure/fence_test.h"
#include "rules/runtime/scans/fences.h"
#include "rules/runtime/scans/loop_primitives.h"
#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/scans/scan_primitives.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_neighbours.h"

namespace lorvana {
namespace {

// Phone: begin -p1- x1 -p2- x2 -p3- end, names 11, 12, 13.
class Scans : public test::PrimitiveTest {
protected:
    void SetUp() override {
        PrimitiveTest::SetUp();
        at = fill(kStreamPhone, {11, 12, 13});
    }
    void lpta_at(std::uint32_t unit) { ctx()->lpta = Pta{unit, kStreamPhone, 0, kPtaResolved}; }
    std::uint32_t scan() { return state().scan_unit; }
    std::uint8_t* pointer(std::uint32_t unit) { return cell(kTypeUnitRef, static_cast<std::int32_t>(unit)); }

    std::vector<std::uint32_t> at;
};

TEST_F(Scans, SetUpNeedsASyncOfTheStream) {
    const std::uint32_t w = insert_sync(ctx(), kStreamWord, begin(), end());
    ASSERT_NE(w, 0u);
    lpta_at(at[1]);
    ASSERT_EQ(setscan_r(ctx(), kStreamPhone), 0);
    EXPECT_EQ(scan(), at[1]);
    EXPECT_EQ(state().scan_right, 1);
    EXPECT_EQ(state().scan_origin, 1);
    lpta_at(w);
    EXPECT_EQ(setscan_l(ctx(), kStreamPhone), 1);  // not on phone: the scan stays
    EXPECT_EQ(scan(), at[1]);
    EXPECT_EQ(state().scan_right, 1);
    lpta_at(0);
    EXPECT_EQ(setscan_r(ctx(), kStreamPhone), 1);
}

TEST_F(Scans, StepsAcrossGapsAndTokens) {
    const std::uint32_t g = insert_sync(ctx(), kStreamPhone, at[1], view(at[1]).fwd(kStreamPhone));
    ASSERT_NE(g, 0u);  // x1 -gap- g -p2- x2
    lpta_at(at[1]);
    setscan_r(ctx(), kStreamPhone);
    EXPECT_EQ(advanc(ctx()), 0);  // across the gap
    EXPECT_EQ(scan(), g);
    EXPECT_EQ(advanc(ctx()), 1);  // a token ahead: no move
    EXPECT_EQ(scan(), g);
    lpta_at(at[1]);
    setscan_r(ctx(), kStreamPhone);
    EXPECT_EQ(advance_tok(ctx()), 0);  // the gap and p2
    EXPECT_EQ(scan(), at[2]);
    EXPECT_EQ(advance_tok(ctx()), 0);
    EXPECT_EQ(scan(), end());
    EXPECT_EQ(advance_tok(ctx()), 1);  // at the end
    lpta_at(at[2]);
    setscan_l(ctx(), kStreamPhone);
    EXPECT_EQ(testFldeq(ctx(), kStreamPhone, 0, 12), 0);  // p2 lies to the left, across the gap
    EXPECT_EQ(testFldeq(ctx(), kStreamPhone, 0, 13), 1);
    EXPECT_EQ(scan(), at[2]);
}

TEST_F(Scans, StringsOfNames) {
    lpta_at(begin());
    setscan_r(ctx(), kStreamPhone);
    const std::uint8_t none[1] = {0};
    EXPECT_EQ(test_string_s(ctx(), kStreamPhone, 0, none), 0);
    EXPECT_EQ(scan(), begin());
    const std::uint8_t all[3] = {11, 12, 13};
    EXPECT_EQ(test_string_s(ctx(), kStreamPhone, 3, all), 0);  // the last step past p3 reaches the end sync
    EXPECT_EQ(scan(), end());
    lpta_at(begin());
    setscan_r(ctx(), kStreamPhone);
    const std::uint8_t wrong[2] = {11, 99};
    EXPECT_EQ(test_string_s(ctx(), kStreamPhone, 2, wrong), 1);
    EXPECT_EQ(scan(), at[1]);  // left where it failed
    // 16-bit elements on Ms: a 15-bit magnitude high byte first, sign on top.
    fill(kStreamMs, {300, -2});
    ctx()->lpta = Pta{begin(), kStreamMs, 0, kPtaResolved};
    setscan_r(ctx(), kStreamMs);
    const std::uint8_t ms[4] = {0x01, 0x2c, 0x80, 0x02};
    EXPECT_EQ(test_string_i(ctx(), kStreamMs, 2, ms), 0);
}

TEST_F(Scans, AFenceStopsTheScanAtAStreamBoundary) {
    ASSERT_EQ(sync_project(ctx(), at[1], kStreamWord), 1);  // x1 lies on word
    const std::uint8_t word[1] = {kStreamWord};
    fence(ctx(), 1, word);
    lpta_at(begin());
    setscan_r(ctx(), kStreamPhone);
    EXPECT_EQ(advance_tok(ctx()), 0);  // the starting sync is free while scan_origin is set
    EXPECT_EQ(scan(), at[1]);
    EXPECT_EQ(advance_tok(ctx()), 1);  // x1 lies on the fenced stream
    EXPECT_EQ(scan(), at[1]);
    lpta_at(begin());
    setscan_nof_r(ctx(), kStreamPhone);
    EXPECT_EQ(advance_tok(ctx()), 1);  // the nof form fences the start too
    EXPECT_EQ(scan(), begin());
    // An empty fence list: every scan is unfenced.
    fence(ctx(), 0, word);
    lpta_at(at[1]);
    setscan_nof_r(ctx(), kStreamPhone);
    EXPECT_EQ(advance_tok(ctx()), 0);
    // A list entry that is no stream is left out.
    const std::uint8_t bad[2] = {200, kStreamWord};
    fence(ctx(), 2, bad);
    EXPECT_EQ(state().fence_count, 1);
    EXPECT_EQ(fence_list_of(ctx())[0], kStreamWord);
}

TEST_F(Scans, AFenceBitIsPassedOnceWithThePassFlag) {
    const std::uint8_t word[1] = {kStreamWord};
    fence(ctx(), 1, word);
    lpta_at(at[1]);
    addfence(ctx(), kStreamWord);  // x1 is not on word but carries its fence bit
    EXPECT_EQ(fence_bit(ctx(), kStreamWord, at[1]), 1);
    lpta_at(begin());
    setscan_r(ctx(), kStreamPhone);
    EXPECT_EQ(advance_tok(ctx()), 0);
    EXPECT_EQ(advance_tok(ctx()), 1);  // blocked at x1
    set_stream_pass_flag(ctx(), kStreamWord);
    EXPECT_EQ(advance_tok(ctx()), 0);  // passed once
    EXPECT_EQ(scan(), at[2]);
    EXPECT_EQ(pass_flags_of(ctx())[0], 0);
    // Back at x1 with the flag used up: blocked again.
    state().scan_unit = at[1];
    EXPECT_EQ(advance_tok(ctx()), 1);
    lpta_at(at[1]);
    remfence(ctx(), kStreamWord);
    EXPECT_EQ(advance_tok(ctx()), 0);
}

TEST_F(Scans, SynchAndSavedScanPointers) {
    ASSERT_EQ(sync_project(ctx(), at[1], kStreamWord), 1);
    const std::uint8_t word[1] = {kStreamWord};
    lpta_at(at[1]);
    setscan_r(ctx(), kStreamPhone);
    const std::uint32_t top = ruvel_of(ctx()).bs_top;
    EXPECT_EQ(test_synch(ctx(), 40, 1, word), 0);  // already there: no move
    EXPECT_EQ(scan(), at[1]);
    EXPECT_NE(ruvel_of(ctx()).bs_top, top);  // a scan alternative was pushed
    lpta_at(at[2]);
    setscan_r(ctx(), kStreamPhone);
    EXPECT_EQ(test_synch(ctx(), 41, 1, word), 1);  // a token lies ahead
    std::uint8_t* v = pointer(0);
    EXPECT_EQ(savescptr(ctx(), 42, v), 0);
    EXPECT_EQ(pointer_cell_unit(v), at[2]);
}

TEST_F(Scans, TestPtrAndTheGapToAPointer) {
    const std::uint32_t g = insert_sync(ctx(), kStreamPhone, begin(), view(begin()).fwd(kStreamPhone));
    ASSERT_NE(g, 0u);  // begin -gap- g -p1- x1
    lpta_at(begin());
    setscan_r(ctx(), kStreamPhone);
    lpta_at(g);
    EXPECT_EQ(test_ptr(ctx()), 0);
    EXPECT_EQ(scan(), g);
    lpta_at(at[1]);
    EXPECT_EQ(test_ptr(ctx()), 1);  // a token lies between
    lpta_at(0);
    EXPECT_EQ(test_ptr(ctx()), 1);

    std::uint8_t* v = pointer(begin());
    EXPECT_EQ(scan_gap_to_pointer(ctx(), v), 0);  // the scan ran away across a gap: v follows
    EXPECT_EQ(pointer_cell_unit(v), g);
    std::uint8_t* w = pointer(at[2]);
    EXPECT_EQ(scan_gap_to_pointer(ctx(), w), 1);
    EXPECT_EQ(pointer_cell_unit(w), at[2]);
}

TEST_F(Scans, ALoopStepHandsOverTheBodyLabel) {
    std::uint8_t* v = pointer(begin());
    EXPECT_EQ(forall_adv_over_r(ctx(), 50, 51, 52, kStreamPhone, v), 2);
    EXPECT_EQ(ctx()->pending_alternative, 52);
    EXPECT_EQ(pointer_cell_unit(v), at[1]);
    EXPECT_EQ(state().undo_saving, 1);
    EXPECT_EQ(state().test_label, 50);
    EXPECT_EQ(state().loop_bound, 51);
    std::int32_t depth = 0;
    EXPECT_EQ(backtrack_function(ctx(), &depth), 52);  // at once, no unwinding
    EXPECT_EQ(ctx()->pending_alternative, 0);

    // On the last token the upto form ends the loop and leaves v alone.
    std::uint8_t* last = pointer(at[2]);
    EXPECT_EQ(forall_adv_upto_r(ctx(), 50, 51, 52, kStreamPhone, last), 0);
    EXPECT_EQ(pointer_cell_unit(last), at[2]);
    EXPECT_EQ(ctx()->pending_alternative, 0);
    // A variable off the stream cannot start.
    EXPECT_EQ(forall_adv_over_r(ctx(), 50, 51, 52, kStreamPhone, pointer(0)), 1);
}

TEST_F(Scans, BoundedLoopsStopAtTheEndVariable) {
    std::uint8_t* v = pointer(begin());
    std::uint8_t* e = pointer(at[2]);
    EXPECT_EQ(forto_adv_r(ctx(), 60, 61, 62, kStreamPhone, v, e), 2);
    EXPECT_EQ(pointer_cell_unit(v), at[1]);
    EXPECT_EQ(forto_adv_r(ctx(), 60, 61, 62, kStreamPhone, v, e), 0);  // arrives at e
    EXPECT_EQ(pointer_cell_unit(v), at[1]);

    std::uint8_t* u = pointer(begin());
    std::uint8_t* to_end = pointer(end());
    EXPECT_EQ(forto_adv_upto_r(ctx(), 60, 61, 62, kStreamPhone, u, to_end), 2);
    EXPECT_EQ(pointer_cell_unit(u), at[1]);
    std::uint8_t* back = pointer(end());
    std::uint8_t* to_begin = pointer(begin());
    EXPECT_EQ(forto_adv_upto_l(ctx(), 60, 61, 62, kStreamPhone, back, to_begin), 2);
    EXPECT_EQ(pointer_cell_unit(back), at[2]);
    EXPECT_EQ(state().scan_right, 0);
}

TEST_F(Scans, ContinuingALoopFromASavedVariable) {
    std::uint8_t* d = pointer(begin());
    std::uint8_t* s = pointer(at[2]);
    state().undo_saving = 0;
    EXPECT_EQ(forall_cont_from(ctx(), 70, 71, 0, d, s), 2);
    EXPECT_EQ(pointer_cell_unit(d), at[2]);
    EXPECT_EQ(state().test_label, 70);
    EXPECT_EQ(state().loop_bound, 71);
    EXPECT_EQ(startloop(ctx(), 72), 0);
    EXPECT_EQ(state().test_label, 72);
    EXPECT_EQ(state().undo_saving, 0);
}

}  // namespace
}  // namespace lorvana
