// Thousands of random structural edits, the structure validated after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {
namespace {

// The bool parameter becomes sync_order_kept, so the run happens once with the ordered sync chain
// and once without. The generator starts from a fixed seed in each run, so with the same standard
// library a failing round number leads back to the same edit.
class RandomEdits : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        sc.create();
        // The flag lives in the rule state, which exists only once create() has run.
        rule_state_of(sc.ctx).sync_order_kept = GetParam() ? 1 : 0;
    }
    void TearDown() override { sc.destroy(); }

    RuleContext* ctx() { return sc.ctx; }
    SyncView view(std::uint32_t x) { return sync_view(x, kStreamCount); }
    // Both bounds are inclusive and lo must not exceed hi, so callers have to rule out empty
    // ranges first.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // The value points into the fixture's slots, so it holds only until the next call overwrites
    // them. The stream's name type decides whether the 16-bit or the 8-bit slot is used.
    TypedValue name_value(int s, std::int32_t x) {
        slot32 = x;
        slot16 = static_cast<std::int16_t>(x);
        slot8 = static_cast<std::uint8_t>(x);
        const std::int16_t t = stream_name_type(s);
        void* data = t == kTypeInt16 ? static_cast<void*>(&slot16) : static_cast<void*>(&slot8);
        return TypedValue{data, t, 1};
    }

    // Counts a sync once for each stream it is on, so the begin and end syncs alone give 2 *
    // kStreamCount.
    std::size_t unit_total() {
        std::size_t total = 0;
        for (int s = 0; s < kStreamCount; ++s) total += test::stream_syncs(ctx(), s).size();
        return total;
    }

    // The place of every sync in the sync chain.
    std::map<std::uint32_t, int> chain_places() {
        std::map<std::uint32_t, int> place;
        int i = 0;
        for (std::uint32_t u = ruvel_of(ctx()).begin_sync; u != 0; u = view(u).next()) place[u] = i++;
        return place;
    }

    // Results of the edits are ignored on purpose: a refused edit is fine as long as the structure
    // stays valid. The name goes into *what before the edit runs, so a failure message can tell
    // which one it was.
    void one_edit(const char** what) {
        const int s = pick(0, kStreamCount - 1);
        const std::vector<std::uint32_t> syncs = test::stream_syncs(ctx(), s);
        // At least 1, because the begin and end syncs are on every stream. That keeps pick(0, last
        // - 1) a valid range.
        const int last = static_cast<int>(syncs.size()) - 1;
        switch (pick(0, 9)) {
            case 0:
            case 1: {
                *what = "insert_sync";
                const std::uint32_t l = syncs[pick(0, last - 1)];
                std::uint32_t r = view(l).fwd(s);
                // A token after l offers two gaps, one on each side of it; half of the time the
                // gap behind the token is taken.
                if (is_token(r) && pick(0, 1) == 1) {
                    insert_sync(ctx(), s, r, token_right(r));
                } else {
                    insert_sync(ctx(), s, l, r);
                }
                break;
            }
            case 2:
            case 3: {
                *what = "create_token";
                const int i = pick(0, last - 1);
                // Spans one to three sync gaps, cut off at the end sync: with last = 4 and i = 3,
                // a pick of 3 gives min(4, 6) = 4.
                const int j = std::min(last, i + pick(1, 3));
                create_token(ctx(), s, syncs[i], syncs[j], name_value(s, pick(0, 60)));
                break;
            }
            case 4: {
                *what = "clear_between_syncs";
                const int i = pick(0, last - 1);
                clear_between_syncs(ctx(), s, syncs[i], syncs[std::min(last, i + pick(1, 4))]);
                break;
            }
            case 5: {
                *what = "delete_sync_from_stream";
                // The pick may be the begin or end sync too, so refusals are exercised as well.
                delete_sync_from_stream(ctx(), s, syncs[pick(0, last)]);
                break;
            }
            case 6: {
                *what = "sync_project";
                const int t = pick(0, kStreamCount - 1);
                const std::vector<std::uint32_t> others = test::stream_syncs(ctx(), t);
                sync_project(ctx(), others[pick(0, static_cast<int>(others.size()) - 1)], s);
                break;
            }
            case 7: {
                *what = "split_at_pending";
                const std::vector<std::uint32_t> tokens = test::stream_tokens(ctx(), kStreamMs);
                if (tokens.empty()) break;
                const std::uint32_t t = tokens[pick(0, static_cast<int>(tokens.size()) - 1)];
                const std::int32_t length = *static_cast<std::int16_t*>(token_data(t));
                // A token shorter than 2 has no inner point, and pick(1, length - 1) would get an
                // empty range.
                if (length < 2) break;
                const std::int32_t c = pick(1, length - 1);
                if (pick(0, 1) == 0) {
                    split_at_pending(ctx(), kStreamMs, token_left(t), c);
                } else {
                    // Counted back from the right sync: a token of 10 with c = 3 is to split into
                    // 7 and 3 here, and into 3 and 7 from the left.
                    split_at_pending(ctx(), kStreamMs, token_right(t), -c);
                }
                break;
            }
            case 8: {
                *what = "sync_join_streams";
                // Joining places no sync in the chain: the ordered chain is
                // not promised after it.
                if (rule_state_of(ctx()).sync_order_kept != 0) break;
                // Starts at 1 because the begin sync has no unit before it to insert behind.
                const std::uint32_t b = syncs[pick(1, last)];
                const std::uint32_t x = insert_sync(ctx(), s, view(b).back(s), b);
                if (x != 0) sync_join_streams(ctx(), x, b, Side::left);
                break;
            }
            default: {
                *what = "sync_precedes";
                if (rule_state_of(ctx()).sync_order_kept == 0) break;
                const std::map<std::uint32_t, int> place = chain_places();
                const std::uint32_t a = syncs[pick(0, last)];
                const std::uint32_t b = syncs[pick(0, last)];
                // A floating sync has no settled place in the chain to compare with. If a and b
                // are the same sync, the expected answer is 0.
                if (view(a).floating() || view(b).floating()) break;
                ASSERT_EQ(sync_precedes(ctx(), a, b), place.at(a) < place.at(b) ? 1 : 0);
                break;
            }
        }
    }

    test::StructureContext sc;
    std::mt19937 rng{12345};
    std::int32_t slot32 = 0;
    std::int16_t slot16 = 0;
    std::uint8_t slot8 = 0;
};

TEST_P(RandomEdits, ValidatorStaysGreen) {
    for (int round = 0; round < 6000; ++round) {
        const char* what = "";
        one_edit(&what);
        ASSERT_EQ(test::validate_structure(ctx()), "") << "after " << what << " in round " << round;
        // Starts over when the structure grows too large, and now and then at random so that edits
        // also follow a rebuild of a small one.
        if (unit_total() > 400 || pick(0, 400) == 0) {
            const std::uint8_t some[3] = {1, 4, 8};
            switch (pick(0, 2)) {
                case 0: initruvel(ctx(), kStreamCount, nullptr); break;
                case 1: initruvel(ctx(), 0, nullptr); break;
                default: initruvel(ctx(), 3, some); break;
            }
            ASSERT_EQ(test::validate_structure(ctx()), "") << "after initruvel in round " << round;
        }
    }
    // No edit or order query may have raised the abort flag, as a walk that hits its step limit
    // would.
    EXPECT_EQ(get_abort_flag(ctx()), 0);
}

INSTANTIATE_TEST_SUITE_P(SyncChain, RandomEdits, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Kept") : std::string("NotKept");
                         });

}  // namespace
}  // namespace lorvana
