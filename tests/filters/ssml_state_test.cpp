// The SSML parse state: its stacks, its output rule and its reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "filters/ssml_stacks.h"
#include "filters/ssml_state.h"
#include "filters/ssml_test_support.h"

namespace lorvana {
namespace {

// The stack stores runs of equal values. Pushing 50, 50, 50, 60 makes two entries, 50 three times
// and 60 once, so top, the index of the last entry, is 1 while count, the number of values held,
// is 4. Reading or popping an empty stack gives -1.
TEST(SsmlStacksTest, RunLengthStackCountsRepeats) {
    RunLengthStack s{};
    ASSERT_TRUE(run_length_stack_make(&s));
    EXPECT_EQ(run_length_stack_top(&s), -1);
    EXPECT_EQ(run_length_stack_pop(&s), -1);
    for (int v : {50, 50, 50, 60}) ASSERT_TRUE(run_length_stack_push(&s, v));
    EXPECT_EQ(s.top, 1);  // two entries
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(run_length_stack_pop(&s), 60);
    EXPECT_EQ(run_length_stack_pop(&s), 50);
    EXPECT_EQ(run_length_stack_pop(&s), 50);
    EXPECT_EQ(run_length_stack_top(&s), 50);
    EXPECT_EQ(s.count, 1);
    // This takes the last copy of 50, so its entry goes too and top falls back to -1.
    EXPECT_EQ(run_length_stack_pop(&s), 50);
    EXPECT_EQ(run_length_stack_pop(&s), -1);
    EXPECT_EQ(s.top, -1);
    run_length_stack_free(&s);
    // A freed stack is invalid, not just empty, yet reading it still gives -1, so only the valid
    // check tells the two apart.
    EXPECT_FALSE(run_length_stack_valid(&s));
    EXPECT_FALSE(run_length_stack_push(&s, 1));  // damaged: nothing changes
    EXPECT_EQ(run_length_stack_top(&s), -1);
}

TEST(SsmlStacksTest, StacksGrowPastTheirFirstCapacity) {
    RunLengthStack values{};
    LanguageStack languages{};
    StringStack texts{};
    ASSERT_TRUE(run_length_stack_make(&values));
    ASSERT_TRUE(language_stack_make(&languages));
    ASSERT_TRUE(string_stack_make(&texts));
    // The values differ on each turn, so no push merges with the one before and each takes a new
    // entry. The language number is shifted into the upper half of the code because a change in
    // the variant byte alone would merge.
    for (int i = 0; i < 3 * kStackInitialCapacity; ++i) {
        ASSERT_TRUE(run_length_stack_push(&values, i));
        ASSERT_TRUE(language_stack_push(&languages, SsmlLanguage{static_cast<std::uint32_t>(i) << 16, 1}));
        ASSERT_TRUE(string_stack_push(&texts, std::to_string(i).c_str()));
    }
    // Positions count from 1 at the bottom: 1 is the first text pushed and 60 the last, "59".
    // Positions 0 and 61 lie just outside and give null.
    EXPECT_STREQ(string_stack_get(&texts, 1), "0");
    EXPECT_STREQ(string_stack_get(&texts, 3 * kStackInitialCapacity), "59");
    EXPECT_EQ(string_stack_get(&texts, 0), nullptr);
    EXPECT_EQ(string_stack_get(&texts, 3 * kStackInitialCapacity + 1), nullptr);
    for (int i = 3 * kStackInitialCapacity - 1; i >= 0; --i) {
        ASSERT_EQ(run_length_stack_pop(&values), i);
        ASSERT_EQ(language_stack_pop(&languages).code, static_cast<std::uint32_t>(i) << 16);
        // Popping hands the text over to the caller, who must release it with std::free; reading
        // by position or from the top does not.
        char* text = string_stack_pop(&texts);
        ASSERT_STREQ(text, std::to_string(i).c_str());
        std::free(text);
    }
    EXPECT_EQ(string_stack_pop(&texts), nullptr);
    EXPECT_EQ(string_stack_top(&texts), nullptr);
    run_length_stack_free(&values);
    language_stack_free(&languages);
    string_stack_free(&texts);
}

TEST(SsmlStacksTest, LanguagesMergeBySameDialectAndFlag) {
    LanguageStack s{};
    ASSERT_TRUE(language_stack_make(&s));
    EXPECT_EQ(language_stack_top(&s).code, 0u);
    language_stack_push(&s, SsmlLanguage{0x70000, 1});
    language_stack_push(&s, SsmlLanguage{0x70300, 1});  // variant byte ignored: merged
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.count, 2);
    language_stack_push(&s, SsmlLanguage{0x70000, 0});  // not spoken: its own entry
    EXPECT_EQ(s.top, 1);
    EXPECT_EQ(language_stack_pop(&s).flag, 0u);
    // The merged entry keeps the code that was pushed first, so 0x70000 comes back and not
    // 0x70300. One of its two uses is left, which the next checks read.
    EXPECT_EQ(language_stack_pop(&s).code, 0x70000u);
    EXPECT_EQ(language_stack_top(&s).code, 0x70000u);
    EXPECT_EQ(language_stack_top(&s).flag, 1u);
    language_stack_free(&s);

    char text[16];
    // The upper half 0x11 gives 17 and the lowest byte gives 1; the variant byte 03 between them
    // is left out of the text.
    language_text(0x110301, text, sizeof text);
    EXPECT_STREQ(text, "17.1");
    EXPECT_TRUE(language_same_dialect(0x70000, 0x70300));
    EXPECT_FALSE(language_same_dialect(0x70000, 0x70001));
}

class SsmlStateTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use state without
    // checking it.
    void SetUp() override { state = ssml_state_create(); ASSERT_NE(state, nullptr); }
    void TearDown() override { ssml_state_destroy(state); }
    // Null is turned into a marker so that a refused document can be told from one with empty
    // output.
    std::string output() const {
        const char* text = ssml_output_text(state);
        return text != nullptr ? text : "<null>";
    }
    SsmlState* state = nullptr;
};

// Without a host or defaults, reset answers 0 but still fills the stacks with fallback values, so
// the top calls have something to read. Once defaults are set, the same call answers 1 and uses
// them.
TEST_F(SsmlStateTest, ResetWithoutHostOrDefaultsIsNotReady) {
    EXPECT_EQ(ssml_state_reset(state), 0);
    EXPECT_EQ(ssml_top_voice(state), 1);
    EXPECT_EQ(ssml_top_volume(state), 92);
    EXPECT_EQ(ssml_top_language(state).code, 0x10000u);
    EXPECT_EQ(ssml_top_language(state).flag, 1u);

    ssml_state_set_defaults(state, 4, 0x70000, 60);
    EXPECT_EQ(ssml_state_reset(state), 1);
    EXPECT_EQ(ssml_top_voice(state), 4);
    EXPECT_EQ(ssml_top_volume(state), 60);
    EXPECT_EQ(ssml_top_language(state).code, 0x70000u);
}

TEST_F(SsmlStateTest, ResetReadsTheHostAndClearsTheLastDocument) {
    test::SsmlTestHost host;
    host.voice = 6;
    host.volume = 70;
    HostServices* services = host_services_create(&host);
    ssml_state_set_host(state, services);
    // These fields and the extra voice are leftovers of an earlier document. The checks after the
    // reset show that none of them survives, and a voice count of 1 shows that the stack was
    // rebuilt, not pushed onto.
    state->error = 1;
    state->ignore_depth = 3;
    state->pending_space = 1;
    ssml_push_voice(state, 2);

    EXPECT_EQ(ssml_state_reset(state), 1);
    EXPECT_EQ(state->error, 0);
    EXPECT_EQ(state->ignore_depth, 0);
    EXPECT_EQ(state->pending_space, 0);
    EXPECT_EQ(state->voices.count, 1);
    EXPECT_EQ(ssml_top_voice(state), 6);
    EXPECT_EQ(ssml_top_volume(state), 70);
    // The host's dialect is 0x70000 while the fallback is 0x10000, so this value shows that the
    // host was asked.
    EXPECT_EQ(ssml_top_language(state).code, 0x70000u);
    EXPECT_EQ(host.services.loaded, 1);
    EXPECT_EQ(ssml_state_reset(state), 1);
    EXPECT_EQ(host.services.loaded, 2);
    EXPECT_EQ(host.services.freed, 1);  // the list of the last reset
    // The state still holds a voice list from the local host, so it must be destroyed while that
    // host and its services exist. TearDown runs after the locals are gone; the null pointer keeps
    // it from destroying the state twice.
    ssml_state_destroy(state);
    state = nullptr;
    EXPECT_EQ(host.services.freed, 2);
    host_services_destroy(services);
}

// A pending space is used up by the next append, whether or not it is written: it comes out before
// "12" but is dropped before "ab", which gives "a 12ab".
TEST_F(SsmlStateTest, AppendHonoursPendingSpaceAndIgnoredElements) {
    ssml_state_set_defaults(state, 1, 0x70000, 92);
    ASSERT_EQ(ssml_state_reset(state), 1);
    ssml_output_begin(state);
    ssml_output_append(state, "a");
    state->pending_space = 1;
    ssml_output_append(state, "12");
    EXPECT_EQ(state->pending_space, 0);
    state->pending_space = 1;
    ssml_output_append(state, "ab");
    EXPECT_EQ(state->pending_space, 0);
    EXPECT_EQ(output(), "a 12ab");

    state->ignore_depth = 1;  // a desc is open
    EXPECT_EQ(ssml_output_append(state, "hidden"), 0u);
    state->ignore_depth = 0;
    // Flag 0 marks a language that is not spoken. While it is on top, output is off and append
    // adds nothing, answering 0.
    ssml_push_language(state, SsmlLanguage{0x10000, 0});
    EXPECT_EQ(ssml_output_append(state, "silent"), 0u);
    EXPECT_EQ(ssml_output_enabled(state), 0);
    // Removing the silent language turns output on again, and the unchanged text shows that
    // nothing suppressed was kept for later.
    ssml_pop_language(state);
    EXPECT_EQ(output(), "a 12ab");

    // A refusal hides the text already collected: the output reads as null, not as "a 12ab".
    state->refusal = 1;
    EXPECT_EQ(output(), "<null>");
}

TEST_F(SsmlStateTest, OutputGrowsPastItsFirstCapacity) {
    ssml_state_set_defaults(state, 1, 0x70000, 92);
    ASSERT_EQ(ssml_state_reset(state), 1);
    ssml_output_begin(state);
    std::string expected;
    // The pieces add up to 10 * 3 + 90 * 4 + 600 * 5 = 3390 bytes, enough to force the buffer to
    // grow while its earlier content must be kept.
    for (int i = 0; i < 700; ++i) {
        const std::string piece = "w" + std::to_string(i) + " ";
        ssml_output_append(state, piece.c_str());
        expected += piece;
    }
    EXPECT_EQ(output(), expected);
    EXPECT_GT(state->output_capacity, kSsmlOutputCapacity);
    // Beginning a new output empties the text and also brings the capacity back to its first size,
    // so one long document does not leave a large buffer behind.
    ssml_output_begin(state);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(state->output_capacity, kSsmlOutputCapacity);
}

TEST_F(SsmlStateTest, StackMisuseAndDepthUnderflowAreErrors) {
    ssml_state_set_defaults(state, 1, 0x70000, 92);
    ASSERT_EQ(ssml_state_reset(state), 1);
    // The depth is already 0 after the reset, so lowering it is an underflow and sets the error
    // flag. The flag stays set until a reset, hence the resets between the cases.
    ssml_depth_decrement(state, &state->ignore_depth);
    EXPECT_EQ(state->error, 1);
    ASSERT_EQ(ssml_state_reset(state), 1);
    // The reset put default voice 1 on the stack, so the first pop is valid. The second finds the
    // stack empty, answers -1 and sets the error.
    EXPECT_EQ(ssml_pop_voice(state), 1);
    EXPECT_EQ(state->error, 0);
    EXPECT_EQ(ssml_pop_voice(state), -1);
    EXPECT_EQ(state->error, 1);
    ASSERT_EQ(ssml_state_reset(state), 1);
    EXPECT_EQ(ssml_pop_text(state, &state->pitches), nullptr);
    EXPECT_EQ(state->error, 1);
}

// The list alternates names and values and ends at a null name. Both the stored name and the one
// asked for may differ in case, blanks around a stored name are skipped, and a mere beginning such
// as "vers" does not match.
TEST(SsmlAttributeTest, NamesTrimmedAndCaseIgnored) {
    const char* const attributes[] = {" Version ", "1.0", "xml:lang", "pt-BR", "time", nullptr, nullptr};
    EXPECT_STREQ(ssml_attribute(attributes, "version"), "1.0");
    EXPECT_STREQ(ssml_attribute(attributes, "XML:LANG"), "pt-BR");
    EXPECT_EQ(ssml_attribute(attributes, "time"), nullptr);  // a name without value ends the list
    EXPECT_EQ(ssml_attribute(attributes, "vers"), nullptr);
    EXPECT_EQ(ssml_attribute(nullptr, "version"), nullptr);

    const char* start = nullptr;
    std::size_t length = 0;
    // The result is a start pointer and a length, not a terminated string, so the check builds its
    // string from both. Blanks inside the text stay.
    ssml_trim(" \t x y \n", 8, &start, &length);
    EXPECT_EQ(std::string(start, length), "x y");
    ssml_trim("   ", 3, &start, &length);
    EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace lorvana
