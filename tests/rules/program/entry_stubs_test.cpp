// The entry stubs, the symbol adapters, the entry points and the
// placeholders of unwritten bodies and unbuilt primitives, seen through a
// recording dispatcher.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/region.h"
#include "recording_dispatch.h"
#include "rules/runtime/rule_abort.h"
#include "rules/runtime/rule_context.h"
#include "rules/program/body_table.h"
#include "rules/program/builtin_language.h"
#include "rules/program/entry_points.h"
#include "rules/program/entry_stubs.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/symbol_adapter.h"

namespace lorvana {
namespace {

class EntryStubs : public ::testing::Test {
protected:
    void SetUp() override {
        reset_recordings();
        block_ = region_malloc(64);
        ASSERT_NE(block_, nullptr);
        ctx_ = static_cast<RuleContext*>(block_);
        ctx_value_ = region_value(block_);
    }
    void TearDown() override { region_free(block_); }

    void* block_ = nullptr;
    RuleContext* ctx_ = nullptr;
    std::uint32_t ctx_value_ = 0;
};

TEST_F(EntryStubs, StubHandsItsRecordAndArgumentsInOrder) {
    recorded_dispatch().answer = 94;
    EXPECT_EQ(stubs::do_fric_amps(ctx_value_, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21), 94);
    const RecordedDispatch& d = recorded_dispatch();
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.ctx, ctx_);
    EXPECT_EQ(d.record, &kProcedureTable[156]);
    ASSERT_EQ(d.count, 12);
    EXPECT_EQ(d.args[0], ctx_value_);
    for (int i = 1; i < 12; ++i) EXPECT_EQ(d.args[i], static_cast<std::uint32_t>(10 + i)) << i;

    recorded_dispatch().answer = 0;
    EXPECT_EQ(stubs::RuvelProc_start(0), 0);
    EXPECT_EQ(d.ctx, nullptr);  // argument 0 of 0 is no context
    EXPECT_EQ(d.record, &kProcedureTable[271]);
    EXPECT_EQ(d.count, 1);
}

// Every procedure's stub, reached through its adapter (the symbol table's
// form of a call): its own record, its own argument count, the words in
// order.
template <std::size_t... P>
constexpr std::array<SymbolFunction, kProcedureCount> all_stub_adapters(std::index_sequence<P...>) {
    return {{typed_adapter<entry_stub<P>>...}};
}

TEST_F(EntryStubs, EveryStubHandsItsOwnRecord) {
    static constexpr auto kAdapters = all_stub_adapters(std::make_index_sequence<kProcedureCount>{});
    std::uint64_t words[12];
    for (std::uint32_t n = 0; n < kProcedureCount; ++n) {
        SCOPED_TRACE(kProcedureTable[n].name);
        words[0] = ctx_value_;
        for (std::uint64_t i = 1; i < 12; ++i) words[i] = 100 * n + i;
        recorded_dispatch().answer = static_cast<std::int32_t>(n);
        EXPECT_EQ(kAdapters[n](words), n);
        const RecordedDispatch& d = recorded_dispatch();
        ASSERT_EQ(d.record, &kProcedureTable[n]);
        ASSERT_EQ(d.count, static_cast<std::int32_t>(kProcedureTable[n].argument_count));
        EXPECT_EQ(d.ctx, ctx_);
        for (std::int32_t i = 1; i < d.count; ++i) ASSERT_EQ(d.args[i], 100 * n + i);
    }
    EXPECT_EQ(recorded_dispatch().calls, static_cast<int>(kProcedureCount));
}

TEST_F(EntryStubs, NamedStubsAreTheProceduresStubs) {
    EXPECT_EQ(stubs::tok_dict, entry_stub<0>);
    EXPECT_EQ(stubs::do_fric_amps, entry_stub<156>);
    EXPECT_EQ(stubs::set_phrase_defaults, entry_stub<784>);
}

TEST_F(EntryStubs, ProcedureSymbolsCallTheStubsWithTheWordsUnchanged) {
    const SymbolTable& t = symbol_table();
    // Symbol 6 is por_tok_dict, procedure 447, with two arguments besides
    // the context.
    ASSERT_EQ(symbol_procedure(6), 447);
    const std::uint64_t words[] = {ctx_value_, 0xFFFFFFFFu, 7};
    recorded_dispatch().answer = -1;
    EXPECT_EQ(t.functions[6](words), 0xFFFFFFFFFFFFFFFFu);  // an i32 answer, sign-extended
    const RecordedDispatch& d = recorded_dispatch();
    EXPECT_EQ(d.record, &kProcedureTable[447]);
    ASSERT_EQ(d.count, 3);
    EXPECT_EQ(d.args[1], 0xFFFFFFFFu);
    EXPECT_EQ(d.args[2], 7u);
    recorded_dispatch().answer = 94;
    EXPECT_EQ(t.functions[6](words), 94u);
}

struct EntryCase {
    std::int32_t (*entry)(RuleContext*);
    std::uint32_t procedure;
};

TEST_F(EntryStubs, EntryPointsRunTheirProcedures) {
    const LanguageRecord& r = builtin_language();
    const EntryCase kCases[] = {
        {r.entry_start, 271}, {r.entry_end, 285}, {r.entry_flush, 66},
        {r.entry_process_sentences, 274}, {r.entry_process_remaining, 272}, {r.entry_main, 270}};
    EXPECT_EQ(r.entry_start, &entry_start);
    for (const EntryCase& c : kCases) {
        SCOPED_TRACE(kProcedureTable[c.procedure].name);
        ASSERT_NE(c.entry, nullptr);
        recorded_dispatch().answer = 94;
        EXPECT_EQ(c.entry(ctx_), 94);
        const RecordedDispatch& d = recorded_dispatch();
        EXPECT_EQ(d.record, &kProcedureTable[c.procedure]);
        EXPECT_EQ(d.count, 1);
        EXPECT_EQ(d.args[0], ctx_value_);
        EXPECT_EQ(d.ctx, ctx_);
        EXPECT_EQ(c.entry(nullptr), 94);
        EXPECT_EQ(d.args[0], 0u);
        EXPECT_EQ(d.ctx, nullptr);
    }
}

// Adapters of primitives with other parameter and answer types.
std::int32_t negate(std::int16_t v) { return -v; }
std::uint32_t low_word(std::uint64_t* p, std::uint32_t add) { return static_cast<std::uint32_t>(*p) + add; }
std::uint64_t* same_pointer(std::uint64_t* p) { return p; }
int g_touched = 0;
void touch(std::int32_t v) { g_touched = v; }

TEST(SymbolAdapter, ConvertsParametersAndAnswersByType) {
    std::uint64_t cell = 40;
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&cell));
    const std::uint64_t five[] = {5};
    EXPECT_EQ(typed_adapter<&negate>(five), 0xFFFFFFFFFFFFFFFBu);
    const std::uint64_t low_args[] = {address, 0x100000002u};  // only the low 32 bits of a value count
    EXPECT_EQ(typed_adapter<&low_word>(low_args), 42u);
    const std::uint64_t pointer_args[] = {address};
    EXPECT_EQ(typed_adapter<&same_pointer>(pointer_args), address);
    const std::uint64_t null_args[] = {0};
    EXPECT_EQ(typed_adapter<&same_pointer>(null_args), 0u);
    const std::uint64_t touch_args[] = {0xFFFFFFFFu};
    EXPECT_EQ(typed_adapter<&touch>(touch_args), 0u);
    EXPECT_EQ(g_touched, -1);
}

// Runs `body` in a child process with RUVEL_RULE_TRACE set or unset (the
// environment is read once per process) and answers what the child wrote
// on standard error; the child's exit status must be 0.
template <typename Body>
std::string child_stderr(bool trace, Body body) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        dup2(pipe_fds[1], 2);
        if (trace) {
            setenv("RUVEL_RULE_TRACE", "", 1);
        } else {
            unsetenv("RUVEL_RULE_TRACE");
        }
        _exit(body() ? 0 : 1);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "<child failed>";
    return text;
}

bool unwritten_bodies_fail() {
    // tok_dict (0) twice, RuvelProc_start (271) once.
    const std::uint32_t args[3] = {0, 0, 0};
    for (std::uint32_t n : {0u, 0u, 271u}) {
        if (body_written(n)) return false;
        if (procedure_body(n)(nullptr, args, 3) != 94) return false;
    }
    return true;
}

TEST(Placeholders, UnwrittenBodyFailsAndSaysSoOnceWhenTraced) {
    EXPECT_EQ(child_stderr(true, unwritten_bodies_fail),
              "# tok_dict has no body yet: fails\n# RuvelProc_start has no body yet: fails\n");
    EXPECT_EQ(child_stderr(false, unwritten_bodies_fail), "");
}

bool unbuilt_primitive_aborts() {
    // A context with only its rule state: no rules run, so the abort sets
    // the flag and returns.
    auto* ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
    auto* state = static_cast<RuleState*>(region_calloc(1, sizeof(RuleState)));
    ctx->rule_state = region_value(state);
    const std::uint64_t words[] = {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ctx)), 0, 0,
                                   0, 0, 0};
    if (!primitive_placeholder(1)) return false;  // ventproc
    if (symbol_table().functions[1](words) != 1) return false;
    return get_abort_flag(ctx) == 1;
}

TEST(Placeholders, UnbuiltPrimitiveAbortsTheRulesAndSaysSoWhenTraced) {
    EXPECT_EQ(child_stderr(true, unbuilt_primitive_aborts),
              "# ventproc is not built yet: the rules are aborted\n");
    EXPECT_EQ(child_stderr(false, unbuilt_primitive_aborts), "");
    EXPECT_FALSE(primitive_placeholder(0));
    EXPECT_FALSE(primitive_placeholder(6));  // a procedure symbol
    EXPECT_FALSE(primitive_placeholder(kSymbolCount));
}

}  // namespace
}  // namespace lorvana
