#include "rules/runtime/edits/edit_primitives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/program/stream_schema.h"
#include "rules/runtime/structure/projections.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/edits/span_preparation.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/test_language.h"
#include "rules/runtime/structure/unit_pool.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana {
namespace {

class EditPrimitives : public testing::Test {
protected:
    void SetUp() override {
        sc.create();
        test::install_program_schema();
    }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }
    SyncView view(std::uint32_t x) { return sync_view(x, kStreamCount); }
    void point(Pta& p, std::uint32_t unit, int s, std::int32_t move = 0) {
        p = Pta{unit, static_cast<std::uint8_t>(s), move, move == 0 ? kPtaResolved : kPtaPending};
    }
    std::string names(int s) { return test::token_names(ctx(), s, " "); }
    static int read_name(std::uint32_t inp_token) {
        return *static_cast<std::uint8_t*>(program_streams()[kStreamInp].getters[0](token_data(inp_token)));
    }
    int live_units() {
        int total = 0;
        for (std::uint32_t b = ruvel_of(ctx()).unit_first; b != 0; b = block_at(b)->next) total += block_at(b)->units;
        return total;
    }
    std::vector<std::uint32_t> fill_ms(const std::vector<std::int16_t>& lengths) { return test::fill_ms(ctx(), lengths); }

    test::StructureContext sc;
};

TEST_F(EditPrimitives, InsertingThreeBytesIntoAnEmptySpan) {
    point(ctx()->lpta, begin(), kStreamPhone);
    point(ctx()->rpta, end(), kStreamPhone);
    const std::uint8_t three[] = {3, 4, 5};
    EXPECT_EQ(insert_2pt_s(ctx(), kStreamPhone, 3, three, 0), 0);
    const std::vector<std::uint32_t> syncs = test::stream_syncs(ctx(), kStreamPhone);
    ASSERT_EQ(syncs.size(), 4u);  // two new syncs
    EXPECT_EQ(test::stream_tokens(ctx(), kStreamPhone).size(), 3u);
    EXPECT_EQ(ctx()->lpta.unit, syncs[2]);  // the second new sync
    EXPECT_EQ(ctx()->rpta.unit, end());
    EXPECT_EQ(test::validate_structure(ctx()), "");
    // The names carry their features: phone values have a class.
    const std::uint32_t first = test::stream_tokens(ctx(), kStreamPhone)[0];
    EXPECT_EQ(std::string(value_text(kStreamPhone, first, 0)), program_streams()[kStreamPhone].fields[0].value_names[3]);

    // Replacing the span's content: the old tokens and syncs go back.
    const int before = live_units();
    point(ctx()->lpta, begin(), kStreamPhone);
    const std::uint8_t one[] = {7};
    EXPECT_EQ(insert_2pt_s(ctx(), kStreamPhone, 1, one, 0), 0);
    EXPECT_EQ(test::stream_tokens(ctx(), kStreamPhone).size(), 1u);
    EXPECT_EQ(live_units(), before - 4);  // three tokens and two syncs out, one token in
    EXPECT_EQ(test::validate_structure(ctx()), "");

    // Count 0 empties the span and answers 0.
    EXPECT_EQ(insert_2pt_s(ctx(), kStreamPhone, 0, one, 0), 0);
    EXPECT_TRUE(test::stream_tokens(ctx(), kStreamPhone).empty());
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditPrimitives, BothPointersOnOneSyncPrepareNoSpan) {
    point(ctx()->lpta, end(), kStreamPhone);
    point(ctx()->rpta, end(), kStreamPhone);
    const int units = live_units();
    const std::uint8_t one[] = {7};
    EXPECT_EQ(insert_2pt_s(ctx(), kStreamPhone, 1, one, 0), 1);
    EXPECT_EQ(delete_2pt(ctx(), kStreamPhone, 0), 1);
    EXPECT_EQ(mark_s(ctx(), kStreamPhone, 1, 1, 0), 1);
    EXPECT_EQ(live_units(), units);
    EXPECT_EQ(rule_state_of(ctx()).cmp_result, 0);
    // A pending pointer that resolves onto the other's sync is there too.
    point(ctx()->lpta, begin(), kStreamMs, 0);
    ctx()->lpta.state = kPtaPending;
    EXPECT_EQ(insert_2pt_s(ctx(), kStreamMs, 1, one, 0), 1);
    EXPECT_EQ(live_units(), units);
}

TEST_F(EditPrimitives, PendingMovesSplitTheirToken) {
    const std::vector<std::uint32_t> at = fill_ms({100});
    point(ctx()->lpta, begin(), kStreamMs, 40);
    point(ctx()->rpta, end(), kStreamMs);
    EXPECT_EQ(delete_1pt(ctx(), kStreamPhone), 0);  // realises lpta; the new sync is on Ms only
    EXPECT_EQ(names(kStreamMs), "40 60 ");
    const std::uint32_t cut = test::stream_syncs(ctx(), kStreamMs)[1];
    EXPECT_EQ(ctx()->lpta.unit, cut);
    EXPECT_TRUE(pta_resolved(ctx()->lpta));
    EXPECT_EQ(test::validate_structure(ctx()), "");

    // From the left of a token, mode 207: the piece right of the cut is
    // the span, between the cut and a new sync just after it.
    point(ctx()->lpta, cut, kStreamMs, 25);
    EXPECT_EQ(delete_2pt(ctx(), kStreamMs, kSpanWidenRight), 0);
    EXPECT_EQ(names(kStreamMs), "40 25 35 ");  // an empty span: nothing deleted
    EXPECT_NE(ctx()->lpta.unit, cut);
    EXPECT_EQ(view(ctx()->lpta.unit).fwd(kStreamMs), ctx()->rpta.unit);
    EXPECT_EQ(test::validate_structure(ctx()), "");
    (void)at;
}

TEST_F(EditPrimitives, SingleModesOpenASyncBeforeOrAfter) {
    const std::vector<std::uint32_t> at = fill_ms({10, 20});
    point(ctx()->lpta, at[1], kStreamMs);
    ASSERT_EQ(prepare_span(ctx(), kStreamMs, kSpanWidenLeft), 0);
    EXPECT_EQ(ctx()->rpta.unit, at[1]);
    EXPECT_EQ(view(at[1]).back(kStreamMs), ctx()->lpta.unit);  // new sync right before
    point(ctx()->lpta, at[1], kStreamMs);
    ASSERT_EQ(prepare_span(ctx(), kStreamMs, kSpanWidenRight), 0);
    EXPECT_EQ(ctx()->lpta.unit, at[1]);
    EXPECT_EQ(view(at[1]).fwd(kStreamMs), ctx()->rpta.unit);   // new sync right after
    EXPECT_EQ(test::validate_structure(ctx()), "");
    point(ctx()->lpta, begin(), kStreamMs);
    EXPECT_EQ(prepare_span(ctx(), kStreamMs, kSpanWidenLeft), 1);  // nothing before the begin sync
    point(ctx()->lpta, end(), kStreamMs);
    EXPECT_EQ(prepare_span(ctx(), kStreamMs, 3), 1);               // nothing after the end sync
    point(ctx()->lpta, end(), kStreamMs);
    ASSERT_EQ(prepare_span(ctx(), kStreamMs, kSpanWidenBoth), 0);  // 205 at the end: before it
    EXPECT_EQ(ctx()->rpta.unit, end());
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditPrimitives, InsertingBesideAPointer) {
    point(ctx()->lpta, begin(), kStreamPhone);
    point(ctx()->rpta, end(), kStreamPhone);
    const std::uint8_t two[] = {0xC7, 3, 4};
    EXPECT_EQ(insert_l(ctx(), kStreamPhone, 3, two, 0), 1);
    EXPECT_EQ(test::stream_tokens(ctx(), kStreamPhone).size(), 2u);
    EXPECT_EQ(ctx()->rpta.unit, end());
    const std::uint8_t one[] = {0xC7, 9};
    point(ctx()->lpta, begin(), kStreamPhone);
    EXPECT_EQ(insert_r(ctx(), kStreamPhone, 2, one, 0), 1);
    EXPECT_EQ(test::stream_tokens(ctx(), kStreamPhone).size(), 3u);
    EXPECT_EQ(view(begin()).fwd(kStreamPhone), test::stream_tokens(ctx(), kStreamPhone)[0]);
    EXPECT_EQ(*static_cast<std::uint8_t*>(program_streams()[kStreamPhone].getters[0](
                  token_data(test::stream_tokens(ctx(), kStreamPhone)[0]))),
              9);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditPrimitives, MarkingSetsOnlyFieldsOfItsType) {
    ASSERT_EQ(prepare_span(ctx(), kStreamInp, 0), 1);  // both pointers null: nothing
    point(ctx()->lpta, begin(), kStreamInp);
    point(ctx()->rpta, end(), kStreamInp);
    const std::uint8_t letters[] = {1, 2};
    ASSERT_EQ(insert_2pt_s(ctx(), kStreamInp, 2, letters, 0), 0);
    point(ctx()->lpta, begin(), kStreamInp);
    const std::vector<std::uint32_t> tokens = test::stream_tokens(ctx(), kStreamInp);
    const std::string type_before = value_text(kStreamInp, tokens[0], 3);
    EXPECT_EQ(mark_s(ctx(), kStreamInp, 0, 40, 0), 0);  // name changes, its features do not
    EXPECT_EQ(mark_s(ctx(), kStreamInp, 1, 2, 0), 0);   // letcase upper
    for (std::uint32_t t : tokens) {
        EXPECT_EQ(read_name(t), 40);
        EXPECT_STREQ(value_text(kStreamInp, t, 1), "upper");
    }
    EXPECT_EQ(value_text(kStreamInp, tokens[0], 3), type_before);

    point(ctx()->lpta, begin(), kStreamPhone);
    point(ctx()->rpta, end(), kStreamPhone);
    ASSERT_EQ(insert_2pt_s(ctx(), kStreamPhone, 2, letters, 0), 0);
    point(ctx()->lpta, begin(), kStreamPhone);
    std::vector<std::string> classes;
    for (std::uint32_t t : test::stream_tokens(ctx(), kStreamPhone)) classes.push_back(value_text(kStreamPhone, t, 1));
    EXPECT_EQ(mark_s(ctx(), kStreamPhone, 11, 9, 0), 0);  // duration is -4: untouched
    EXPECT_EQ(mark_i(ctx(), kStreamPhone, 1, 9, 0), 0);   // class is -1: untouched
    EXPECT_EQ(mark_i(ctx(), kStreamPhone, 11, 0x10037, 0), 0);
    std::size_t i = 0;
    for (std::uint32_t t : test::stream_tokens(ctx(), kStreamPhone)) {
        EXPECT_STREQ(value_text(kStreamPhone, t, 11), "55");
        EXPECT_EQ(value_text(kStreamPhone, t, 1), classes.at(i++));
    }
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(EditPrimitives, ProjectionsJoinASyncBesideAMember) {
    const std::vector<std::uint32_t> at = fill_ms({10, 20});
    point(ctx()->lpta, begin(), kStreamPhone);
    point(ctx()->rpta, end(), kStreamPhone);
    const std::uint8_t one[] = {5};
    ASSERT_EQ(insert_2pt_s(ctx(), kStreamPhone, 1, one, 0), 0);
    const std::uint32_t phone = test::stream_tokens(ctx(), kStreamPhone)[0];

    // proj_r: the Ms sync at rpta just after the phone begin sync at lpta;
    // it becomes the left sync of the phone token.
    point(ctx()->lpta, begin(), kStreamPhone);
    point(ctx()->rpta, at[1], kStreamMs);
    EXPECT_EQ(proj_r(ctx(), kStreamPhone), 0);
    EXPECT_TRUE(view(at[1]).on(kStreamPhone));
    EXPECT_EQ(token_left(phone), at[1]);
    EXPECT_EQ(view(begin()).fwd(kStreamPhone), at[1]);
    EXPECT_FALSE(view(at[1]).single());
    EXPECT_EQ(test::validate_structure(ctx()), "");
    // Projecting onto a stream the sync is on changes nothing.
    const std::vector<std::uint32_t> phone_syncs = test::stream_syncs(ctx(), kStreamPhone);
    EXPECT_EQ(proj_r(ctx(), kStreamPhone), 0);
    EXPECT_EQ(proj_l(ctx(), kStreamPhone), 0);
    EXPECT_EQ(proj_def(ctx(), kStreamMs), 0);  // lpta's begin sync is on every stream
    EXPECT_EQ(test::stream_syncs(ctx(), kStreamPhone), phone_syncs);

    // proj_l: a new Ms sync just before the phone end sync: the right sync
    // of the phone token.
    const std::uint32_t x = insert_sync(ctx(), kStreamMs, test::stream_tokens(ctx(), kStreamMs)[1], end());
    ASSERT_NE(x, 0u);
    point(ctx()->lpta, end(), kStreamPhone);
    point(ctx()->rpta, x, kStreamMs);
    EXPECT_EQ(proj_l(ctx(), kStreamPhone), 0);
    EXPECT_EQ(token_right(phone), x);
    EXPECT_EQ(view(end()).back(kStreamPhone), x);
    EXPECT_EQ(test::validate_structure(ctx()), "");

    // proj_def_mult from a pointer cell onto two streams.
    const std::uint32_t y = insert_sync(ctx(), kStreamMs, at[1], view(at[1]).fwd(kStreamMs));
    std::uint32_t cell[2] = {0xffffu - 5u, y};  // {type -6, unit}
    const std::uint8_t streams[] = {kStreamWord, kStreamSyllable};
    EXPECT_EQ(proj_def_mult(ctx(), 2, streams, cell), 0);
    EXPECT_TRUE(view(y).on(kStreamWord));
    EXPECT_TRUE(view(y).on(kStreamSyllable));
    EXPECT_EQ(ctx()->lpta.unit, y);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

}  // namespace
}  // namespace lorvana
