// Random edits through the primitives that rule bodies call, with the
// pointers loaded from registered pointer variables; the structure is
// validated after every edit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/edits/encoded_values.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/pointers/pointer_registry.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/edits/span_preparation.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/test_language.h"
#include "rules/runtime/edits/variable_edit_primitives.h"

namespace lorvana {
namespace {

// Runs one long chain of random edits on a single structure, so that an edit meets whatever the
// earlier ones left behind. one_edit picks a stream and two of its syncs, passes them through the
// two cells into lpta and rpta, and calls one primitive; the test body then checks the structure
// and the cells. The parameter selects the value of sync_order_kept. SetUp must register the cells
// before the first edit, because the test asserts that the registry still holds them.
class RandomPrimitiveEdits : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        sc.create();
        test::install_program_schema();
        rule_state_of(sc.ctx).sync_order_kept = GetParam() ? 1 : 0;
        ASSERT_EQ(ptrreg_mark(sc.ctx), 1);
        for (auto*& cell : cells) {
            // The fixture owns these cells and frees them in TearDown, before the context is
            // destroyed. value_cell is allocated the same way but is not registered as a pointer.
            cell = static_cast<std::uint8_t*>(region_calloc(1, 8));
            ASSERT_NE(cell, nullptr);
            push_ptr_init(sc.ctx, cell);
        }
        value_cell = static_cast<std::uint8_t*>(region_calloc(1, 8));
    }
    void TearDown() override {
        for (auto* cell : cells) region_free(cell);
        region_free(value_cell);
        sc.destroy();
    }
    RuleContext* ctx() { return sc.ctx; }
    // Both bounds are inclusive, and lo must not exceed hi. Every draw advances the one seeded
    // generator, so adding or reordering a pick changes all the edits after it.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    SyncView view(std::uint32_t x) { return sync_view(x, kStreamCount); }

    // lpta and rpta at the syncs a and b of s, by way of two registered
    // pointer variables, as rule bodies load them.
    void load_pointers(int s, std::uint32_t a, std::uint32_t b) {
        ctx()->lpta = Pta{a, static_cast<std::uint8_t>(s), 0, kPtaResolved};
        ctx()->rpta = Pta{b, static_cast<std::uint8_t>(s), 0, kPtaResolved};
        lpta_storep(ctx(), cells[0]);
        rpta_storep(ctx(), cells[1]);
        // Blanking unit and state between the store and the load means the syncs can come back
        // only through the cells.
        ctx()->lpta = Pta{0, static_cast<std::uint8_t>(s), 0, 0};
        ctx()->rpta = Pta{0, static_cast<std::uint8_t>(s), 0, 0};
        lpta_loadp(ctx(), cells[0]);
        rpta_loadp(ctx(), cells[1]);
    }

    std::uint8_t mode() {
        // Half of the eight entries are 0, so plain spans are as frequent as the four other modes
        // together.
        static const std::uint8_t modes[] = {0, 0, 0, 0, kSpanWidenBoth, kSpanWidenLeft, kSpanWidenRight, 3};
        return modes[pick(0, 7)];
    }

    void one_edit(const char** what) {
        const int s = pick(0, kStreamCount - 1);
        const std::vector<std::uint32_t> syncs = test::stream_syncs(ctx(), s);
        const int last = static_cast<int>(syncs.size()) - 1;
        // Needs at least two syncs on the stream. With five syncs last is 4, so i is 0 to 3; i = 2
        // gives j = 3 or 4, which keeps lpta left of rpta and the span at most three tokens long.
        const int i = pick(0, last - 1);
        const int j = pick(i + 1, std::min(last, i + 3));
        load_pointers(s, syncs[i], syncs[j]);
        const bool byte_name = stream_name_type(s) == kTypeByteEnum;
        // On Ms, now and then a pending move into the token after lpta.
        if (s == kStreamMs && pick(0, 2) == 0) {
            const std::uint32_t t = view(syncs[i]).fwd(s);
            // The unit after lpta can be another sync, which has no length to read.
            if (is_token(t)) {
                const std::int16_t length = *static_cast<std::int16_t*>(token_data(t));
                // The move ends strictly inside the token: length 10 allows 1 to 9, and length 1
                // leaves no inner position.
                if (length > 1) lpta_loadi(ctx(), kStreamMs, static_cast<std::int16_t>(pick(1, length - 1)));
            }
        }
        std::uint8_t values[4];
        for (auto& v : values) v = static_cast<std::uint8_t>(pick(0, 40));
        switch (pick(0, 13)) {
            case 0:
                *what = "insert_2pt_s";
                // Count 0 is drawn on purpose: it empties the span.
                insert_2pt_s(ctx(), s, static_cast<std::uint8_t>(pick(0, 3)), values, mode());
                break;
            case 1:
                *what = "insert_2pt_i";
                // The count is 0, 2 or 4 bytes, which makes whole 16-bit values and never reads
                // past the four entries.
                insert_2pt_i(ctx(), s, static_cast<std::uint8_t>(2 * pick(0, 2)), values, mode());
                break;
            case 2:
            case 3: {
                const bool left = pick(0, 1) == 0;
                *what = left ? "insert_l" : "insert_r";
                std::uint8_t string[5] = {byte_name ? kValueStringByteEnum : kValueStringInt16, values[0], values[1],
                                          values[2], values[3]};
                // The count includes the leading type byte. Byte names get 1 to 4, so none to
                // three values; 16-bit values get 1, 3 or 5, so none to two, and 5 uses the whole
                // array.
                const std::uint8_t count = byte_name ? static_cast<std::uint8_t>(1 + pick(0, 3))
                                                     : static_cast<std::uint8_t>(1 + 2 * pick(0, 2));
                if (left) {
                    insert_l(ctx(), s, count, string, 0);
                } else {
                    insert_r(ctx(), s, count, string, 0);
                }
                break;
            }
            case 4:
            case 5: {
                const std::int16_t type = kTypeInt16;
                const auto v = static_cast<std::int16_t>(pick(0, 40));
                // The cell holds the type in bytes 0 and 1 and the value in bytes 2 and 3. It
                // keeps them after this edit, and a later mark_v reads what was left here, or
                // zeros if no such edit has run yet.
                std::memcpy(value_cell, &type, 2);
                std::memcpy(value_cell + 2, &v, 2);
                if (pick(0, 1) == 0) {
                    *what = "insert_2ptv";
                    insert_2ptv(ctx(), s, value_cell, mode());
                } else {
                    *what = "insert_lv";
                    insert_lv(ctx(), s, value_cell, 0);
                }
                break;
            }
            case 6:
            case 7:
                *what = "delete_2pt";
                delete_2pt(ctx(), s, mode());
                break;
            case 8:
                *what = "delete_1pt";
                delete_1pt(ctx(), s);
                break;
            case 9: {
                *what = "mark";
                // field_count must be at least 1, or the range given to pick is empty.
                const int k = pick(0, static_cast<int>(stream_descriptor(s).field_count) - 1);
                if (pick(0, 1) == 0) {
                    mark_s(ctx(), s, static_cast<std::uint8_t>(k), values[0], mode());
                } else if (pick(0, 1) == 0) {
                    mark_i(ctx(), s, static_cast<std::uint8_t>(k), pick(-5, 60), mode());
                } else {
                    mark_v(ctx(), s, static_cast<std::uint8_t>(k), value_cell, mode());
                }
                break;
            }
            case 10: {
                *what = "proj_def_mult";
                // The two picks are independent, so the same stream can be named twice.
                const std::uint8_t streams[2] = {static_cast<std::uint8_t>(pick(0, 8)), static_cast<std::uint8_t>(pick(0, 8))};
                proj_def_mult(ctx(), 2, streams, cells[0]);
                break;
            }
            case 11: {
                *what = "proj_def";
                proj_def(ctx(), static_cast<std::uint8_t>(pick(0, 8)));
                break;
            }
            default: {
                // A sync of another stream onto s, beside the sync of s that
                // bounds it on that side.
                const int t = pick(0, kStreamCount - 1);
                const std::vector<std::uint32_t> others = test::stream_syncs(ctx(), t);
                const std::uint32_t x = others[pick(0, static_cast<int>(others.size()) - 1)];
                // A sync already on s is no candidate, which also rules out every draw where t
                // equals s. The round then makes no edit and leaves the name empty.
                if (view(x).on(s)) break;
                const bool right = pick(0, 1) == 0;
                // For proj_r the neighbour on the left becomes lpta and x becomes rpta, so x joins
                // s just after it; proj_l mirrors this from the right.
                const std::uint32_t a = sync_neighbour(ctx(), right ? Side::left : Side::right, 1, x, s);
                if (a == 0) break;
                // Replaces the pointers loaded at the top, along with any pending move.
                load_pointers(s, a, x);
                if (right) {
                    *what = "proj_r";
                    proj_r(ctx(), s);
                } else {
                    *what = "proj_l";
                    proj_l(ctx(), s);
                }
                break;
            }
        }
        // The early breaks arrive here too. Clearing the flag keeps an abort in one round from
        // carrying over into the next.
        rule_state_of(ctx()).abort_flag.store(0);
        // A running sum over rounds, not a count of distinct tokens: one that survives is counted
        // again whenever its stream is picked.
        tokens_seen += test::stream_tokens(ctx(), s).size();
    }

    test::StructureContext sc;
    std::mt19937 rng{20261215};
    std::uint8_t* cells[2] = {};
    std::uint8_t* value_cell = nullptr;
    std::size_t tokens_seen = 0;
};

TEST_P(RandomPrimitiveEdits, ValidatorStaysGreen) {
    for (int round = 0; round < 5000; ++round) {
        const char* what = "";
        // one_edit sets the name before it calls the primitive, so a failure message names the
        // edit that led to it.
        one_edit(&what);
        ASSERT_EQ(test::validate_structure(ctx()), "") << "after " << what << " in round " << round;
        for (auto* cell : cells) ASSERT_TRUE(ptrreg_holds(ctx(), region_value(cell)));
        std::size_t units = 0;
        // A sync that lies on several streams is counted once for each of them.
        for (int s = 0; s < kStreamCount; ++s) units += test::stream_syncs(ctx(), s).size();
        if (units > 400) {
            // Starting over bounds the size of the structure. The cells may still hold units from
            // before, but load_pointers overwrites both before loading them again.
            initruvel(ctx(), kStreamCount, nullptr);
            ASSERT_EQ(test::validate_structure(ctx()), "") << "after initruvel in round " << round;
        }
    }
    // The edits did build structure, not only fail.
    EXPECT_GT(tokens_seen, 5000u);
}

INSTANTIATE_TEST_SUITE_P(SyncChain, RandomPrimitiveEdits, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The returned text becomes the last part of the test name, so it
                             // must differ between the two parameters.
                             return info.param ? std::string("Kept") : std::string("NotKept");
                         });

}  // namespace
}  // namespace lorvana
