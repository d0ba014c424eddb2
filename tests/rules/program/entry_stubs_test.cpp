// The entry stubs, the symbol adapters, the entry points and the
// placeholders of unwritten bodies and unbuilt primitives. The real
// dispatcher runs every call; what a stub handed on shows in the rule
// trace, read from a fresh process (the trace level is decided once per
// process). Every body is written and every primitive built, so a body or
// primitive is made absent for a test by putting its placeholder in its
// place.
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
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/program/symbol_table.h"
#include "rules/procedures/procedure_test_support.h"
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

// The last symbol that calls a procedure of two arguments (three words,
// the context first).
std::uint32_t two_argument_procedure_symbol() {
    for (std::uint32_t s = kSymbolCount; s-- > 0;) {
        const std::int32_t p = symbol_procedure(s);
        if (p >= 0 && kProcedureTable[p].argument_count == 3) return s;
    }
    return kSymbolCount;
}

// The stand-in of every procedure in the stub test: it fails without
// touching the context, which the stubs are called without.
std::int32_t failing_body(RuleContext*, const std::uint32_t*, std::int32_t) { return 94; }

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

// In the child: without a context (word 0 is 0), every stub reaches its
// procedure's stand-in through the dispatcher and fails. (A written body
// needs a context.) The child ends with its process, stand-ins and all.
TEST(EntryStubsChild, EveryStubDispatches) {
    if (!in_rerun()) GTEST_SKIP();
    LanguageInForce language;
    for (std::uint32_t n = 0; n < kProcedureCount; ++n) ASSERT_TRUE(set_test_body(n, &failing_body));
    static constexpr auto kAdapters = all_stub_adapters(std::make_index_sequence<kProcedureCount>{});
    std::uint64_t words[12];
    for (std::uint32_t n = 0; n < kProcedureCount; ++n) {
        words[0] = 0;
        for (std::uint64_t i = 1; i < 12; ++i) words[i] = 100 * n + i;
        ASSERT_EQ(kAdapters[n](words), 94u) << n;
    }
    // A named stub, a procedure symbol and the entry points, in the order
    // of kEntryProcedures.
    EXPECT_EQ(stubs::do_fric_amps(0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21), 94);
    const std::uint64_t symbol_words[] = {0, 0xFFFFFFFFu, 7};
    ASSERT_LT(two_argument_procedure_symbol(), kSymbolCount);
    EXPECT_EQ(symbol_table().functions[two_argument_procedure_symbol()](symbol_words), 94u);
    const LanguageRecord& r = builtin_language();
    const decltype(r.entry_start) entries[] = {r.entry_start,           r.entry_end,
                                               r.entry_flush,           r.entry_process_sentences,
                                               r.entry_process_remaining, r.entry_main};
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        ASSERT_NE(entries[k], nullptr);
        EXPECT_EQ(entries[k](nullptr), 94) << kEntryProcedures[k];
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(EntryStubs, EveryStubHandsItsOwnRecordAndArgumentsInOrder) {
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
        std::uint32_t words[12] = {0};
        for (std::uint32_t i = 1; i < 12; ++i) words[i] = 100 * n + i;
        expect_rule(kProcedureTable[n].name, words, kProcedureTable[n].argument_count);
    }
    const std::uint32_t fric[12] = {0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    expect_rule("do_fric_amps", fric, 12);
    const std::uint32_t through_symbol[3] = {0, 0xFFFFFFFFu, 7};
    expect_rule(kProcedureTable[symbol_procedure(two_argument_procedure_symbol())].name, through_symbol, 3);
    const std::uint32_t none[1] = {0};
    for (std::uint32_t p : kEntryProcedures) expect_rule(kProcedureTable[p].name, none, 1);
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
    const std::uint32_t written = kProcedureCount - 1;
    ASSERT_TRUE(body_written(written));
    const std::uint32_t args[2] = {7, 0};

    // A written body gives way to the stand-in, and is the one that runs
    // again once the stand-in is taken back.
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

// The two procedures made absent in the placeholder test.
constexpr std::uint32_t kTwiceAbsent = kProcedureCount - 1;
constexpr std::uint32_t kOnceAbsent = kProcedureCount - 2;

TEST(PlaceholdersChild, UnwrittenBodies) {
    if (!in_rerun()) GTEST_SKIP();
    // One absent procedure twice, another once, through the dispatcher's
    // own entries.
    ASSERT_TRUE(set_test_body(kTwiceAbsent, placeholder_body(kTwiceAbsent)));
    ASSERT_TRUE(set_test_body(kOnceAbsent, placeholder_body(kOnceAbsent)));
    const std::uint32_t args[3] = {0, 0, 0};
    for (std::uint32_t n : {kTwiceAbsent, kTwiceAbsent, kOnceAbsent}) {
        EXPECT_EQ(procedure_body(n)(nullptr, args, 3), 94) << n;
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(Placeholders, UnwrittenBodyFailsAndSaysSoOnceWhenTraced) {
    EXPECT_EQ(rerun_alone("PlaceholdersChild.UnwrittenBodies", ""),
              std::string("# ") + kProcedureTable[kTwiceAbsent].name + " has no body yet: fails\n# " +
                  kProcedureTable[kOnceAbsent].name + " has no body yet: fails\n");
    EXPECT_EQ(rerun_alone("PlaceholdersChild.UnwrittenBodies", nullptr), "");
    EXPECT_NE(placeholder_body(kTwiceAbsent), placeholder_body(kOnceAbsent));
    EXPECT_EQ(placeholder_body(kProcedureCount), nullptr);
}

// The registration of the language's voices, with the voice primitive
// made absent in its row: the rules are aborted at its first call, so the
// outermost procedure is left at once and no phoneme is registered.
constexpr std::uint32_t kRegisterLanguages = procedure_numbered("RuvelProc_registerLanguages");
constexpr std::uint32_t kVoiceCall = primitive_symbol("registerVoice");
constexpr std::uint32_t kPhonemeCall = primitive_symbol("registerPhoneme");

int g_phonemes_registered = 0;
std::uint64_t count_phoneme(const std::uint64_t*) {
    ++g_phonemes_registered;
    return 0;
}

class UnbuiltPrimitiveChild : public test::RowReplacingTest {
protected:
    void SetUp() override {
        RowReplacingTest::SetUp();
        if (HasFatalFailure()) return;
        replace_row(kVoiceCall, unbuilt_primitive_stand_in(kVoiceCall));
        replace_row(kPhonemeCall, &count_phoneme);
        g_phonemes_registered = 0;
    }
};

TEST_F(UnbuiltPrimitiveChild, AbortsTheRegistration) {
    if (!in_rerun()) GTEST_SKIP();
    EXPECT_EQ(run(kRegisterLanguages), 94);
    EXPECT_EQ(get_abort_flag(ctx_), 1);
    EXPECT_EQ(g_phonemes_registered, 0);
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(Placeholders, UnbuiltPrimitiveAbortsTheRulesAndSaysSoWhenTraced) {
    EXPECT_FALSE(primitive_placeholder(0));
    EXPECT_FALSE(primitive_placeholder(1));  // ventproc is built
    EXPECT_FALSE(primitive_placeholder(6));  // a procedure symbol
    EXPECT_FALSE(primitive_placeholder(kSymbolCount));
    EXPECT_EQ(unbuilt_primitive_stand_in(0), nullptr);
    EXPECT_EQ(unbuilt_primitive_stand_in(6), nullptr);
    EXPECT_EQ(unbuilt_primitive_stand_in(kSymbolCount), nullptr);
    EXPECT_NE(unbuilt_primitive_stand_in(kVoiceCall), symbol_table().functions[kVoiceCall]);
    const std::string traced = rerun_alone("UnbuiltPrimitiveChild.AbortsTheRegistration", "");
    EXPECT_NE(traced.find("# register_voices\n"
                          "# registerVoice is not built yet: the rules are aborted\n"
                          "# RuvelProc_registerLanguages left with 0000005e\n"),
              std::string::npos)
        << traced;
    EXPECT_EQ(traced.find("<child failed>"), std::string::npos) << traced;
    EXPECT_EQ(rerun_alone("UnbuiltPrimitiveChild.AbortsTheRegistration", nullptr), "");
}

}  // namespace
}  // namespace lorvana
