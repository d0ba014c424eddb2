// Reading the engine text into inp: tokens and blanks, the caret and the
// backslash, the acute accent, long tokens, how much get_input reads for a
// sentence, and the character counts of what was read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../program/stream_walk.h"
#include "platform/region/region.h"
#include "procedure_test_support.h"
#include "rules/procedures/text_input/text_input.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kStart = procedure_numbered("RuvelProc_start");
constexpr std::uint32_t kGettok = procedure_numbered("gettok");
constexpr std::uint32_t kGetTok = procedure_numbered("get_tok");
constexpr std::uint32_t kGetInput = procedure_numbered("get_input");
constexpr std::uint32_t kNoReadin = procedure_numbered("no_readin");
constexpr std::uint32_t kCountInput = procedure_numbered("count_input");
constexpr std::uint32_t kCountUnnormalized = procedure_numbered("count_unnormalized_inp");
constexpr std::uint32_t kPotentialSentEnd = procedure_numbered("potential_sent_end");
constexpr std::uint32_t kTextIndex = procedure_numbered("text_index");

constexpr int kLetterTypeField = 4;

// The inp text of the structure, blanks as spaces.
std::string inp_text(RuleContext* ctx) {
    std::string out = stream_field_text(ctx, kStreamInp, 0, true);
    for (std::size_t at; (at = out.find("' '")) != std::string::npos;) out.replace(at, 3, " ");
    return out;
}

// A sentence may end after a token that ends with a period.
std::int32_t period_ends_sentence(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    const std::string text = inp_text(ctx);
    return !text.empty() && text.back() == '.' ? kProcedureSucceeded : kProcedureFailed;
}

class InputReading : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(kStart), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
        // The sentence loop does not call these two yet (it would read on
        // for ever while no sentence is delimited): the tests put them in.
        stand_in_for(kGetTok, get_tok);
        stand_in_for(kGetInput, get_input);
    }
    // The engine input's reader takes a backslash as an escape and a line
    // end as a blank: a doubled backslash reaches the rules as one.
    void hand_in(const std::string& text) {
        std::string escaped;
        for (char c : text) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        ASSERT_EQ(setBufferText(command_of(ctx_)->input_pair, escaped.c_str()), 1);
        clearLogicalFileBuffer(ctx_, findLogicalFile(ctx_, "wordsin"));
    }
    // get_tok until it fails (at most 400 times).
    void read_all() {
        for (int k = 0; k < 400 && run(kGetTok) == kProcedureSucceeded; ++k) {
        }
    }
    std::string inp() const { return inp_text(ctx_); }
    std::string counts() const { return stream_field_text(ctx_, kStreamCharCount, 0); }
    std::int32_t pointer(const GlobalEntry& g) const { return word_of(g); }
    std::uint32_t place(const GlobalEntry& g) const { return static_cast<std::uint32_t>(word_of(g)); }
    // The characters of inp between two syncs, blanks as spaces.
    std::string text_between(std::uint32_t a, std::uint32_t b) const {
        char text[512] = "";
        if (copy_stream_text(ctx_, kStreamInp, a, b, text, sizeof text) == nullptr) return "";
        std::string out = text;
        for (std::size_t at; (at = out.find("' '")) != std::string::npos;) out.replace(at, 3, " ");
        return out;
    }
    // Is the next item right of the sync along inp a unit (no gap first)?
    bool unit_follows(std::uint32_t sync) const {
        return is_token(sync_view(sync, stream_count_of(ctx_)).fwd(kStreamInp));
    }
    // The sync after the unit of stream s that follows `sync` right away
    // (0 when a sync comes first).
    std::uint32_t after_unit(std::uint32_t sync, int s) const {
        const std::uint32_t next = sync_view(sync, stream_count_of(ctx_)).fwd(s);
        return is_token(next) ? token_right(next) : 0;
    }
    bool on_stream(std::uint32_t sync, int s) const { return sync_view(sync, stream_count_of(ctx_)).on(s); }
    // The sync that ends the k-th char_count unit (1 for the first).
    std::uint32_t end_of_count(int k) const {
        std::uint32_t at = begin_sync();
        for (int passed = 0, steps = 0; passed < k && steps < 1000; ++steps) {
            const std::uint32_t next = sync_view(at, stream_count_of(ctx_)).fwd(kStreamCharCount);
            passed += is_token(next) ? 1 : 0;
            at = is_token(next) ? token_right(next) : next;
        }
        return at;
    }

    // A call made as the sentence loop makes it, inside a test, where every
    // assignment is saved for undo. `deepest` is how far below its top the
    // backtracking stack was written meanwhile (its free part is filled with
    // a pattern first); `kept` that the top is back where it was.
    struct StackWatch {
        std::int32_t answer;
        std::int32_t deepest;
        bool kept;
        bool aborted;
    };
    StackWatch run_inside_a_test(std::uint32_t number, std::initializer_list<std::uint32_t> cells = {}) {
        constexpr std::uint8_t kUntouched = 0xA5;
        RuvelHeader& h = ruvel_of(ctx_);
        const std::uint32_t top = h.bs_top;
        const std::int32_t free = h.bs_free;
        auto* bytes = static_cast<std::uint8_t*>(region_address(top - static_cast<std::uint32_t>(free)));
        std::memset(bytes, kUntouched, static_cast<std::size_t>(free));
        rule_state_of(ctx_).undo_saving = 1;
        const std::int32_t answer = run(number, cells);
        std::int32_t untouched = 0;
        while (untouched < free && bytes[untouched] == kUntouched) ++untouched;
        return {answer, free - untouched, h.bs_top == top && h.bs_free == free,
                rule_state_of(ctx_).abort_flag.load() != 0};
    }
};

struct ReadCase {
    const char* text;
    const char* inp;     // what inp holds once everything is read
    const char* counts;  // the char_count units' values (the line end reads as a blank)
};

TEST_F(InputReading, TokensBlanksAndEscapesAsRead) {
    const ReadCase cases[] = {
        {"ab c", "ab c", "2 3 5"},
        {"a b", "a b", "1 2 4"},
        {"a  b", "a   b", "1 3 5"},        // a longer run: the blank and the two-character mark
        {"a    b", "a   b", "1 5 7"},
        {"  ab", "ab", "5"},               // leading spaces insert nothing
        {"ab  ", "ab", "4"},               // nor do trailing ones
        {"ab^cd", "ab", "2"},              // the caret ends the input
        {"a\\^b", "a^b", "5"},             // unless a backslash makes it a character
        {"a\\b", "ab", "4"},               // a backslash alone disappears
        {"a\\\\b", "a\\b", "5"},           // a doubled one is one backslash
        {"a\\\\\\b", "a\\b", "6"},         // three give one as well
        {"x\\", "x", "3"},                 // before the blank of the line end it disappears too
    };
    for (const ReadCase& c : cases) {
        hand_in(c.text);
        read_all();
        EXPECT_EQ(inp(), c.inp) << c.text;
        EXPECT_EQ(counts(), c.counts) << c.text;
        EXPECT_EQ(short_of(global::input_status), 1) << c.text;
        TearDown();  // a fresh context for the next text
        SetUp();
    }
}

TEST_F(InputReading, GettokLeavesTheSpaceAndTheNextCharacterPending) {
    hand_in("ab c");
    ASSERT_EQ(run(kGettok), kProcedureSucceeded);
    EXPECT_EQ(inp(), "ab");
    EXPECT_EQ(short_of(global::char_pending), 1);
    EXPECT_EQ(short_of(global::char_count_value), 2);
    ASSERT_EQ(run(kGettok), kProcedureSucceeded);  // the run of spaces: one blank, "c" waits
    EXPECT_EQ(inp(), "ab ");
    EXPECT_EQ(short_of(global::blank_read), 1);
    EXPECT_EQ(short_of(global::char_pending), 1);
    ASSERT_EQ(run(kGettok), kProcedureSucceeded);
    EXPECT_EQ(inp(), "ab c");
    ASSERT_EQ(run(kGettok), kProcedureSucceeded);  // the blank of the line end, then the end
    EXPECT_EQ(short_of(global::input_status), 1);
    EXPECT_EQ(short_of(global::blank_read), 1);
    EXPECT_EQ(run(kGettok), kProcedureSucceeded);  // the end again: what was read stands
    EXPECT_EQ(inp(), "ab c");
}

TEST_F(InputReading, NothingToReadFails) {
    hand_in("   ");
    EXPECT_EQ(run(kGetTok), kProcedureFailed);
    EXPECT_EQ(inp(), "");
    EXPECT_EQ(short_of(global::blank_read), 1);
    EXPECT_EQ(run(kGetTok), kProcedureFailed);  // exhausted
}

TEST_F(InputReading, EachTokenKeepsItsOwnCountUnitUpToTheBoundaryOfTheNext) {
    hand_in("ab c");
    read_all();
    ASSERT_EQ(inp(), "ab c");
    EXPECT_EQ(counts(), "2 3 5");  // the blank of the line end counts into the last
    // The last unit ends at the end of the input, where the last token ends:
    // no sync of its own was made for it.
    const std::uint32_t last = place(global::last_token_start);
    EXPECT_EQ(text_between(last, place(global::input_end)), "c");
    EXPECT_EQ(after_unit(last, kStreamCharCount), place(global::input_end));
    EXPECT_EQ(place(global::last_token_end), place(global::input_end));
    EXPECT_EQ(after_unit(last, kStreamInp), place(global::input_end));
}

TEST_F(InputReading, WhilePhonesAreWrittenEachCharacterGetsAPlaceholderPhoneAndADurationBoundary) {
    // A phone already ends at the end of the input.
    ASSERT_EQ(insert_stream_text(ctx_, kStreamPhone, place(global::input_end), "a"), 1);
    hand_in("ab");
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_EQ(inp(), "ab");
    EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, 0), "a GAP GAP");
    const std::uint32_t a = place(global::last_token_start);
    const std::uint32_t b = after_unit(a, kStreamInp);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(text_between(b, place(global::input_end)), "b");
    EXPECT_TRUE(on_stream(a, kStreamMs));
    EXPECT_TRUE(on_stream(b, kStreamMs));
    // One count unit spans the token, from its first character to its end.
    EXPECT_EQ(counts(), "2");
    EXPECT_EQ(short_of(global::char_count_value), 2);
    EXPECT_TRUE(on_stream(a, kStreamCharCount));
    EXPECT_FALSE(on_stream(b, kStreamCharCount));
    EXPECT_EQ(after_unit(a, kStreamCharCount), place(global::input_end));
}

TEST_F(InputReading, ATextThatIsOnlyItsEndTellsTheHostWhereOnlyWhenNothingWasEverRead) {
    struct Case {
        const char* text;
        bool unit_in_inp;  // a unit left from before, not read by these calls
        bool told;
    };
    const Case cases[] = {
        {"", false, true},
        {"", true, false},
        {"   ", false, true},  // spaces alone are no text either
        {"   ", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.unit_in_inp);
        stand_in_for(kTextIndex);
        stand_in() = {};
        if (c.unit_in_inp) {
            ASSERT_EQ(insert_stream_text(ctx_, kStreamInp, place(global::input_end), "x"), 1);
        }
        hand_in(c.text);
        EXPECT_EQ(run(kGetTok), kProcedureFailed);
        EXPECT_EQ(short_of(global::input_status), 1);
        EXPECT_EQ(stand_in().calls, c.told ? 1 : 0);
        if (c.told && stand_in().calls == 1) {
            EXPECT_EQ(stand_in().values[0], pointer(global::input_end));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(InputReading, TheAcuteAccentAloneIsAnApostropheThatRemembersIt) {
    hand_in("d\xb4" "agua");
    read_all();
    EXPECT_EQ(inp(), "d'agua");
    EXPECT_EQ(stream_field_text(ctx_, kStreamInp, kLetterTypeField), "con acute_acc vow con vow vow");
}

TEST_F(InputReading, ALongTokenIsCutAfterAHundredCharacters) {
    hand_in(std::string(150, 'a'));
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_EQ(inp(), std::string(100, 'a'));
    EXPECT_EQ(short_of(global::token_truncated), 1);
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_EQ(inp(), std::string(100, 'a') + " " + std::string(50, 'a'));
    EXPECT_EQ(short_of(global::token_truncated), 0);
    EXPECT_EQ(counts(), "100 150");  // the blank between the halves was not read
}

TEST_F(InputReading, APeriodBeforeAHyphenMarksAPossibleSentenceEnd) {
    hand_in("fim.-x");
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_NE(pointer(global::input_cursor), pointer(global::no_unit));
}

TEST_F(InputReading, GetInputStopsAtALikelySentenceEnd) {
    stand_in_for(kPotentialSentEnd, &period_ends_sentence);
    hand_in("Bom dia. Tudo bem?");
    ASSERT_EQ(run(kGetInput), kProcedureSucceeded);
    EXPECT_EQ(inp(), "Bom dia.");
    EXPECT_EQ(short_of(global::input_status), 0);
    ASSERT_EQ(run(kGetInput), kProcedureSucceeded);  // the rest, to the end of the text
    EXPECT_EQ(inp(), "Bom dia. Tudo bem?");
    EXPECT_EQ(short_of(global::input_status), 1);
    EXPECT_EQ(pointer(global::read_mark), pointer(global::input_end));
}

TEST_F(InputReading, GetInputCutsASentenceAtFiveHundredCharacters) {
    std::string text;
    for (int k = 0; k < 120; ++k) text += "casa ";  // 600 characters, no sentence end
    hand_in(text);
    ASSERT_EQ(run(kGetInput), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::input_status), 0);
    const std::int16_t read = short_of(global::char_count_value);
    EXPECT_GE(read, 500);
    EXPECT_LT(read, 510);
    EXPECT_EQ(pointer(global::input_cursor), pointer(global::read_mark));
    EXPECT_EQ(inp().substr(0, 10), "casa casa ");
}

TEST_F(InputReading, CountsOfWhatWasReadAndWhatWaits) {
    hand_in("ab cd ef");
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_EQ(inp(), "ab cd");
    EXPECT_EQ(counts(), "2 3 5");

    // Nothing normalised yet: everything read waits.
    const std::uint32_t n = caller_cell(kTypeInt16, 77);
    ASSERT_EQ(run(kCountInput, {n}), kProcedureSucceeded);
    EXPECT_EQ(cell_value(n), 5);

    // From the start of the second word: what was read since the count before it.
    const std::uint32_t from = caller_cell(kTypeUnitRef, pointer(global::last_token_start));
    const std::uint32_t m = caller_cell(kTypeInt16, 0);
    ASSERT_EQ(run(kCountUnnormalized, {from, m}), kProcedureSucceeded);
    EXPECT_EQ(cell_value(m), 2);

    // Everything normalised: the normalised count alone.
    set_word(global::normalized_mark, pointer(global::input_end));
    ASSERT_EQ(run(kCountInput, {n}), kProcedureSucceeded);
    EXPECT_EQ(cell_value(n), 5);
    EXPECT_EQ(short_of(global::normalized_char_count), 5);
    EXPECT_EQ(pointer(global::count_mark), pointer(global::input_end));
}

TEST_F(InputReading, ReadingInsideATestNeedsNoMoreStackForALongerTokenOrRun) {
    // Each pair reads alike but for the length of one token or of one run
    // of spaces; every get_tok call of the longer one must answer as the
    // shorter one's does, from a stack no deeper.
    struct Pair {
        std::string shorter, longer;
    };
    const Pair pairs[] = {
        {"ab cd", std::string(99, 'a') + " cd"},          // a token
        {std::string(101, 'a'), std::string(180, 'a')},    // a token cut at the limit
        {"ab  cd", "ab" + std::string(400, ' ') + "cd"},   // a run of spaces
    };
    auto calls = [this](const std::string& text) {
        TearDown();  // a fresh context for each text
        SetUp();
        hand_in(text);
        std::vector<StackWatch> out;
        for (int k = 0; k < 6; ++k) out.push_back(run_inside_a_test(kGetTok));
        return out;
    };
    for (const Pair& p : pairs) {
        const std::vector<StackWatch> shorter = calls(p.shorter);
        const std::vector<StackWatch> longer = calls(p.longer);
        for (std::size_t k = 0; k < shorter.size(); ++k) {
            EXPECT_FALSE(longer[k].aborted) << p.longer.size() << " call " << k;
            EXPECT_EQ(longer[k].answer, shorter[k].answer) << p.longer.size() << " call " << k;
            EXPECT_TRUE(longer[k].kept) << p.longer.size() << " call " << k;
            EXPECT_EQ(longer[k].deepest, shorter[k].deepest) << p.longer.size() << " call " << k;
        }
    }
}

TEST_F(InputReading, GetInputInsideATestNeedsNoMoreStackForMoreTokens) {
    std::vector<StackWatch> runs;
    for (int tokens : {10, 200}) {
        TearDown();
        SetUp();
        stand_in_for(kPotentialSentEnd, &period_ends_sentence);
        std::string text;
        for (int k = 0; k < tokens; ++k) text += "a ";
        hand_in(text + "fim. mais");
        runs.push_back(run_inside_a_test(kGetInput));
        EXPECT_TRUE(inp().ends_with("a fim.")) << tokens;
    }
    EXPECT_EQ(runs[1].answer, kProcedureSucceeded);
    EXPECT_FALSE(runs[1].aborted);
    EXPECT_TRUE(runs[1].kept);
    EXPECT_EQ(runs[1].deepest, runs[0].deepest);
}

TEST_F(InputReading, TheInputReadEndsRightBeforeTheBlanksOfTheLastToken) {
    for (const char* text : {"um dois tres", "um dois    tres"}) {
        hand_in(text);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(run(kGetTok), kProcedureSucceeded) << text;
        const std::uint32_t read = place(global::read_mark);
        EXPECT_EQ(text_between(begin_sync(), read), "um dois") << text;
        EXPECT_TRUE(unit_follows(read)) << text;  // the first blank itself, no gap before it
        EXPECT_EQ(text_between(place(global::last_token_start), place(global::input_end)), "tres") << text;
        TearDown();
        SetUp();
    }
}

TEST_F(InputReading, NoReadinWaitsForEnoughCharactersAndFiveCountedTokens) {
    hand_in("um dois tres quatro");
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    ASSERT_EQ(counts(), "2 3 7");  // three count units: too few
    const std::uint32_t enough = caller_cell(kTypeInt16, 500);
    const std::uint32_t too_few = caller_cell(kTypeInt16, 499);
    const std::int32_t unset = pointer(global::no_unit);
    set_word(global::read_mark, unset);
    EXPECT_EQ(run(kNoReadin, {enough}), kProcedureFailed);
    EXPECT_EQ(pointer(global::read_mark), unset);

    // A token that was cut needs no count units.
    set_short(global::token_truncated, 1);
    EXPECT_EQ(run(kNoReadin, {enough}), kProcedureSucceeded);
    EXPECT_EQ(text_between(begin_sync(), place(global::read_mark)), "um");
    set_short(global::token_truncated, 0);

    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    ASSERT_EQ(counts(), "2 3 7 8 12");
    set_word(global::read_mark, unset);
    set_word(global::input_cursor, unset);
    // Normalised past "um": four count units follow, one too few.
    const std::int32_t start = pointer(global::normalized_mark);
    set_word(global::normalized_mark, static_cast<std::int32_t>(end_of_count(1)));
    ASSERT_EQ(text_between(begin_sync(), place(global::normalized_mark)), "um");
    EXPECT_EQ(run(kNoReadin, {enough}), kProcedureFailed);
    EXPECT_EQ(pointer(global::read_mark), unset);
    set_word(global::normalized_mark, start);
    EXPECT_EQ(run(kNoReadin, {too_few}), kProcedureFailed);
    ASSERT_EQ(run(kNoReadin, {enough}), kProcedureSucceeded);
    const std::uint32_t read = place(global::read_mark);
    EXPECT_EQ(text_between(begin_sync(), read), "um dois");
    EXPECT_TRUE(unit_follows(read));
    EXPECT_EQ(place(global::input_cursor), read);

    // Normalised up to that end (a cut token spares the count units):
    // the input read is the last token's end.
    set_word(global::normalized_mark, static_cast<std::int32_t>(read));
    set_short(global::token_truncated, 1);
    ASSERT_EQ(run(kNoReadin, {enough}), kProcedureSucceeded);
    EXPECT_EQ(pointer(global::read_mark), pointer(global::last_token_end));
    EXPECT_EQ(pointer(global::input_cursor), pointer(global::last_token_end));

    // Nothing at all left to normalise: read.
    set_word(global::normalized_mark, pointer(global::input_end));
    EXPECT_EQ(run(kNoReadin, {enough}), kProcedureFailed);
}

TEST_F(InputReading, AMarkAtTheEndOfTheInputFollowsTheNextTokenBackToTheSpaceBeforeIt) {
    hand_in("ab cd");
    // A mark anywhere else stays where it is.
    const std::int32_t elsewhere = pointer(global::gettok_mark);
    ASSERT_NE(elsewhere, pointer(global::input_end));
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_EQ(pointer(global::gettok_mark), elsewhere);

    TearDown();
    SetUp();
    hand_in("ab cd");
    // With no space before the token, the mark goes to its first unit.
    set_word(global::gettok_mark, pointer(global::input_end));
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_EQ(text_between(begin_sync(), place(global::gettok_mark)), "");
    EXPECT_EQ(text_between(place(global::gettok_mark), place(global::input_end)), "ab");
    // Right of the blank before the next token; its later letters leave it there.
    set_word(global::gettok_mark, pointer(global::input_end));
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    ASSERT_EQ(inp(), "ab cd");
    EXPECT_EQ(text_between(begin_sync(), place(global::gettok_mark)), "ab ");
    EXPECT_EQ(text_between(place(global::gettok_mark), place(global::input_end)), "cd");
}

}  // namespace
}  // namespace lorvana::test
