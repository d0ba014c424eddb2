// The engine context of the built-in language: its layout, creation and
// release (with a failure sweep over every allocation), start and resets.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/region/arena_test_hooks.h"
#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/builtin_language.h"
#include "rules/program/global_layout.h"
#include "rules/program/language_stores.h"
#include "rules/program/program_context.h"
#include "rules/program/stream_schema.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/language/config_text.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/context/context_lifecycle.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/context/context_symbols.h"
#include "rules/runtime/language/language_data_stores.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/dispatch/symbol_call.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {
namespace {

// Contexts are compared with this record by address, so repeated lookups must return the same
// pointer for those checks to hold.
const LanguageRecord* builtin() { return find_language(kPtbrVersionCode); }

// Both censuses must report a sound arena, so a damaged one never compares equal, not even with
// itself. Counting free blocks as well as bytes also catches memory that came back in differently
// shaped pieces.
bool same_census(const ArenaCensus& a, const ArenaCensus& b) {
    return a.sound && b.sound && a.used_blocks == b.used_blocks && a.used_bytes == b.used_bytes &&
           a.free_blocks == b.free_blocks && a.free_bytes == b.free_bytes;
}

// The built-in language in force for the test, the previous one back after.
class EngineContext : public testing::Test {
protected:
    // The previous language has to be read before the new one is set, or TearDown would have
    // nothing to put back.
    void SetUp() override {
        previous_ = language_in_force();
        set_language_in_force(builtin());
    }
    // GoogleTest calls this even when an ASSERT leaves the test body early, so a failed test
    // doesn't pass its language on to the next one.
    void TearDown() override { set_language_in_force(previous_); }

    // What the engine's close gives back of a started context, then the
    // context itself.
    static void close_and_destroy(RuleContext* ctx) {
        // Both calls work on a live context, so they come before context_destroy. Tests that
        // called start_program end this way, while those that only created a context call
        // context_destroy directly.
        freeIOBuffers(ctx);
        engine_clear_utterance(ctx);
        context_destroy(ctx);
    }

    // Takes the region value of a whole cell and reads the 32-bit value 4 bytes in, behind the
    // 16-bit type and the 16-bit word after it. The copy through memcpy avoids reading the bytes
    // through a pointer of another type.
    static std::uint32_t pointer_value(std::uint32_t cell) {
        std::uint32_t v;
        std::memcpy(&v, static_cast<std::uint8_t*>(region_address(cell)) + 4, 4);
        return v;
    }

private:
    const LanguageRecord* previous_ = nullptr;
};

// Walks the layout once with a separate running index for each kind of variable, so the n-th
// variable of a kind must be the n-th entry of its table. Each table is twice as long as its
// number of variables, and its second half repeats the first: 196 is 2 * 98, 1186 is 2 * 593, 114
// is 2 * 57, 40 is 2 * 20 and 6 is 2 * 3.
TEST_F(EngineContext, GlobalsLieWhereTheCompiledBodiesExpectThem) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(context_language(ctx), builtin());
    EXPECT_EQ(ctx->token_table_length, 40);
    EXPECT_EQ(ctx->int_table_length, 6);
    EXPECT_EQ(ctx->short_table_length, 1186);
    EXPECT_EQ(ctx->fixed_table_length, 114);
    EXPECT_EQ(ctx->pointer_table_length, 196);

    const std::uint8_t* base = context_bytes(ctx);
    auto* pointers = static_cast<VariableEntry*>(region_address(ctx->pointer_table));
    auto* tokens = static_cast<TokenVariableRef*>(region_address(ctx->token_table));
    auto* ints = static_cast<VariableEntry*>(region_address(ctx->int_table));
    auto* shorts = static_cast<VariableEntry*>(region_address(ctx->short_table));
    auto* fixeds = static_cast<VariableEntry*>(region_address(ctx->fixed_table));
    int np = 0, nt = 0, ni = 0, ns = 0, nf = 0;
    std::uint32_t last_end = 0;
    // Table entries hold plain addresses; taking the context's start off makes them comparable
    // with the fixed offsets in kGlobalPlaces.
    auto offset = [&](const void* p) { return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(p) - base); };
    for (std::size_t g = 0; g < kGlobalCount; ++g) {
        SCOPED_TRACE(g);
        const GlobalPlace place = kGlobalPlaces[g];
        std::int16_t type;
        // A cell opens with its 16-bit type, written at creation, so it can be checked before any
        // start or reset.
        std::memcpy(&type, base + place.offset, 2);
        switch (kGlobalLayout[g]) {
            case kGlobalUnitRef:
                // A 32-bit value begins 4 bytes into its cell, and the table entry points at the
                // value, not at the type before it.
                EXPECT_EQ(offset(pointers[np].value), place.offset + 4);
                EXPECT_EQ(pointers[98 + np].value, pointers[np].value);
                EXPECT_EQ(type, kTypeUnitRef);
                // The second and third unit references double as the begin and end pointers. The
                // context records the start of their cells, not of their values, which is why
                // pointer_value adds 4 itself.
                if (np == 1) {
                    EXPECT_EQ(ctx->begin_pointer, region_value(base + place.offset));
                }
                if (np == 2) {
                    EXPECT_EQ(ctx->end_pointer, region_value(base + place.offset));
                }
                ++np;
                break;
            case kGlobalInt32:
                EXPECT_EQ(offset(ints[ni].value), place.offset + 4);
                EXPECT_EQ(ints[3 + ni].value, ints[ni].value);
                EXPECT_EQ(type, kTypeInt32);
                ++ni;
                break;
            case kGlobalFixed:
                EXPECT_EQ(offset(fixeds[nf].value), place.offset + 4);
                EXPECT_EQ(fixeds[57 + nf].value, fixeds[nf].value);
                EXPECT_EQ(type, kTypeFixed);
                ++nf;
                break;
            case kGlobalInt16:
                // A 16-bit value sits directly behind the type, at offset 2, where the wider kinds
                // have theirs at 4.
                EXPECT_EQ(offset(shorts[ns].value), place.offset + 2);
                EXPECT_EQ(shorts[593 + ns].value, shorts[ns].value);
                EXPECT_EQ(type, kTypeInt16);
                ++ns;
                break;
            case kGlobalToken:
                // Token entries point at the start of the cell, unlike the other tables, because
                // code that uses them also needs the type and the selector in front of the unit's
                // bytes.
                EXPECT_EQ(offset(tokens[nt].cell), place.offset);
                EXPECT_EQ(tokens[nt].stream, kTokenVariables[nt].stream);
                EXPECT_EQ(tokens[nt].unit_size, kTokenVariables[nt].unit_size);
                EXPECT_EQ(tokens[20 + nt].cell, tokens[nt].cell);
                EXPECT_EQ(tokens[20 + nt].stream, tokens[nt].stream);
                ++nt;
                break;
        }
        // Overwritten on every round, so after the loop it holds the end of the last place in
        // layout order.
        last_end = place.end;
    }
    EXPECT_EQ(last_end, 4232u);
    // Index 592 is the last entry of the short table's first half. Its value starts at 4230 and
    // takes two bytes, which ends the context at 4232 with no bytes left over.
    EXPECT_EQ(offset(shorts[592].value) + 2, 4232u);  // the last global is a 16-bit integer
    context_destroy(ctx);
}

// Checks a context that was created but not started. Several of these values change in
// start_program, such as the dictionary rows, so the comparisons with the language's own tables
// hold only at this point.
TEST_F(EngineContext, LanguageSetUpFillsTheFixedPart) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->proc_entry_size, 49);
    EXPECT_EQ(ctx->stream_count, 9);
    EXPECT_NE(ctx->outer_fence_list, 0u);
    // A new context works on the outer set of fence and pass arrays: the current and the outer
    // fields name the same blocks.
    EXPECT_EQ(ctx->fence_list, ctx->outer_fence_list);
    EXPECT_EQ(ctx->fence_map, ctx->outer_fence_map);
    EXPECT_EQ(ctx->pass_flags, ctx->outer_pass_flags);
    std::uint32_t usable = 0;
    ASSERT_TRUE(arena_block_info(region_address(ctx->set_dict_rows), nullptr, &usable));
    // At least, not exactly, since an arena block may be larger than was asked for. The 92 set
    // rows of 36 bytes fill 3312 bytes and the 7 action rows of 40 bytes fill 280, so both blocks
    // must have room beyond the copied rows.
    EXPECT_GE(usable, 4140u);
    ASSERT_TRUE(arena_block_info(region_address(ctx->action_dict_rows), nullptr, &usable));
    EXPECT_GE(usable, 320u);
    // The rows are still byte for byte the language's own; start_program later writes data
    // references into them.
    EXPECT_EQ(std::memcmp(region_address(ctx->set_dict_rows), kSetDictionaryRows.data(), 92 * 36), 0);
    EXPECT_EQ(std::memcmp(region_address(ctx->action_dict_rows), kActionDictionaryRows.data(), 7 * 40), 0);
    EXPECT_EQ(ctx->set_dict_count, 92);
    EXPECT_EQ(ctx->action_dict_count, 7);
    EXPECT_STREQ(static_cast<const char*>(region_address(ctx->dict_file_name)), "ptb.ddl");
    ASSERT_EQ(ctx->logical_file_name_count, 12);
    const auto* names = static_cast<const char(*)[kLogicalFileNameWidth]>(region_address(ctx->logical_file_names));
    EXPECT_STREQ(names[0], "pgmin");
    EXPECT_STREQ(names[6], "wordsin");
    EXPECT_STREQ(names[11], "errorout");

    // The stores' reference tables, copied; each reference translated lies
    // in the region copy of its store.
    const auto* set_refs = static_cast<const std::uint8_t* const*>(region_address(ctx->set_dict_data));
    const auto* action_refs = static_cast<const std::uint8_t* const*>(region_address(ctx->action_dict_data));
    ASSERT_NE(set_refs, nullptr);
    ASSERT_NE(action_refs, nullptr);
    // The copied table keeps the original store addresses. They become region addresses only when
    // passed through store_translate.
    EXPECT_EQ(set_refs[90], kSetDictionaryRefs[90]);
    EXPECT_EQ(action_refs[6], kActionDictionaryRefs[6]);
    // Translation keeps the distance from the start of the store, so the store's first byte gives
    // the start of its copy and, below, its last byte gives the last byte of the copy.
    const auto* set_copy = static_cast<const std::uint8_t*>(store_translate(kSetDictionaryStore));
    EXPECT_EQ(std::memcmp(set_copy, kSetDictionaryStore, kSetDictionaryStoreSize), 0);
    // Its last byte; just past the end may be where the next store begins,
    // and an address inside a store wins (the store tests cover past-end).
    EXPECT_EQ(store_translate(kSetDictionaryStore + kSetDictionaryStoreSize - 1),
              set_copy + kSetDictionaryStoreSize - 1);

    // The parts.
    const StatusRecord& status = status_of(ctx);
    EXPECT_EQ(status.statement_kind_count, 5);
    const auto* kinds = static_cast<const std::uint32_t*>(region_address(status.statement_kinds));
    const char* expected[] = {"STATEMENT", "TEST", "NULL", "LOOP", "COMMAND", ""};
    // Six strings are read for a count of 5: the list is closed by an empty string that the count
    // leaves out.
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(static_cast<const char*>(region_address(kinds[i])), expected[i]);
    EXPECT_STREQ(static_cast<const char*>(region_address(status.empty_text)), "");
    EXPECT_EQ(status.structure_changed, 0);
    EXPECT_EQ(status.abort_code, 0);
    // ResetsBetweenRuns relies on this starting value: it later sets the mode to 0 to see
    // reset_rule_state leave the syncs alone.
    EXPECT_EQ(rule_state_of(ctx).structure_mode, 255);
    EXPECT_EQ(rule_state_of(ctx).abort_flag.load(), 0);
    EXPECT_STREQ(static_cast<const char*>(region_address(ruvel_of(ctx).undefined_text)), "---");
    EXPECT_NE(output_of(ctx), nullptr);
    EXPECT_NE(logical_files_of(ctx), nullptr);
    EXPECT_NE(command_of(ctx), nullptr);

    // The constant values table: one region value per constant.
    ASSERT_NE(*builtin()->constant_values, nullptr);
    for (std::uint32_t n = 0; n < kConstantCount; ++n) {
        const std::uint32_t v = (*builtin()->constant_values)[n];
        // A null constant keeps its index and gets 0. The others get the region value of their
        // translated address, so the rule program can use them as 32-bit words.
        EXPECT_EQ(v, kConstants[n] == nullptr ? 0u : region_value(store_translate(kConstants[n])));
    }
    context_destroy(ctx);
}

TEST_F(EngineContext, LaterContextsShareTheCopiesAndGiveEverythingBack) {
    context_destroy(context_create());  // the copies exist from here on
    // The baseline is taken after one full create and destroy, because the copies made by the
    // first creation stay for the process and would otherwise look like a leak.
    const int stores = store_record_count();
    const int tables = small_table_cache_count();
    const std::uint32_t* constants = *builtin()->constant_values;
    const ArenaCensus before = arena_census();
    RuleContext* a = context_create();
    RuleContext* b = context_create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Equal region values mean that both contexts use one shared copy. The fence list below must
    // differ, since each context writes to its own.
    EXPECT_EQ(a->set_dict_data, b->set_dict_data);
    EXPECT_EQ(a->logical_file_names, b->logical_file_names);
    EXPECT_NE(a->outer_fence_list, b->outer_fence_list);
    context_destroy(a);
    context_destroy_checked(b);
    // A null context is accepted here and must change none of the counts compared below.
    context_destroy_checked(nullptr);
    EXPECT_EQ(store_record_count(), stores);
    EXPECT_EQ(small_table_cache_count(), tables);
    // The same address as before shows that the constants table was neither rebuilt nor released
    // along with the contexts.
    EXPECT_EQ(*builtin()->constant_values, constants);
    EXPECT_TRUE(same_census(arena_census(), before));
}

TEST_F(EngineContext, DestroyPutsTheContextsLanguageInForceForTheDuration) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    // With nothing in force, context_destroy can only get the language from the context itself. It
    // must also put back what it found, here null, and not leave the context's language behind.
    set_language_in_force(nullptr);
    context_destroy(ctx);  // the tear-downs need the language
    EXPECT_EQ(language_in_force(), nullptr);
}

// For every allocation that creating a context makes, a creation whose
// allocation fails answers null and leaves the arena exactly as it was.
TEST_F(EngineContext, FailureSweepLeavesTheArenaAsItWas) {
    // Makes the process-wide copies before the sweep. A copy that finds no room aborts the process
    // instead of answering null, so it must not fall inside the loop.
    context_destroy(context_create());
    int failures = 0;
    // Refuses the k-th allocation of each creation, starting at the first. If a creation made 20
    // allocations, rounds 1 to 20 would fail and round 21 would succeed, which ends the sweep.
    for (std::uint64_t k = 1;; ++k) {
        SCOPED_TRACE(k);
        // Bounds the loop, which has no other end if creation keeps failing.
        ASSERT_LT(k, 1000u) << "creation never succeeded";
        const ArenaCensus before = arena_census();
        arena_fail_after(k);
        RuleContext* ctx = context_create();
        // The refusal is no longer pending once it has struck. This must be read before the next
        // line disarms it, or the two cases could not be told apart.
        const bool failed = !arena_fail_pending();
        arena_fail_after(0);
        if (!failed) {
            ASSERT_NE(ctx, nullptr);
            context_destroy(ctx);
            EXPECT_TRUE(same_census(arena_census(), before));
            break;
        }
        EXPECT_EQ(ctx, nullptr);
        // Reached with a context only after the check above has failed; releasing it keeps the
        // census of the following rounds meaningful.
        if (ctx != nullptr) context_destroy(ctx);
        EXPECT_TRUE(same_census(arena_census(), before));
        ++failures;
    }
    // Block, five tables, five set-up blocks, the six parts and their
    // inner blocks: every one of them was refused once.
    EXPECT_GE(failures, 17);
}

// The outcome of a body run in a forked child: its wait status and what it
// wrote on standard error.
struct ChildRun {
    // As filled in by waitpid, to be read with the WIFEXITED family of macros; -1 when no pipe
    // could be made and no child was run.
    int status;
    std::string err;
};

// The body's return value becomes the child's exit code, so it must be a small non-negative int.
// The child never returns into the test.
template <class Body>
ChildRun run_in_child(Body body) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Descriptor 2 is standard error, so a message printed just before an abort still reaches
        // the parent through the pipe.
        dup2(fds[1], 2);
        // _exit skips the exit handlers and the flushing of stdio buffers inherited from the
        // parent, whose content would otherwise be written twice.
        _exit(body());
    }
    // The parent must close its own write end, or read would never see the end of the stream after
    // the child is gone.
    close(fds[1]);
    std::string err;
    char buf[256];
    // The pipe is emptied before waitpid: a child that wrote more than the pipe holds would block,
    // and a parent already waiting for it would block too.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {status, err};
}

// The first creation of the process copies the stores and tables: a copy
// that finds no room stops the process with its message; every other
// failure answers no context.
TEST(EngineContextDeathTest, FirstCreationStopsWhenACopyFindsNoRoom) {
    // In this style GoogleTest runs the statement in a freshly started copy of the test binary, so
    // no earlier test has already made the copies whose failure is wanted here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::set<std::string> copies;
            for (std::uint64_t k = 1; k < 1000; ++k) {
                // Each k gets its own child, as copies made by one attempt would stay and hide
                // those allocations from the next. Exit code 0 means the creation finished before
                // reaching allocation k, 3 that it answered null, and 4 that it gave a context
                // although an allocation was refused.
                const ChildRun run = run_in_child([k] {
                    set_language_in_force(builtin());
                    arena_fail_after(k);
                    RuleContext* ctx = context_create();
                    return arena_fail_pending() ? 0 : ctx == nullptr ? 3 : 4;
                });
                if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) break;
                if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 3) continue;
                // Code 4, like any other unexpected ending, lands here. The exit codes 10, 11 and
                // 12 show which check failed.
                if (!WIFSIGNALED(run.status) || WTERMSIG(run.status) != SIGABRT) _exit(10);
                const std::string prefix = "qlm: no room to copy ";
                if (run.err.rfind(prefix, 0) != 0) _exit(11);
                // The text between prefix and name is the size, which varies, so the name is cut
                // out after " bytes of ", 10 characters long. The set merges repeats: many values
                // of k may hit the same kind of copy, yet exactly three different names must
                // remain.
                copies.insert(run.err.substr(run.err.find(" bytes of ") + 10));
            }
            const bool all = copies.count("the language\n") == 1 && copies.count("a table of the language's\n") == 1 &&
                             copies.count("the symbol table\n") == 1 && copies.size() == 3;
            _exit(all ? 0 : 12);
        },
        testing::ExitedWithCode(0), "");
}

// Here the missing language has to stop the process with a message, unlike a refused allocation of
// the context's own blocks, which is answered with null.
TEST(EngineContextDeathTest, CreationNeedsALanguageInForce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            set_language_in_force(nullptr);
            context_create();
        },
        "qlm: a table of the language was read with no language in force\n");
}

TEST_F(EngineContext, StartRunsTheSetUpAndResets) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    // Dirty what the reset must put right.
    auto* fence_map = static_cast<std::uint8_t*>(region_address(ctx->fence_map));
    auto* fence_list = static_cast<std::uint8_t*>(region_address(ctx->fence_list));
    auto* pass_flags = static_cast<std::uint8_t*>(region_address(ctx->pass_flags));
    // One byte per stream for the nine streams; the pass flags have a tenth byte, checked
    // separately after the loop below.
    std::memset(fence_map, 0x55, 9);
    std::memset(fence_list, 0x55, 9);
    std::memset(pass_flags, 0x55, 10);
    rule_state_of(ctx).fence_count = 3;
    rule_state_of(ctx).proc_flag = 1;
    status_of(ctx).structure_changed = 1;

    ASSERT_EQ(start_program(ctx, 0, nullptr), 1);
    // The count leaves out the first argument, so 0 becomes -1. The null argument list must stay
    // null and not be advanced by one.
    EXPECT_EQ(status_of(ctx).program_argc, -1);
    EXPECT_EQ(status_of(ctx).program_args, nullptr);
    EXPECT_EQ(rule_state_of(ctx).program_started, 0);
    EXPECT_EQ(rule_state_of(ctx).fence_count, 0);
    EXPECT_EQ(rule_state_of(ctx).proc_flag, 0);
    EXPECT_EQ(status_of(ctx).structure_changed, 0);
    for (int s = 0; s < 9; ++s) {
        // 9 is one past the highest stream number, 8, so a cleared map entry names no stream.
        EXPECT_EQ(fence_map[s], 9);
        EXPECT_EQ(fence_list[s], 0);
        EXPECT_EQ(pass_flags[s], 0);
    }
    EXPECT_EQ(pass_flags[9], 0);
    EXPECT_EQ(pointer_value(ctx->begin_pointer), first_sync(ctx));
    EXPECT_EQ(pointer_value(ctx->end_pointer), last_sync(ctx));
    // The two comparisons above would also hold if everything were 0; this rules that out.
    EXPECT_NE(first_sync(ctx), 0u);
    const auto* tokens = static_cast<const TokenVariableRef*>(region_address(ctx->token_table));
    // Runs over the full length of 40, so the repeated second half is checked to lead to the same
    // properly reset cells.
    for (int i = 0; i < ctx->token_table_length; ++i) {
        SCOPED_TRACE(i);
        const auto* cell = static_cast<const std::uint8_t*>(tokens[i].cell);
        std::int16_t type, selector;
        std::memcpy(&type, cell, 2);
        std::memcpy(&selector, cell + 2, 2);
        // A token cell carries its stream number as its type. The selector at offset 2 is -1 after
        // a reset, and the unit's bytes from offset 4 on are zero.
        EXPECT_EQ(type, static_cast<std::int16_t>(tokens[i].stream));
        EXPECT_EQ(selector, -1);
        for (std::uint32_t b = 0; b < tokens[i].unit_size; ++b) EXPECT_EQ(cell[4 + b], 0);
    }

    // The structure's set-up.
    const RuvelHeader& h = ruvel_of(ctx);
    const std::int32_t sizes[kBsEntryKinds] = {50, 12, 12, 8, 8, 2};
    for (int i = 0; i < kBsEntryKinds; ++i) EXPECT_EQ(h.entry_sizes[i], sizes[i]);
    // After the set-up the base entry is the only one expected, so the current procedure entry and
    // the top of the structure's stack are the same place.
    EXPECT_EQ(rule_state_of(ctx).proc_entry, h.bs_top);
    EXPECT_EQ(*static_cast<const std::uint8_t*>(region_address(h.bs_top)), 8);  // the base entry
    EXPECT_NE(h.value_stack, 0u);
    // The stack's block exists, but its top stands below index 0, meaning that nothing is on it
    // yet.
    EXPECT_EQ(h.value_stack_top, -1);
    EXPECT_EQ(program_streams()[kStreamInp].feature_row_width, 4u);
    EXPECT_EQ(rule_state_of(ctx).sync_context_check, 1);
    EXPECT_EQ(rule_state_of(ctx).sync_fwd_base, 15);

    // The dictionary rows are linked: keys are inp values, one byte wide.
    const auto* set_rows = static_cast<const std::uint8_t*>(region_address(ctx->set_dict_rows));
    const auto* action_rows = static_cast<const std::uint8_t*>(region_address(ctx->action_dict_rows));
    for (int i = 0; i < 92; ++i) {
        std::uint32_t data;
        std::memcpy(&data, set_rows + 36 * i + 4, 4);
        // Start writes the region value of the row's data at offset 4 of the row. For row 2, which
        // begins at byte 72, that is the word at byte 76.
        EXPECT_EQ(data, region_value(store_translate(kSetDictionaryRefs[static_cast<std::size_t>(i)])));
        EXPECT_EQ(set_rows[36 * i + 24], 1);
        EXPECT_EQ(set_rows[36 * i + 25], 0);
    }
    for (int i = 0; i < 7; ++i) {
        std::uint32_t data;
        std::memcpy(&data, action_rows + 40 * i + 4, 4);
        // The same link as in the set rows, but these rows are 40 bytes apart: row 2 begins at
        // byte 80 and its data word is at 84.
        EXPECT_EQ(data, region_value(store_translate(kActionDictionaryRefs[static_cast<std::size_t>(i)])));
        EXPECT_EQ(action_rows[40 * i + 24], 1);
        EXPECT_EQ(action_rows[40 * i + 34], 0xFF);  // the action rows' reserved words stay
    }

    // The stop hook sets the abort flag; clear_abort_flag clears it. A
    // second start fails: the hook is registered already.
    ASSERT_NE(logical_files_of(ctx)->stop_hook, nullptr);
    // Called directly through the table that start_program registered it in, with the context as
    // its only argument.
    logical_files_of(ctx)->stop_hook(ctx);
    EXPECT_NE(rule_state_of(ctx).abort_flag.load(), 0);
    clear_abort_flag(ctx);
    EXPECT_EQ(rule_state_of(ctx).abort_flag.load(), 0);
    EXPECT_EQ(start_program(ctx, 0, nullptr), 0);
    close_and_destroy(ctx);
}

TEST_F(EngineContext, StartRecordsTheArgumentsAfterTheFirst) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    const char* const argv[] = {"prog", "one", "two"};
    ASSERT_EQ(start_program(ctx, 3, argv), 1);
    EXPECT_EQ(status_of(ctx).program_argc, 2);
    // Addresses are compared, not strings: the status keeps a pointer into the caller's array,
    // which must therefore live as long as the arguments may be read.
    EXPECT_EQ(status_of(ctx).program_args, argv + 1);
    close_and_destroy(ctx);
}

TEST_F(EngineContext, ResetsBetweenRuns) {
    context_destroy(context_create());
    // Taken before the context exists, so the last check covers everything that creation, start
    // and the resets allocated.
    const ArenaCensus before = arena_census();
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(start_program(ctx, 0, nullptr), 1);

    // Every global written, then reset_globals clears them all.
    auto fill = [](std::uint32_t table, std::int32_t length, std::size_t width) {
        auto* entries = static_cast<VariableEntry*>(region_address(table));
        // The entries point at the values, so with the right width this leaves the type in front
        // of each value untouched; the check of the first global's type further down depends on
        // that.
        for (std::int32_t i = 0; i < length; ++i) std::memset(entries[i].value, 0x7A, width);
    };
    fill(ctx->pointer_table, ctx->pointer_table_length, 4);
    fill(ctx->int_table, ctx->int_table_length, 4);
    fill(ctx->short_table, ctx->short_table_length, 2);
    fill(ctx->fixed_table, ctx->fixed_table_length, 4);
    auto* tokens = static_cast<TokenVariableRef*>(region_address(ctx->token_table));
    // Token entries point at the whole cell, so here type and selector are overwritten too and
    // reset_globals has to write them again, not just clear. The first 20 entries are enough, as
    // the rest name the same cells.
    for (int i = 0; i < 20; ++i) std::memset(tokens[i].cell, 0x7A, 4 + tokens[i].unit_size);
    reset_globals(ctx);
    auto all_zero = [](std::uint32_t table, std::int32_t length, std::size_t width) {
        auto* entries = static_cast<VariableEntry*>(region_address(table));
        for (std::int32_t i = 0; i < length; ++i) {
            for (std::size_t b = 0; b < width; ++b) {
                if (static_cast<std::uint8_t*>(entries[i].value)[b] != 0) return false;
            }
        }
        return true;
    };
    // This includes the begin and end pointer variables, which stay 0 until reset_rule_state fills
    // them again.
    EXPECT_TRUE(all_zero(ctx->pointer_table, ctx->pointer_table_length, 4));
    EXPECT_TRUE(all_zero(ctx->int_table, ctx->int_table_length, 4));
    EXPECT_TRUE(all_zero(ctx->short_table, ctx->short_table_length, 2));
    EXPECT_TRUE(all_zero(ctx->fixed_table, ctx->fixed_table_length, 4));
    for (int i = 0; i < 20; ++i) {
        const auto* cell = static_cast<const std::uint8_t*>(tokens[i].cell);
        std::int16_t type, selector;
        std::memcpy(&type, cell, 2);
        std::memcpy(&selector, cell + 2, 2);
        EXPECT_EQ(type, static_cast<std::int16_t>(tokens[i].stream));
        EXPECT_EQ(selector, -1);
    }
    // The types of the cells stay.
    std::int16_t type;
    // The first place of the layout is a unit reference, whose type was written at creation and is
    // not rewritten by the fill above.
    std::memcpy(&type, context_bytes(ctx) + kGlobalPlaces[0].offset, 2);
    EXPECT_EQ(type, kTypeUnitRef);

    // A restart rebuilds the structure and points the begin and end
    // pointer variables at it again.
    ASSERT_EQ(reset_rule_state(ctx), 1);
    EXPECT_EQ(pointer_value(ctx->begin_pointer), first_sync(ctx));
    EXPECT_EQ(pointer_value(ctx->end_pointer), last_sync(ctx));
    // With the structure mode changed, the syncs stay as they are.
    rule_state_of(ctx).structure_mode = 0;
    // Remembered before the reset, so that the comparison shows the same sync still in place and
    // not merely a valid one.
    const std::uint32_t begin = first_sync(ctx);
    ASSERT_EQ(reset_rule_state(ctx), 1);
    EXPECT_EQ(first_sync(ctx), begin);

    close_and_destroy(ctx);
    EXPECT_TRUE(same_census(arena_census(), before));
}

TEST_F(EngineContext, ResetFailsWhenTheSyncsCannotBeRebuilt) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(start_program(ctx, 0, nullptr), 1);
    arena_fail_after(1);
    const int answer = reset_rule_state(ctx);
    // Disarmed before the result is checked and the context closed, so that no refusal is left
    // over for a later allocation.
    arena_fail_after(0);
    EXPECT_EQ(answer, 0);
    // A failed reset must still leave a context that can be closed in the normal way.
    close_and_destroy(ctx);
}

// The three context primitives as the rule program reaches them: by symbol
// number, with region values converted by the symbols' masks.
TEST_F(EngineContext, ContextPrimitivesServeTheirSymbols) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(start_program(ctx, 0, nullptr), 1);
    const SymbolTable& t = symbol_table();
    // Looks up function and mask under the same symbol number. Every argument is a 32-bit word,
    // either a plain number or a region value, and the mask decides which of them are turned into
    // addresses.
    auto call = [&](std::uint32_t symbol, std::initializer_list<std::uint32_t> args) {
        const std::vector<std::uint32_t> words(args);
        return call_symbol_n(t.functions[symbol], t.masks[symbol], words.data(),
                             static_cast<std::int32_t>(words.size()));
    };
    // Cells must come from the region, because a rule program can name them only by region value.
    // The 8 zeroed bytes are the type, the 16-bit value and an unused 32-bit value.
    auto cell = [](std::int16_t type, std::int16_t value) {
        auto* c = static_cast<std::int16_t*>(region_calloc(1, 8));
        c[0] = type;
        c[1] = value;
        return c;
    };
    const std::uint32_t context = region_value(ctx);

    // setNonSequential: count 3, the third cell names "inp"; the walk
    // stops at the padding after the last argument.
    std::int16_t* count = cell(kTypeInt16, 5);
    // An integer cell names a stream by its value, the token cell on the next line by its type;
    // both forms are mixed in one call on purpose. The count cell holds 5 while only two stream
    // cells follow, so the count alone cannot end the list.
    std::int16_t* word = cell(kTypeInt16, kStreamWord);
    std::int16_t* inp_token = cell(kStreamInp, 0);
    EXPECT_EQ(call(78, {context, region_value(count), region_value(word), region_value(inp_token)}), 0u);
    const auto* flags = nonseq_flags_of(ctx);
    for (int s = 0; s < 9; ++s) EXPECT_EQ(flags[s], s == kStreamWord || s == kStreamInp ? 1 : 0) << s;
    const auto* list = static_cast<const std::uint8_t*>(region_address(ruvel_of(ctx).nonseq_list));
    EXPECT_EQ(list[0], kStreamWord);
    EXPECT_EQ(list[1], kStreamInp);
    // 255 closes the list and is no stream number, so readers need no separate count.
    EXPECT_EQ(list[2], 255);

    // initruvel over all nine streams: the structure is the begin and end
    // syncs again and the scan stands at its start.
    auto* all = static_cast<std::uint8_t*>(region_calloc(1, 9));
    for (std::uint8_t s = 0; s < 9; ++s) all[s] = s;
    // Moves the scan away from its start, so the values expected after the call cannot simply be
    // left over from before.
    rule_state_of(ctx).scan_unit = ruvel_of(ctx).end_sync;
    rule_state_of(ctx).scan_origin = 0;
    // The number of streams is passed as a plain word, not in a cell, and the list as the region
    // value of a byte array.
    EXPECT_EQ(call(102, {context, 9, region_value(all)}), 0u);
    EXPECT_EQ(rule_state_of(ctx).scan_unit, 0u);
    EXPECT_EQ(rule_state_of(ctx).scan_origin, 1);
    // With the end sync directly after the begin sync in each of the nine streams, no other unit
    // is left between them.
    for (int s = 0; s < 9; ++s) EXPECT_EQ(unit_after(ctx, s, first_sync(ctx)), last_sync(ctx)) << s;
    // A partial count without a list resets nothing but the scan.
    rule_state_of(ctx).scan_origin = 0;
    EXPECT_EQ(call(102, {context, 3, 0}), 0u);
    EXPECT_EQ(rule_state_of(ctx).scan_origin, 1);

    // init_user_dicts: the three dictionary-kind cells get 0, 1 and 2.
    std::int16_t* a = cell(kTypeInt16, 7);
    std::int16_t* b = cell(kTypeInt16, 7);
    std::int16_t* c = cell(kTypeInt16, 7);
    // -1 is no stream, so finding kStreamInp afterwards proves that the call recorded it.
    output_of(ctx)->user_dict_stream = -1;
    EXPECT_EQ(call(433, {context, region_value(a), region_value(b), region_value(c)}), 0u);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(output_of(ctx)->user_dict_stream, kStreamInp);
    close_and_destroy(ctx);
}

// Calls the functions directly, so the context and the count cell are plain pointers. The cells in
// the list remain region values, which setNonSequential translates itself.
TEST_F(EngineContext, NonSequentialStreamsAndUserDictionaries) {
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(start_program(ctx, 0, nullptr), 1);
    // Cells in the region: {type, short value, value}.
    auto cell = [](std::int16_t type, std::int16_t value) {
        auto* c = static_cast<std::int16_t*>(region_calloc(1, 8));
        c[0] = type;
        c[1] = value;
        return c;
    };
    std::int16_t* count = cell(kTypeInt16, 2);
    std::int16_t* word = cell(kTypeInt16, kStreamWord);
    std::int16_t* word_token = cell(kStreamWord, 0);  // a token cell names its stream by its type
    std::int16_t* nine = cell(kTypeInt16, 9);
    std::int16_t* phone = cell(kTypeInt16, kStreamPhone);
    // Both cells name the word stream, one by value and one by type. The stream must be listed
    // once, so the closing 255 follows at index 1.
    const std::uint32_t same[] = {region_value(word), region_value(word_token)};
    EXPECT_EQ(setNonSequential(ctx, count, same, 2), 0);
    // Flags and list are looked up once and read again after the second call, which works only
    // because setNonSequential updates them in place.
    const auto* flags = nonseq_flags_of(ctx);
    const auto* list = static_cast<const std::uint8_t*>(region_address(ruvel_of(ctx).nonseq_list));
    for (int s = 0; s < 9; ++s) EXPECT_EQ(flags[s], s == kStreamWord ? 1 : 0);
    EXPECT_EQ(list[0], kStreamWord);
    EXPECT_EQ(list[1], 255);

    // A stream number of 9 is no stream; a 0 cell stops the list early;
    // the previous streams are cleared first.
    count[1] = 3;
    // Traced: 9 is skipped, phone is taken and the 0 ends the walk, so the last cell is never
    // used. Word was set by the call before and must now be clear.
    const std::uint32_t mixed[] = {region_value(nine), region_value(phone), 0, region_value(word)};
    EXPECT_EQ(setNonSequential(ctx, count, mixed, 4), 0);
    for (int s = 0; s < 9; ++s) EXPECT_EQ(flags[s], s == kStreamPhone ? 1 : 0);
    EXPECT_EQ(list[0], kStreamPhone);
    EXPECT_EQ(list[1], 255);

    std::int16_t* a = cell(kTypeInt16, 7);
    std::int16_t* b = cell(kTypeInt16, 7);
    std::int16_t* c = cell(kTypeInt16, 7);
    output_of(ctx)->user_dict_stream = -1;
    EXPECT_EQ(init_user_dicts(ctx, a, b, c), 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(output_of(ctx)->user_dict_stream, kStreamInp);

    // The name passed in, the function's answer and the stream that the output record must hold
    // afterwards.
    struct StreamCase {
        const char* name;
        std::int32_t answer;
        std::int32_t recorded;
    };
    // The order matters, as each case starts from the stream recorded by the one before. Word
    // answers 3, and so do an empty, a null and an unknown name, which all record word as well;
    // the answer alone does not tell these apart. Phone and inp answer 0 and record themselves.
    const StreamCase cases[] = {{"phone", 0, kStreamPhone}, {"word", 3, kStreamWord}, {"", 3, kStreamWord},
                                {nullptr, 3, kStreamWord},  {"nope", 3, kStreamWord}, {"inp", 0, kStreamInp}};
    for (const StreamCase& sc : cases) {
        SCOPED_TRACE(sc.name ? sc.name : "null");
        EXPECT_EQ(setUserDictStream(ctx, sc.name), sc.answer);
        EXPECT_EQ(output_of(ctx)->user_dict_stream, sc.recorded);
    }
    for (std::int16_t* p : {count, word, word_token, nine, phone, a, b, c}) region_free(p);
    close_and_destroy(ctx);
}

// A language whose layout has no fixed-point variable gets no fixed table.
TEST_F(EngineContext, NoFixedPointVariablesNoFixedTable) {
    // The 0 entry counts towards global_count but adds no variable and takes no room in the
    // context.
    static const std::uint8_t layout[] = {kGlobalUnitRef, kGlobalUnitRef, kGlobalUnitRef, kGlobalInt16, 0,
                                          kGlobalToken};
    static const TokenVariableEntry token[] = {{kStreamInp, 6}};
    // A copy is altered, so the built-in record stays as it is for other tests. It is static
    // because contexts refer to their language by address.
    static LanguageRecord language = *builtin();
    language.global_layout = layout;
    language.global_count = sizeof layout;
    language.token_variables = token;
    // 176 bytes come before the globals, then three unit references of 8 bytes, one 16-bit cell of
    // 4 and one token cell of 4 + 6, which makes 214.
    language.context_size = 176 + 24 + 4 + 10;
    set_language_in_force(&language);
    // Lets this language's own lasting copies be made before the census is taken.
    context_destroy(context_create());
    const ArenaCensus before = arena_census();
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->fixed_table, 0u);
    EXPECT_EQ(ctx->fixed_table_length, 0);
    EXPECT_EQ(ctx->int_table_length, 0);
    // Twice the three unit references, as each table repeats its entries; in the same way the
    // single 16-bit integer gives a length of 2.
    EXPECT_EQ(ctx->pointer_table_length, 6);
    EXPECT_EQ(ctx->short_table_length, 2);
    const auto* tokens = static_cast<const TokenVariableRef*>(region_address(ctx->token_table));
    // 176 + 24 + 4 = 204: the token cell follows the 16-bit cell directly, with no gap for the 0
    // entry.
    EXPECT_EQ(static_cast<const std::uint8_t*>(tokens[0].cell) - context_bytes(ctx), 204);
    context_destroy(ctx);
    EXPECT_TRUE(same_census(arena_census(), before));
}

TEST_F(EngineContext, TearDownsIgnoreANullContext) {
    // Tear-downs may be reached without a context, so each of these three must return without
    // touching anything; the test passes if none of them crashes.
    term_program_context(nullptr);
    term_dict_store1(nullptr);
    term_dict_store2(nullptr);
}

// Works below context_create: the language is passed as an argument, and the block is allocated
// and released without any of the parts.
TEST(ContextBlock, HeaderHoldsTheLanguage) {
    EXPECT_EQ(context_alloc(nullptr), nullptr);
    EXPECT_EQ(context_language(nullptr), nullptr);
    context_free(nullptr);
    context_free(context_alloc(builtin()));  // the region exists from here on
    const ArenaCensus before = arena_census();
    void* ctx = context_alloc(builtin());
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(context_language(ctx), builtin());
    // The caller's pointer lies just behind the header, so one header back is the start of the
    // arena block. That is the address arena_block_info needs.
    const auto* header = static_cast<const ContextBlockHeader*>(ctx) - 1;
    EXPECT_EQ(header->reserved, 0u);
    std::uint32_t usable = 0;
    ASSERT_TRUE(arena_block_info(header, nullptr, &usable));
    // The block is measured from the header, so it must hold the 4232 bytes of the context and 16
    // more.
    EXPECT_GE(usable, 4232u + 16u);
    context_free(ctx);
    EXPECT_TRUE(same_census(arena_census(), before));
    arena_fail_after(1);
    // A refused allocation is answered with null and does not stop the process.
    EXPECT_EQ(context_alloc(builtin()), nullptr);
    arena_fail_after(0);
}

TEST(ContextBlock, FirstAllocationBuildsTheConfigurationText) {
    // The context is released at once, yet the text must still be there: it belongs to the
    // process, not to the context that caused it to be built.
    context_free(context_alloc(builtin()));
    ASSERT_NE(config_text(), nullptr);
    // The one language's text up to its 0xFF, then the closing 0xFF.
    const LanguageRecord& language = *builtin();
    ASSERT_EQ(config_text_length(), language.config_length);
    EXPECT_EQ(config_text_length(), 2280u);
    // Compares the first 2279 of the 2280 bytes; the last one is the closing byte, checked on its
    // own below.
    EXPECT_EQ(std::memcmp(config_text(), language.config_text, language.config_length - 1), 0);
    // Plain char may be signed, in which case 0xFF would read as -1 and never equal 255 without
    // the cast.
    EXPECT_EQ(static_cast<unsigned char>(config_text()[config_text_length() - 1]), 0xFF);
}

}  // namespace
}  // namespace lorvana
