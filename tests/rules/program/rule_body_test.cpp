// The worked example of a rule body run through the real dispatcher on a
// started context of the built-in language: it finds what it looks for,
// backtracks over what it does not, undoes its test's assignment when the
// test fails, and gives up cleanly at the step limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "example_rule_body.h"
#include "platform/threads/landing.h"
#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/entry_stubs.h"
#include "rules/program/global_registry.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/rule_abort.h"
#include "started_context.h"

namespace lorvana::test {
namespace {

// The caller's cells: the word starts at the structure's begin sync; the
// count comes back in a 16-bit global.
constexpr const GlobalEntry& kStartCell = global::ruvel_start;
constexpr const GlobalEntry& kLettersCell = global::word_nsylls;

// Where the running rules stand between calls.
struct RuleStacks {
    std::uint32_t bs_top;
    std::uint32_t proc_entry;
    std::int32_t ptr_count;
    std::uint32_t landing;
    char* frame_top;
    std::int32_t landing_depth;
    std::int32_t nesting;
    bool operator==(const RuleStacks&) const = default;
};

class ExampleBody : public StartedContext {
protected:
    void SetUp() override {
        StartedContext::SetUp();
        ASSERT_TRUE(install_example_bodies());
    }
    void TearDown() override {
        remove_example_bodies();
        resetRunState(ctx_);
        StartedContext::TearDown();
    }

    std::uint8_t* cell(const GlobalEntry& g) { return reinterpret_cast<std::uint8_t*>(ctx_) + g.offset; }
    std::int16_t short_of(const GlobalEntry& g) { return cell_type(cell(g)) == kTypeInt16 ? read16(g) : -999; }
    std::int16_t read16(const GlobalEntry& g) {
        std::int16_t v;
        std::memcpy(&v, cell(g) + kCellShortAt, 2);
        return v;
    }
    void set16(const GlobalEntry& g, std::int16_t v) { std::memcpy(cell(g) + kCellShortAt, &v, 2); }

    std::uint32_t end_sync() { return ruvel_of(ctx_).end_sync; }
    void type_text(const char* text) { ASSERT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), text), 0); }
    std::string stream_text(int s) {
        char buffer[64];
        const char* text = copy_stream_text(ctx_, s, ruvel_of(ctx_).begin_sync, end_sync(), buffer, sizeof buffer);
        return text == nullptr ? "(none)" : text;
    }

    // The syncs of a stream from the begin sync to the end sync.
    std::vector<std::uint32_t> stream_syncs_of(int s) {
        std::vector<std::uint32_t> out;
        const int n = stream_count_of(ctx_);
        for (std::uint32_t u = ruvel_of(ctx_).begin_sync; u != 0;) {
            out.push_back(u);
            if (u == end_sync()) break;
            std::uint32_t next = sync_view(u, n).fwd(s);
            if (is_token(next)) next = token_right(next);
            u = next;
        }
        return out;
    }
    // The unit that follows sync u on inp.
    std::uint32_t next_on_inp(std::uint32_t u) { return sync_view(u, stream_count_of(ctx_)).fwd(kStreamInp); }

    RuleStacks stacks() {
        const RuleState& st = rule_state_of(ctx_);
        return {ruvel_of(ctx_).bs_top, st.proc_entry, st.ptr_count, st.landing, static_cast<char*>(frame_alloc(0)),
                landing_depth(), thread_runtime().dispatcher_nesting};
    }

    std::int32_t run_example() {
        return stubs::destress_compounds(region_value(ctx_), region_value(cell(kStartCell)), region_value(cell(kLettersCell)));
    }
};

TEST_F(ExampleBody, CountsTheLettersBeforeTheHyphenAndMarksThem) {
    type_text("ab-c");
    set16(kLettersCell, 7);  // an in-out parameter: the count replaces it
    set16(kHyphenSeen, 0);
    const RuleStacks before = stacks();
    EXPECT_EQ(run_example(), 0);
    EXPECT_EQ(stacks(), before);
    // Two characters stepped over (each a failed test and a backtrack),
    // each counted by the called procedure, the count written back.
    EXPECT_EQ(short_of(kLettersCell), 2);
    EXPECT_EQ(short_of(kHyphenSeen), 1);
    EXPECT_EQ(stream_text(kStreamCharCount), "2");
    EXPECT_EQ(stream_text(kStreamInp), "ab-c");
}

TEST_F(ExampleBody, WithoutAHyphenFailsAndUndoesItsTest) {
    type_text("abc");
    set16(kLettersCell, 7);
    set16(kHyphenSeen, 0);
    const RuleStacks before = stacks();
    EXPECT_EQ(run_example(), 94);
    EXPECT_EQ(stacks(), before);
    // The flag set inside the test is back, the in-out parameter is not
    // written back, nothing was inserted.
    EXPECT_EQ(short_of(kHyphenSeen), 0);
    EXPECT_EQ(short_of(kLettersCell), 7);
    EXPECT_EQ(stream_text(kStreamCharCount), "");
    EXPECT_EQ(get_abort_flag(ctx_), 0);
}

TEST_F(ExampleBody, GivesUpCleanlyAtTheStepLimit) {
    // The first dispatch in a process makes the language's body cache and
    // the landing nodes of these frames; that is no leak of the call below.
    EXPECT_EQ(run_example(), 94);
    // "a", then more empty stretches of inp than one scan may cross, then
    // the hyphen: looking for the hyphen after "a" aborts the rules.
    type_text("a-");
    const std::vector<std::uint32_t> syncs = stream_syncs_of(kStreamInp);
    ASSERT_EQ(syncs.size(), 3u);  // begin, between "a" and "-", end
    for (int i = 0; i < 200001; ++i) ASSERT_NE(insert_sync(ctx_, kStreamInp, syncs[1], next_on_inp(syncs[1])), 0u);
    set16(kLettersCell, 7);
    set16(kHyphenSeen, 0);
    const RuleStacks before = stacks();
    const ArenaCensus arena_before = arena_census();
    EXPECT_EQ(run_example(), 94);
    EXPECT_EQ(stacks(), before);
    const ArenaCensus arena_after = arena_census();
    EXPECT_TRUE(arena_after.sound);
    EXPECT_EQ(arena_after.used_bytes, arena_before.used_bytes);
    EXPECT_NE(get_abort_flag(ctx_), 0);
    EXPECT_EQ(status_of(ctx_).abort_code, kOutermostExitCode);
    // An abort leaves without writing the in-out parameter back.
    EXPECT_EQ(short_of(kLettersCell), 7);
}

}  // namespace
}  // namespace lorvana::test
