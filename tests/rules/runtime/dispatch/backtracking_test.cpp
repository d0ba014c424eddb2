// The backtracking stack inside one entered procedure: tests and their
// commits, alternatives with begins and nested begins, scan alternatives
// with the scan step and its fence test, undo of saved variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/backtracking/bssave_var.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/scan_step.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {
namespace {

// A context with one procedure entered (its frame from the frame stack),
// and a 32-bit variable cell in the region.
class Backtracking : public testing::Test {
protected:
    void SetUp() override {
        sc.create();
        rule_state_of(ctx()).proc_entry = ruvel_of(ctx()).bs_top;
        frame_ = static_cast<ProcedureFrame*>(frame_alloc(sizeof(ProcedureFrame)));
        ASSERT_NE(frame_, nullptr);
        std::memset(frame_, 0, sizeof(ProcedureFrame));
        ASSERT_EQ(ventproc(ctx(), frame_, frame_->fence_map, frame_->fence_list, frame_->pass_flags,
                           frame_->landing_slot),
                  0);
        entry_ = rule_state_of(ctx()).proc_entry;
        cell_ = static_cast<std::uint8_t*>(region_calloc(1, 8));
        const std::int16_t type = kTypeInt32;
        std::memcpy(cell_, &type, 2);
        set_variable(5);
    }
    void TearDown() override {
        vretproc(ctx(), 0);
        frame_release(frame_);
        region_free(cell_);
        sc.destroy();
    }

    RuleContext* ctx() { return sc.ctx; }
    RuleState& state() { return rule_state_of(sc.ctx); }
    std::uint32_t top() { return ruvel_of(sc.ctx).bs_top; }
    std::int32_t variable() {
        std::int32_t v;
        std::memcpy(&v, cell_ + 4, 4);
        return v;
    }
    void set_variable(std::int32_t v) { std::memcpy(cell_ + 4, &v, 4); }
    // An assignment as the primitives make it: saved first while undo
    // saving is on.
    void assign(std::int32_t v) {
        if (state().undo_saving != 0) bssave_var(ctx(), resolve_ref(cell_));
        set_variable(v);
    }
    std::int32_t backtrack(std::int32_t depth = 0) { return backtrack_function(ctx(), &depth); }

    test::StructureContext sc;
    ProcedureFrame* frame_ = nullptr;
    std::uint32_t entry_ = 0;
    std::uint8_t* cell_ = nullptr;
};

TEST_F(Backtracking, ATestWithNoAlternativeFailsBackToItsLabelWithTheVariableUndone) {
    starttest(ctx(), 40);
    EXPECT_EQ(state().undo_saving, 1);
    EXPECT_EQ(state().test_label, 40);
    assign(9);
    assign(11);
    EXPECT_EQ(backtrack(), 40);
    EXPECT_EQ(variable(), 5);
    EXPECT_EQ(top(), entry_);
    // Nothing of the procedure is left: -1 every time, the entry stays.
    EXPECT_EQ(backtrack(), -1);
    EXPECT_EQ(backtrack(), -1);
    EXPECT_EQ(top(), entry_);
    EXPECT_EQ(bs_kind(top()), kBsProcedureFrame);
}

TEST_F(Backtracking, APendingAlternativeComesFirstAndOnce) {
    bspush_ca(ctx(), 5);
    bspush_boa(ctx());
    bspush_ca(ctx(), 6);
    const std::uint32_t before = top();
    ctx()->pending_alternative = 77;
    std::int32_t depth = 1;
    EXPECT_EQ(backtrack_function(ctx(), &depth), 77);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(top(), before);
    EXPECT_EQ(ctx()->pending_alternative, 0);
    EXPECT_EQ(backtrack_function(ctx(), &depth), 5);  // depth 1 skips 6 and the begin
    EXPECT_EQ(depth, 0);
}

struct DepthCase {
    const char* name;
    bool nested;   // a nested begin above the inner alternative
    std::int32_t expected;
};

TEST_F(Backtracking, UnwindingWithDepthSkipsWholeBegins) {
    const DepthCase kCases[] = {{"plain", false, 20}, {"nested", true, 10}};
    for (const DepthCase& c : kCases) {
        SCOPED_TRACE(c.name);
        bsclear(ctx());
        bspush_ca(ctx(), 10);
        bspush_boa(ctx());
        bspush_ca(ctx(), 20);
        bspush_boa(ctx());
        bspush_ca(ctx(), 11);
        if (c.nested) bspush_nboa(ctx());
        bspush_ca(ctx(), 12);
        EXPECT_EQ(backtrack(1), c.expected);
    }
    // bspush_ca_boa pushes the begin below its alternative.
    bsclear(ctx());
    bspush_ca(ctx(), 30);
    bspush_ca_boa(ctx(), 31);
    bspush_ca(ctx(), 32);
    EXPECT_EQ(backtrack(1), 30);
}

TEST_F(Backtracking, CommitsDropEverythingWithoutUndoingIt) {
    starttest(ctx(), 1);
    assign(9);
    bspush_ca(ctx(), 2);
    bsclear(ctx());
    EXPECT_EQ(top(), entry_);
    EXPECT_EQ(variable(), 9);
    EXPECT_EQ(backtrack(), -1);

    starttest(ctx(), 3);
    assign(12);
    bspush_ca_scan(ctx(), 4);
    starttest(ctx(), 5);  // commits the first test
    EXPECT_EQ(backtrack(), 5);
    EXPECT_EQ(variable(), 12);
    EXPECT_EQ(top(), entry_);
}

TEST_F(Backtracking, ChoiceFramesBoundTheCommit) {
    bspush_ca(ctx(), 1);
    bspush_cf(ctx());
    const std::uint32_t frame_entry = top();
    EXPECT_EQ(bs_cf_mark(ctx()), frame_entry);
    bspush_ca(ctx(), 2);
    bsclear(ctx());  // back to the choice frame, not to the procedure
    EXPECT_EQ(top(), frame_entry);
    EXPECT_EQ(backtrack(), 1);  // unwinding over the frame restores the mark
    EXPECT_EQ(bs_kind(bs_cf_mark(ctx())), kBsBase);
}

TEST_F(Backtracking, SavedScanPositionsComeBackWithTheirAlternative) {
    const std::uint32_t b = ruvel_of(ctx()).begin_sync;
    state().scan_unit = b;
    state().scan_stream = kStreamPhone;
    state().scan_right = 1;
    state().scan_origin = 1;
    bspush_ca_scan_boa(ctx(), 8);
    state().scan_unit = ruvel_of(ctx()).end_sync;
    state().scan_stream = kStreamWord;
    state().scan_origin = 0;
    EXPECT_EQ(backtrack(), 8);
    EXPECT_EQ(state().scan_unit, b);
    EXPECT_EQ(state().scan_stream, kStreamPhone);
    EXPECT_EQ(state().scan_origin, 1);
    EXPECT_EQ(bs_kind(top()), kBsBeginAlternatives);
    EXPECT_EQ(bs_kind(bspop(ctx())), kBsBeginAlternatives);
    EXPECT_EQ(top(), entry_);
}

TEST_F(Backtracking, ATokenVariableSavesItsUnit) {
    EXPECT_EQ(saved_length(kTypeUnitRef), 4u);
    EXPECT_EQ(saved_length(kTypeInt16), 2u);
    EXPECT_EQ(saved_length(kTypeByteEnum), 1u);
    EXPECT_EQ(saved_length(kStreamPhone), 14u);  // the stream's unit size
    auto* token = static_cast<std::uint8_t*>(region_calloc(1, 4 + 14));
    const std::int16_t header[2] = {kStreamPhone, -1};
    std::memcpy(token, header, 4);
    token[4 + 7] = 33;
    const std::int32_t free = ruvel_of(ctx()).bs_free;
    bssave_var(ctx(), resolve_ref(token));
    EXPECT_EQ(ruvel_of(ctx()).bs_free, free - 26);  // 12 + 14
    token[4 + 7] = 44;
    EXPECT_EQ(backtrack(), -1);
    EXPECT_EQ(token[4 + 7], 33);
    region_free(token);
}

// Each entry's bytes, pushed over stale bytes, are those of a cleared
// entry with its fields written: at the layout's sizes, which are written
// whole, and at a size a context may set instead.
TEST_F(Backtracking, EntriesLeaveNoStaleBytes) {
    using Bytes = std::vector<std::uint8_t>;
    const auto le32 = [](std::uint32_t v) {
        return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    const auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Pushes over 0xAA bytes; the bytes from the new top to the old one.
    const auto pushed = [&](auto push) {
        const std::uint32_t before = top();
        std::memset(region_address(before - 64), 0xAA, 64);
        push();
        const auto* at = static_cast<const std::uint8_t*>(region_address(top()));
        return Bytes(at, at + (before - top()));
    };
    state().scan_unit = 0x12345;
    state().scan_stream = 3;
    state().scan_right = 1;
    state().scan_origin = 2;
    const Bytes scan = cat({{kBsSavedScan, 0, 0, 0}, le32(0x12345), {3, 1, 2, 0}});

    EXPECT_EQ(pushed([&] { bspush_ca(ctx(), 7); }), cat({{kBsChoiceAlternative, 0, 0, 0}, le32(7)}));
    EXPECT_EQ(pushed([&] { bspush_ca_scan(ctx(), 9); }),
              cat({scan, {kBsChoiceAlternative, 0, 0, 0}, le32(9)}));

    // A 16-bit variable and a byte, whose saved copy is padded to even.
    std::uint8_t value[2] = {0x34, 0x12};
    const std::uint32_t address = region_value(cell_) + 4;
    std::memcpy(cell_ + 4, value, 2);
    const auto save = [&](std::int16_t type) {
        return pushed([&] { bssave_var(ctx(), TypedValue{cell_ + 4, type, 0}); });
    };
    EXPECT_EQ(save(kTypeInt16), cat({{kBsSavedVariable, 0, 0xFC, 0xFF}, le32(address), le32(2), {0x34, 0x12}}));
    EXPECT_EQ(save(kTypeByteEnum), cat({{kBsSavedVariable, 0, 0xFF, 0xFF}, le32(address), le32(1), {0x34, 0}}));
    EXPECT_EQ(save(kTypeFixed), cat({{kBsSavedVariable, 0, 0xFB, 0xFF}, le32(address), le32(4), Bytes(cell_ + 4, cell_ + 8)}));

    // Sizes other than the layout's: the rest of the entry is cleared.
    RuvelHeader& h = ruvel_of(ctx());
    h.entry_sizes[kBsSizeAlternative] = 10;
    h.entry_sizes[kBsSizeSavedScan] = 14;
    EXPECT_EQ(pushed([&] { bspush_ca_scan(ctx(), 5); }),
              cat({scan, {0, 0}, {kBsChoiceAlternative, 0, 0, 0}, le32(5), {0, 0}}));
    h.entry_sizes[kBsSizeAlternative] = 8;
    h.entry_sizes[kBsSizeSavedScan] = 12;
}

// The scan stands at a sync of phone with a gap or a token ahead; a scan
// alternative above a choice alternative resumes only when its gap step is
// possible.
class ScanAlternatives : public Backtracking {
protected:
    void SetUp() override {
        Backtracking::SetUp();
        b_ = ruvel_of(ctx()).begin_sync;
        s1_ = insert_sync(ctx(), kStreamPhone, b_, ruvel_of(ctx()).end_sync);
        ASSERT_NE(s1_, 0u);
        std::uint8_t name = 3;
        ASSERT_EQ(create_token(ctx(), kStreamPhone, s1_, ruvel_of(ctx()).end_sync,
                               TypedValue{&name, kTypeByteEnum, 1}),
                  1);
        state().scan_stream = kStreamPhone;
        state().scan_right = 1;
    }
    // From `from`: the answer of unwinding a scan alternative (label 9)
    // above a choice alternative (label 3).
    std::int32_t try_from(std::uint32_t from, std::uint8_t origin) {
        bsclear(ctx());
        bspush_ca(ctx(), 3);
        state().scan_unit = from;
        state().scan_origin = origin;
        bspush_scan_alt(ctx(), 9);
        state().scan_unit = 0;
        return backtrack();
    }
    void fence_phone() {
        frame_->fence_list[0] = kStreamPhone;
        frame_->fence_map[kStreamPhone] = 0;
        state().fence_count = 1;
    }

    std::uint32_t b_ = 0;
    std::uint32_t s1_ = 0;
};

TEST_F(ScanAlternatives, AGapStepResumesAtTheLabel) {
    EXPECT_EQ(try_from(b_, 0), 9);
    EXPECT_EQ(state().scan_unit, s1_);
    EXPECT_EQ(state().scan_origin, 0);
}

TEST_F(ScanAlternatives, ATokenAheadDropsTheAlternative) {
    EXPECT_EQ(try_from(s1_, 0), 3);
    EXPECT_EQ(state().scan_unit, s1_);  // restored, not moved
}

TEST_F(ScanAlternatives, AFenceDropsTheAlternativeExceptAtTheScansStart) {
    fence_phone();
    EXPECT_EQ(try_from(b_, 0), 3);  // the begin sync lies on the fenced stream
    EXPECT_EQ(try_from(b_, 1), 9);  // the starting sync is not fenced
}

TEST_F(ScanAlternatives, AFenceBitNeedsAPassFlag) {
    // A fence bit of word (fenced) on a sync that is not on word.
    frame_->fence_list[0] = kStreamWord;
    frame_->fence_map[kStreamWord] = 0;
    state().fence_count = 1;
    sync_view(s1_, kStreamCount).fwd_word(kStreamWord) |= kFenceBit;
    state().scan_unit = s1_;
    state().scan_origin = 0;
    state().scan_stream = kStreamPhone;
    // A token is ahead of s1, so cross it.
    EXPECT_EQ(scan_step(ctx(), true, true), 0);
    frame_->pass_flags[0] = 1;
    EXPECT_EQ(scan_step(ctx(), true, true), 1);
    EXPECT_EQ(state().scan_unit, ruvel_of(ctx()).end_sync);
    EXPECT_EQ(frame_->pass_flags[0], 0);  // used once
    sync_view(s1_, kStreamCount).fwd_word(kStreamWord) &= ~kFenceBit;
}

TEST_F(ScanAlternatives, ScanStepCrossesATokenOnlyWhenAsked) {
    state().scan_unit = s1_;
    state().scan_origin = 1;
    EXPECT_EQ(scan_step(ctx(), false, true), 0);
    EXPECT_EQ(state().scan_unit, s1_);
    EXPECT_EQ(state().scan_origin, 1);
    EXPECT_EQ(scan_step(ctx(), true, false), 1);
    EXPECT_EQ(state().scan_unit, ruvel_of(ctx()).end_sync);
    EXPECT_EQ(state().scan_origin, 0);
    EXPECT_EQ(scan_step(ctx(), true, false), 0);  // nothing after the end
    state().scan_right = 0;
    EXPECT_EQ(scan_step(ctx(), true, false), 1);  // leftward across the token
    EXPECT_EQ(state().scan_unit, s1_);
}

}  // namespace
}  // namespace lorvana
