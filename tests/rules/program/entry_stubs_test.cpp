// The entry stubs, the symbol adapters, the entry points and the
// placeholders of unwritten bodies and unbuilt primitives. The real
// dispatcher runs every call; what a stub handed on shows in the rule
// trace, read from a fresh process (the trace level is decided once per
// process).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/body_table.h"
#include "rules/program/builtin_language.h"
#include "rules/program/entry_points.h"
#include "rules/program/entry_stubs.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/rerun_child.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/dispatch/symbol_adapter.h"

namespace lorvana {
namespace {

using test::in_rerun;
using test::rerun_alone;

// The built-in language in force for the test, the previous one back after.
class LanguageInForce {
public:
    LanguageInForce() : previous_(language_in_force()) {
        set_language_in_force(find_language(kPtbrVersionCode));
    }
    ~LanguageInForce() { set_language_in_force(previous_); }

private:
    const LanguageRecord* previous_;
};

// The procedures of the six entry points: start, end, flush, sentences,
// remaining text, main.
constexpr std::uint32_t kEntryProcedures[] = {271, 285, 66, 274, 272, 270};

// The last symbol that calls a procedure of two arguments still without a
// written body: its placeholder answers without a context.
std::uint32_t unwritten_procedure_symbol() {
    for (std::uint32_t s = kSymbolCount; s-- > 0;) {
        const std::int32_t p = symbol_procedure(s);
        if (p >= 0 && !body_written(static_cast<std::uint32_t>(p)) && kProcedureTable[p].argument_count == 3) return s;
    }
    return kSymbolCount;
}

std::string words_text(const std::uint32_t* words, std::uint32_t count) {
    std::string text;
    char buffer[16];
    for (std::uint32_t i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%08x", i == 0 ? "" : ", ", static_cast<unsigned>(words[i]));
        text += buffer;
    }
    return text;
}

// Every procedure's stub, reached through its adapter (the symbol table's
// form of a call).
template <std::size_t... P>
constexpr std::array<SymbolFunction, kProcedureCount> all_stub_adapters(std::index_sequence<P...>) {
    return {{typed_adapter<entry_stub<P>>...}};
}

// In the child: without a context (word 0 is 0), every stub of a procedure
// still unwritten reaches its placeholder body through the dispatcher and
// fails. (A written body needs a context.)
TEST(EntryStubsChild, EveryStubDispatches) {
    if (!in_rerun()) GTEST_SKIP();
    LanguageInForce language;
    static constexpr auto kAdapters = all_stub_adapters(std::make_index_sequence<kProcedureCount>{});
    std::uint64_t words[12];
    for (std::uint32_t n = 0; n < kProcedureCount; ++n) {
        if (body_written(n)) continue;
        words[0] = 0;
        for (std::uint64_t i = 1; i < 12; ++i) words[i] = 100 * n + i;
        ASSERT_EQ(kAdapters[n](words), 94u) << n;
    }
    // Named stubs (while their procedure is unwritten), a procedure symbol
    // and the entry points.
    if (!body_written(156)) {
        EXPECT_EQ(stubs::do_fric_amps(0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21), 94);
    }
    const std::uint64_t symbol_words[] = {0, 0xFFFFFFFFu, 7};
    ASSERT_LT(unwritten_procedure_symbol(), kSymbolCount);
    EXPECT_EQ(symbol_table().functions[unwritten_procedure_symbol()](symbol_words), 94u);
    // The entry points whose procedures are still unwritten (a written
    // body needs a context), in the order of kEntryProcedures.
    const LanguageRecord& r = builtin_language();
    const decltype(r.entry_start) entries[] = {r.entry_start,           r.entry_end,
                                               r.entry_flush,           r.entry_process_sentences,
                                               r.entry_process_remaining, r.entry_main};
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        ASSERT_NE(entries[k], nullptr);
        if (!body_written(kEntryProcedures[k])) {
            EXPECT_EQ(entries[k](nullptr), 94);
        }
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(EntryStubs, EveryStubHandsItsOwnRecordAndArgumentsInOrder) {
    // A written body needs a context, so only placeholders can be reached
    // this way; once every procedure is written there is none left.
    if (unwritten_procedure_symbol() == kSymbolCount) GTEST_SKIP() << "every procedure has its written body";
    const std::string trace = rerun_alone("EntryStubsChild.EveryStubDispatches", "1");
    ASSERT_EQ(trace.find("<child failed>"), std::string::npos) << trace.substr(trace.size() > 400 ? trace.size() - 400 : 0);
    std::size_t at = 0;
    std::uint32_t rule = 0;
    auto expect_rule = [&](const char* name, const std::uint32_t* words, std::uint32_t count) {
        const std::string line = "rule " + std::to_string(++rule) + ": " + name + "(" + words_text(words, count) + ")\n";
        const std::size_t found = trace.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
        const std::string closing = std::string("# ") + name + " left with 0000005e\n";
        const std::size_t left = trace.find(closing, at);
        ASSERT_NE(left, std::string::npos) << closing;
        at = left + closing.size();
    };
    for (std::uint32_t n = 0; n < kProcedureCount; ++n) {
        if (body_written(n)) continue;
        std::uint32_t words[12] = {0};
        for (std::uint32_t i = 1; i < 12; ++i) words[i] = 100 * n + i;
        expect_rule(kProcedureTable[n].name, words, kProcedureTable[n].argument_count);
    }
    const std::uint32_t fric[12] = {0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    if (!body_written(156)) {
        expect_rule("do_fric_amps", fric, 12);
    }
    const std::uint32_t through_symbol[3] = {0, 0xFFFFFFFFu, 7};
    expect_rule(kProcedureTable[symbol_procedure(unwritten_procedure_symbol())].name, through_symbol, 3);
    const std::uint32_t none[1] = {0};
    for (std::uint32_t p : kEntryProcedures) {
        if (!body_written(p)) expect_rule(kProcedureTable[p].name, none, 1);
    }
    EXPECT_NE(trace.find("rules run: " + std::to_string(rule) + ", steps: 0\n", at), std::string::npos);
}

TEST(EntryStubs, NamedStubsAreTheProceduresStubs) {
    EXPECT_EQ(stubs::tok_dict, entry_stub<0>);
    EXPECT_EQ(stubs::do_fric_amps, entry_stub<156>);
    EXPECT_EQ(stubs::set_phrase_defaults, entry_stub<784>);
    ASSERT_EQ(symbol_procedure(6), 447);  // por_tok_dict
    EXPECT_EQ(builtin_language().entry_start, &entry_start);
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

std::int32_t g_test_body_count = -1;
std::int32_t answer_the_count(RuleContext*, const std::uint32_t* args, std::int32_t count) {
    g_test_body_count = count;
    return static_cast<std::int32_t>(args[0]);
}

TEST(TestBodies, EveryWrittenBodyIsThere) {
    for (std::uint32_t n = 0; n < kProcedureCount; ++n) EXPECT_NE(procedure_body(n), nullptr) << n;
}

TEST(TestBodies, StandInUntilTakenBack) {
    std::uint32_t unwritten = kProcedureCount;
    std::uint32_t written = kProcedureCount;
    for (std::uint32_t n = kProcedureCount; n-- > 0;) {
        (body_written(n) ? written : unwritten) = n;
    }
    ASSERT_LT(written, kProcedureCount);
    const std::uint32_t args[2] = {7, 0};

    // A placeholder gives way to the stand-in and fails again once it is
    // taken back (while a procedure is still unwritten).
    if (unwritten < kProcedureCount) {
        const BodyFunction placeholder = procedure_body(unwritten);
        ASSERT_TRUE(set_test_body(unwritten, &answer_the_count));
        EXPECT_EQ(procedure_body(unwritten), placeholder);
        g_test_body_count = -1;
        EXPECT_EQ(procedure_body(unwritten)(nullptr, args, 2), 7);
        EXPECT_EQ(g_test_body_count, 2);
        ASSERT_TRUE(set_test_body(unwritten, nullptr));
        EXPECT_EQ(procedure_body(unwritten)(nullptr, args, 2), 94);
    }

    // A written body gives way too, and is the one that runs again once
    // the stand-in is taken back.
    const BodyFunction own = procedure_body(written);
    ASSERT_TRUE(set_test_body(written, &answer_the_count));
    EXPECT_EQ(procedure_body(written), own);
    g_test_body_count = -1;
    EXPECT_EQ(procedure_body(written)(nullptr, args, 2), 7);
    EXPECT_EQ(g_test_body_count, 2);
    ASSERT_TRUE(set_test_body(written, nullptr));
    EXPECT_TRUE(body_written(written));

    EXPECT_FALSE(set_test_body(kProcedureCount, &answer_the_count));
}

// The last procedure still without a written body other than `but`: the
// bodies are written from the lowest numbers up, so it stays unwritten
// longest.
std::uint32_t last_unwritten(std::uint32_t but = kProcedureCount) {
    for (std::uint32_t n = kProcedureCount; n-- > 0;) {
        if (n != but && !body_written(n)) return n;
    }
    return kProcedureCount;
}

TEST(PlaceholdersChild, UnwrittenBodies) {
    if (!in_rerun()) GTEST_SKIP();
    // One unwritten procedure twice, another once.
    const std::uint32_t args[3] = {0, 0, 0};
    for (std::uint32_t n : {last_unwritten(), last_unwritten(), last_unwritten(last_unwritten())}) {
        ASSERT_LT(n, kProcedureCount);
        EXPECT_FALSE(body_written(n));
        EXPECT_EQ(procedure_body(n)(nullptr, args, 3), 94);
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(Placeholders, UnwrittenBodyFailsAndSaysSoOnceWhenTraced) {
    if (last_unwritten(last_unwritten()) == kProcedureCount) GTEST_SKIP() << "fewer than two procedures are unwritten";
    EXPECT_EQ(rerun_alone("PlaceholdersChild.UnwrittenBodies", ""),
              std::string("# ") + kProcedureTable[last_unwritten()].name + " has no body yet: fails\n# " +
                  kProcedureTable[last_unwritten(last_unwritten())].name + " has no body yet: fails\n");
    EXPECT_EQ(rerun_alone("PlaceholdersChild.UnwrittenBodies", nullptr), "");
}

// The first primitive still standing in, or 0 when every one is built.
std::uint32_t first_placeholder() {
    for (std::uint32_t s = 1; s < kSymbolCount; ++s) {
        if (primitive_placeholder(s)) return s;
    }
    return 0;
}

TEST(PlaceholdersChild, UnbuiltPrimitive) {
    if (!in_rerun()) GTEST_SKIP();
    // A context with only its rule state: no rules run, so the abort sets
    // the flag and returns.
    auto* ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
    auto* state = static_cast<RuleState*>(region_calloc(1, sizeof(RuleState)));
    ctx->rule_state = region_value(state);
    std::uint64_t words[32] = {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ctx))};
    const std::uint32_t s = first_placeholder();
    EXPECT_EQ(symbol_table().functions[s](words), 1u);
    EXPECT_EQ(get_abort_flag(ctx), 1);
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(Placeholders, UnbuiltPrimitiveAbortsTheRulesAndSaysSoWhenTraced) {
    EXPECT_FALSE(primitive_placeholder(0));
    EXPECT_FALSE(primitive_placeholder(1));  // ventproc is built
    EXPECT_FALSE(primitive_placeholder(6));  // a procedure symbol
    EXPECT_FALSE(primitive_placeholder(kSymbolCount));
    const std::uint32_t s = first_placeholder();
    if (s == 0) GTEST_SKIP() << "every primitive is built";
    EXPECT_EQ(rerun_alone("PlaceholdersChild.UnbuiltPrimitive", ""),
              std::string("# ") + symbol_table().names[s] + " is not built yet: the rules are aborted\n");
    EXPECT_EQ(rerun_alone("PlaceholdersChild.UnbuiltPrimitive", nullptr), "");
}

}  // namespace
}  // namespace lorvana
