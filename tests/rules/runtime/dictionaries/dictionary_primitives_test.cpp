// The rule-facing lookups on the span lpta..rpta: set membership, action
// labels and moves, the pending alternative of actd_goto.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/region/region.h"
#include "rules/runtime/dictionaries/dictionaries.h"
#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/pointers/pta_primitives.h"

namespace lorvana {
namespace {

// Hand-built dictionary tables are hooked into the rule context, and span() sets the two pointers
// the primitives read their key from. A test calls span() before a lookup, since the lookups take
// no span of their own.
class DictionaryPrimitiveTest : public test::PrimitiveTest {
protected:
    void SetUp() override {
        PrimitiveTest::SetUp();
        // Set 0 {"", "de"}, set 1 {"casa"}, set 2 empty; action 0: "de"
        // {255, 255, 1}, "um" {0, 2, 2}.
        data_ = static_cast<std::uint8_t*>(region_calloc(1, 64));
        // Three sets share these 9 bytes: set 0 takes bytes 0 to 3, set 1 bytes 4 to 8, and set 2
        // starts at byte 9 with length 0. The calloc leaves a 0 at byte 9, which would pass for an
        // empty key if the empty set were searched.
        const std::uint8_t sets[] = {0, 'd', 'e', 0, 'c', 'a', 's', 'a', 0};
        std::memcpy(data_, sets, sizeof sets);
        // Two 16-bit offsets, low byte first, come before the entries: "de" at 0 and "um" at 7,
        // counted from the end of the table.
        const std::uint8_t actions[] = {0, 0, 7, 0, 'd', 'e', 0, 255, 255, 1, 0, 'u', 'm', 0, 0, 2, 2, 0};
        std::memcpy(data_ + 16, actions, sizeof actions);
        set_rows_ = static_cast<std::uint8_t*>(region_calloc(3, kSetDictRowBytes));
        action_rows_ = static_cast<std::uint8_t*>(region_calloc(1, kActionDictRowBytes));
        fill_row(set_rows_, data_, 2, 4);
        fill_row(set_rows_ + kSetDictRowBytes, data_ + 4, 1, 5);
        fill_row(set_rows_ + 2 * kSetDictRowBytes, data_ + 9, 0, 0);
        fill_row(action_rows_, data_ + 16, 2, 6);
        // The context refers to the tables by region value, so they have to be region blocks and
        // must stay allocated until TearDown.
        ctx()->set_dict_rows = region_value(set_rows_);
        ctx()->set_dict_count = 3;
        ctx()->action_dict_rows = region_value(action_rows_);
        ctx()->action_dict_count = 1;
        // Four tokens without gaps: at_[0] is left of d, at_[2] lies between e and u, and at_[4]
        // is right of m.
        at_ = fill(kStreamInp, {'d', 'e', 'u', 'm'});
    }
    void TearDown() override {
        region_free(data_);
        region_free(set_rows_);
        region_free(action_rows_);
        PrimitiveTest::TearDown();
    }
    static void fill_row(std::uint8_t* row, std::uint8_t* data, std::uint32_t keys, std::uint32_t length) {
        const std::uint32_t v = region_value(data);
        std::memcpy(row + kDictRowData, &v, 4);
        row[kDictRowStream] = kStreamInp;
        std::memcpy(row + kDictRowKeyCount, &keys, 4);
        std::memcpy(row + kDictRowKeyLength, &length, 4);
        row[kDictRowWidth] = 1;
    }
    // Both pointers are given as resolved with an offset of 0, so the span runs exactly between
    // the two syncs.
    void span(std::uint32_t from, std::uint32_t to) {
        ctx()->lpta = Pta{from, kStreamInp, 0, kPtaResolved};
        ctx()->rpta = Pta{to, kStreamInp, 0, kPtaResolved};
    }

    std::uint8_t* data_ = nullptr;
    std::uint8_t* set_rows_ = nullptr;
    std::uint8_t* action_rows_ = nullptr;
    std::vector<std::uint32_t> at_;
};

TEST_F(DictionaryPrimitiveTest, SetMembershipOfTheSpan) {
    span(at_[0], at_[2]);  // "de"
    // The primitive answers 0 for a member and 1 for a miss, the reverse of set_search.
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 0), 0);
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 1), 1);
    span(at_[0], at_[1]);  // "d", a prefix of "de"
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 0), 1);
    span(at_[2], at_[2]);  // the empty key: only set 0 holds it
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 0), 0);
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 1), 1);
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 2), 1);  // the empty set
    EXPECT_FALSE(aborted());
}

TEST_F(DictionaryPrimitiveTest, SetLookupsThatCannotBeMade) {
    span(at_[0], at_[2]);
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 3), 1);   // no such set
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, -1), 1);
    EXPECT_EQ(setd_lookup(ctx(), 200, 0), 1);          // no such stream
    // A unit of 0 stands for no sync; the lookup answers a miss and does not abort.
    span(0, at_[2]);
    EXPECT_EQ(setd_lookup(ctx(), kStreamInp, 0), 1);   // no unit
    EXPECT_FALSE(aborted());
    // A span that falls off the structure aborts the rules.
    ctx()->lpta = Pta{begin(), kStreamInp, -5, kPtaPending};
    ctx()->lpta.stream = kStreamMs;
    // The answer is not checked, since what counts is that the pending offset of -5 from the begin
    // sync cannot be resolved.
    setd_lookup(ctx(), kStreamInp, 0);
    EXPECT_TRUE(aborted());
}

TEST_F(DictionaryPrimitiveTest, ActionLabelsAndMoves) {
    std::uint8_t* a = cell(kTypeUnitRef);
    std::uint8_t* b = cell(kTypeUnitRef);
    // Both cells start at the end sync, so that a move of 0, which must write lpta, shows as a
    // change in `a`.
    set_pointer_cell_unit(a, end());
    set_pointer_cell_unit(b, end());
    span(at_[2], at_[4]);  // "um": move A 0, move B 2
    EXPECT_EQ(actd_lookup(ctx(), 0, a, b), 0);
    EXPECT_EQ(state().action_label, 2);
    EXPECT_EQ(pointer_cell_unit(a), at_[2]);  // a move of 0 stays at lpta
    EXPECT_EQ(pointer_cell_unit(b), at_[4]);
    span(at_[0], at_[2]);  // "de": no moves
    set_pointer_cell_unit(a, begin());
    // A null cell is accepted for a move that the caller does not want.
    EXPECT_EQ(actd_lookup(ctx(), 0, a, nullptr), 0);
    EXPECT_EQ(state().action_label, 1);
    EXPECT_EQ(pointer_cell_unit(a), begin());  // 255 leaves it alone
    // actd_goto answers 2 whatever the label is and leaves the label itself in
    // pending_alternative: 1 here, 2 in the next test.
    EXPECT_EQ(actd_goto(ctx()), 2);
    EXPECT_EQ(ctx()->pending_alternative, 1);
}

TEST_F(DictionaryPrimitiveTest, AMissKeepsTheLastLabel) {
    span(at_[2], at_[4]);
    ASSERT_EQ(actd_lookup(ctx(), 0, nullptr, nullptr), 0);
    span(at_[0], at_[4]);  // "deum"
    EXPECT_EQ(actd_lookup(ctx(), 0, nullptr, nullptr), 1);
    EXPECT_EQ(actd_lookup(ctx(), 1, nullptr, nullptr), 1);  // no such dictionary
    EXPECT_EQ(state().action_label, 2);
    // Cleared so that the 2 found afterwards can only come from actd_goto, which uses the label
    // kept from the "um" lookup before the two misses.
    ctx()->pending_alternative = 0;
    EXPECT_EQ(actd_goto(ctx()), 2);
    EXPECT_EQ(ctx()->pending_alternative, 2);
}

}  // namespace
}  // namespace lorvana
