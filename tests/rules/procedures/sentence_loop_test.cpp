// The sentence loop and the removal of a processed sentence: how much of
// the input each process entry takes, a sentence without words, the
// rebuild or cut of the structure with the character counts renumbered,
// and the text positions reported to the host.
//
// The text input rules are not written here: small stand-ins take their
// place. The host's text is held in `pending`; reading the input moves it
// into inp, the sentence ends after the first "." (or, when there is none,
// at the end of the input), and every run of letters becomes a word.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "../program/stream_walk.h"
#include "context_globals.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kProcessSentences = procedure_numbered("RuvelProc_process_sentences");
constexpr std::uint32_t kProcessRemaining = procedure_numbered("RuvelProc_process_remaining");
constexpr std::uint32_t kStart = procedure_numbered("RuvelProc_start");
constexpr std::uint32_t kInitRuvel = procedure_numbered("init_ruvel");
constexpr std::uint32_t kNoWords = procedure_numbered("no_words_in_ruvel");
constexpr std::uint32_t kTextIndex = procedure_numbered("text_index");
constexpr std::uint32_t kGetTok = procedure_numbered("get_tok");
constexpr std::uint32_t kGetInput = procedure_numbered("get_input");
constexpr std::uint32_t kNormalizeText = procedure_numbered("normalize_text");
constexpr std::uint32_t kHandlePause = procedure_numbered("handle_pause");

// What the stand-ins share with the tests.
struct Host {
    std::string pending;             // text the host has not handed over yet
    int sentences = 0;               // sentences delimited
    std::vector<std::int32_t> words; // what the word callback received
    int pauses = 0;
};
Host& host() {
    static Host h;
    return h;
}


// The sync right after the k-th unit of stream s (the begin sync for 0).
std::uint32_t after_units(RuleContext* ctx, int s, int k) {
    const int n = stream_count_of(ctx);
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    for (int passed = 0, steps = 0; passed < k && steps < 100000; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(s);
        if (is_token(next)) {
            u = token_right(next);
            ++passed;
        } else {
            u = next;
        }
    }
    return u;
}

// One unit of stream s (a 16-bit `name`) between two syncs.
bool put_unit(RuleContext* ctx, int s, std::uint32_t from, std::uint32_t to, std::int16_t value) {
    ctx->lpta.unit = from;
    ctx->lpta.move = 0;
    ctx->lpta.state = kPtaResolved;
    ctx->rpta.unit = to;
    ctx->rpta.move = 0;
    ctx->rpta.state = kPtaResolved;
    const std::uint16_t magnitude = static_cast<std::uint16_t>(value < 0 ? -value : value);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>((magnitude >> 8) | (value < 0 ? 0x80 : 0)),
                                   static_cast<std::uint8_t>(magnitude & 0xFF)};
    return insert_2pt_i(ctx, static_cast<std::uint8_t>(s), 2, bytes, 0) == 0;
}

// Characters of inp before the end of the input, as text (a blank is
// named "' '").
std::string input_text(RuleContext* ctx) {
    char text[256] = "";
    copy_stream_text(ctx, kStreamInp, ruvel_of(ctx).begin_sync, pointer_of(ctx, global::input_end), text,
                     sizeof text);
    std::string out = text;
    for (std::size_t at; (at = out.find("' '")) != std::string::npos;) out.replace(at, 3, " ");
    return out;
}

void hand_over_pending(RuleContext* ctx) {
    insert_stream_text(ctx, kStreamInp, pointer_of(ctx, global::input_end), host().pending.c_str());
    host().pending.clear();
}

// get_tok: the host's text is read; each blank-separated token read counts.
std::int32_t reading_get_tok(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    if (host().pending.empty()) return kProcedureFailed;
    int tokens = 0;
    bool in_token = false;
    for (char c : host().pending) {
        const bool blank = c == ' ';
        if (!blank && !in_token) ++tokens;
        in_token = !blank;
    }
    hand_over_pending(ctx);
    set_short_global(ctx, global::input_status, 1);
    set_short_global(ctx, global::gettok_count,
                     static_cast<std::int16_t>(short_global(ctx, global::gettok_count) + tokens));
    return kProcedureSucceeded;
}

// get_input: whatever the host holds is read; the input cursor marks a
// sentence end that has been read, and stays unset when there is none.
std::int32_t reading_get_input(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    hand_over_pending(ctx);
    const std::size_t stop = input_text(ctx).find('.');
    if (stop != std::string::npos) {
        set_pointer(ctx, global::input_cursor, after_units(ctx, kStreamInp, static_cast<int>(stop) + 1));
    }
    return kProcedureSucceeded;
}

// normalize_text: the sentence ends after the first "." or at the end of
// the input; each run of letters in it is a word, named 1 to n.
std::int32_t delimiting_normalize_text(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    const std::string text = input_text(ctx);
    const std::size_t stop = text.find('.');
    const std::size_t end = stop == std::string::npos ? text.size() : stop + 1;
    set_pointer(ctx, global::sentence_end,
                stop == std::string::npos ? pointer_of(ctx, global::input_end)
                                          : after_units(ctx, kStreamInp, static_cast<int>(end)));
    std::int16_t words = 0;
    for (std::size_t i = 0; i < end;) {
        if (std::isalpha(static_cast<unsigned char>(text[i])) == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && std::isalpha(static_cast<unsigned char>(text[j])) != 0) ++j;
        put_unit(ctx, kStreamWord, after_units(ctx, kStreamInp, static_cast<int>(i)),
                 after_units(ctx, kStreamInp, static_cast<int>(j)), ++words);
        i = j;
    }
    set_short_global(ctx, global::no_words, words == 0 ? 1 : 0);
    set_short_global(ctx, global::sentence_delimited, 1);
    ++host().sentences;
    return kProcedureSucceeded;
}

std::int32_t counting_handle_pause(RuleContext*, const std::uint32_t*, std::int32_t) {
    ++host().pauses;
    return kProcedureSucceeded;
}

void record_word(std::int32_t word, void*) { host().words.push_back(word); }

class SentenceLoop : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        host() = Host{};
        restart();
        stand_in_for(kGetTok, &reading_get_tok);
        stand_in_for(kGetInput, &reading_get_input);
        stand_in_for(kNormalizeText, &delimiting_normalize_text);
        stand_in_for(kHandlePause, &counting_handle_pause);
        command_of(ctx_)->word_callback = {&record_word, nullptr};
    }

    // An empty structure and fresh variables, as the engine restarts.
    void restart() {
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(kStart), kProcedureSucceeded);
    }
    std::string inp() const { return input_text(ctx_); }
    std::uint32_t input_end() const { return pointer_of(ctx_, global::input_end); }
    std::uint32_t after(int s, int k) const { return lorvana::test::after_units(ctx_, s, k); }
    // Input put straight into the structure, as an earlier text left it.
    void left_in_structure(const char* text) {
        ASSERT_EQ(insert_stream_text(ctx_, kStreamInp, input_end(), text), 1);
    }
};

TEST_F(SentenceLoop, TheStartSetsUpTheUserDictionariesAndAnEmptyStructure) {
    set_short(global::user_dict_main, 9);
    set_short(global::user_dict_root, 9);
    set_short(global::user_dict_abbr, 9);
    ASSERT_EQ(run(kStart), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::user_dict_main), 0);
    EXPECT_EQ(short_of(global::user_dict_root), 1);
    EXPECT_EQ(short_of(global::user_dict_abbr), 2);
    EXPECT_EQ(short_of(global::speech_switch), short_of(global::speech_on));
    EXPECT_NE(input_end(), 0u);
}

// Keeping incomplete sentences, the complete one is processed and the rest
// stays for the next text; processing all that remains takes it too.
TEST_F(SentenceLoop, ModeThreeKeepsAnIncompleteSentenceAndModeZeroProcessesIt) {
    host().pending = "Ola mundo. Tudo";
    EXPECT_EQ(run(kProcessSentences), kProcedureSucceeded);
    EXPECT_EQ(host().sentences, 1);
    EXPECT_EQ(inp(), "Tudo");  // the blank in front of it went with the sentence
    EXPECT_EQ(stream_field_text(ctx_, kStreamWord, 0), "");
    EXPECT_EQ(get_abort_flag(ctx_), 0);

    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(host().sentences, 2);
    EXPECT_EQ(inp(), "");
    EXPECT_EQ(stream_field_text(ctx_, kStreamWord, 0), "");
    EXPECT_EQ(get_abort_flag(ctx_), 0);
}

// A first text of one token waits for more, keeping incomplete sentences;
// with nothing to read both entries leave the structure as it is.
TEST_F(SentenceLoop, ALoneTokenWaitsUntilTheRemainingTextIsProcessed) {
    host().pending = "Tudo";
    EXPECT_EQ(run(kProcessSentences), kProcedureSucceeded);
    EXPECT_EQ(host().sentences, 0);
    EXPECT_EQ(inp(), "Tudo");
    EXPECT_EQ(short_of(global::input_status), 1);

    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(host().sentences, 1);
    EXPECT_EQ(inp(), "");

    for (std::uint32_t entry : {kProcessSentences, kProcessRemaining}) {
        EXPECT_EQ(run(entry), kProcedureSucceeded);
        EXPECT_EQ(host().sentences, 1);
        EXPECT_EQ(short_of(global::input_status), 0);
    }
}

// A sentence of punctuation only: its text position goes to the host, a
// pause is spoken only when a phone precedes the end of the input, and the
// structure is emptied with both counts back at 0.
TEST_F(SentenceLoop, ASentenceWithoutWordsIsDisposedOfWhole) {
    struct Case {
        bool phone_before_end;
        int pauses;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.phone_before_end);
        host() = Host{};
        restart();
        host().pending = "?! .";
        if (c.phone_before_end) {
            ASSERT_EQ(insert_stream_text(ctx_, kStreamPhone, input_end(), "a"), 1);
        }
        set_short(global::last_text_index, 3);
        set_short(global::char_count_value, 5);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
        EXPECT_EQ(host().sentences, 1);
        EXPECT_EQ(host().pauses, c.pauses);
        EXPECT_EQ(host().words, (std::vector<std::int32_t>{0}));  // no count to the left: increment 0
        EXPECT_EQ(inp(), "");
        EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, 0), "");
        EXPECT_EQ(short_of(global::last_text_index), 0);
        EXPECT_EQ(short_of(global::char_count_value), 0);
    }
    // A sentence with words is not disposed of here.
    set_short(global::no_words, 0);
    EXPECT_EQ(run(kNoWords), kProcedureFailed);
}

struct CutCase {
    const char* name;
    const char* text;            // the input; the sentence ends after its first "."
    bool spoken;                 // speech on (else off: nothing was synthesized)
    std::int16_t reported;       // the text position last reported to the host
    const char* left;            // the input left after the sentence
    const char* counts;          // the character counts left
};

// The sentence is cut out and the counts of the input left restart from the
// position last reported (spoken) or from the count at the sentence end
// (speech off). Leading blanks of what is left go too.
TEST_F(SentenceLoop, TheSentenceIsCutOutAndTheCountsLeftRenumbered) {
    const CutCase cases[] = {
        {"spoken", "Ola. Tudo bem", true, 4, "Tudo bem", "5 9"},
        {"speech off", "Ola. Tudo bem", false, 0, "Tudo bem", "5 9"},
        {"spoken, reported short of the end", "Ola. Tudo bem", true, 2, "Tudo bem", "7 11"},
        {"no blank after the sentence", "Ola.Tudo bem", true, 4, "Tudo bem", "4 8"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        left_in_structure(c.text);
        const std::string text = c.text;
        const int stop = static_cast<int>(text.find('.')) + 1;
        const int second = static_cast<int>(text.find(' ', stop + 1));
        // A word over the sentence's letters; counts over the sentence, the
        // next token and the rest, each holding the characters up to its end.
        ASSERT_TRUE(put_unit(ctx_, kStreamWord, after(kStreamInp, 0), after(kStreamInp, stop - 1), 1));
        ASSERT_TRUE(put_unit(ctx_, kStreamCharCount, after(kStreamInp, 0), after(kStreamInp, stop), stop));
        ASSERT_TRUE(put_unit(ctx_, kStreamCharCount, after(kStreamInp, stop), after(kStreamInp, second), second));
        ASSERT_TRUE(put_unit(ctx_, kStreamCharCount, after(kStreamInp, second), input_end(),
                             static_cast<std::int16_t>(text.size())));
        set_word(global::sentence_end, static_cast<std::int32_t>(after(kStreamInp, stop)));
        set_short(global::speech_switch, c.spoken ? short_of(global::speech_on) : short_of(global::false_val));
        set_short(global::last_text_index, c.reported);
        set_word(global::gettok_mark, static_cast<std::int32_t>(after(kStreamInp, 1)));

        EXPECT_EQ(run(kInitRuvel), kProcedureSucceeded);
        EXPECT_EQ(inp(), c.left);
        EXPECT_EQ(stream_field_text(ctx_, kStreamWord, 0), "");
        EXPECT_EQ(stream_field_text(ctx_, kStreamCharCount, 0), c.counts);
        EXPECT_EQ(short_of(global::char_count_value), std::stoi(std::string(c.counts).substr(2)));
        EXPECT_EQ(short_of(global::last_text_index), 0);
        EXPECT_EQ(word_of(global::gettok_mark), 0);
        EXPECT_EQ(get_abort_flag(ctx_), 0);
    }
}

// With no word left and no input after the sentence the structure is built
// anew: nothing of it is left and the variables start again.
TEST_F(SentenceLoop, AnEmptiedStructureIsRebuiltInsteadOfCut) {
    left_in_structure("Ola.");
    ASSERT_TRUE(put_unit(ctx_, kStreamCharCount, after(kStreamInp, 0), input_end(), 4));
    set_word(global::sentence_end, static_cast<std::int32_t>(input_end()));
    set_short(global::speech_switch, short_of(global::false_val));
    set_short(global::char_count_value, 7);
    set_short(global::last_text_index, 4);

    EXPECT_EQ(run(kInitRuvel), kProcedureSucceeded);
    EXPECT_EQ(inp(), "");
    EXPECT_EQ(stream_field_text(ctx_, kStreamCharCount, 0), "");
    EXPECT_NE(input_end(), 0u);
    // init_vars ran: speech is on again. Nothing was renumbered, and the
    // reported position stays.
    EXPECT_EQ(short_of(global::speech_switch), short_of(global::speech_on));
    EXPECT_EQ(short_of(global::char_count_value), 7);
    EXPECT_EQ(short_of(global::last_text_index), 4);
}

// The host receives the characters from the last reported position to the
// nearest count at or left of the position, and that count becomes the
// last reported one; with no count to the left it receives 0.
TEST_F(SentenceLoop, TextPositionsReachTheHostAsIncrements) {
    struct Case {
        const char* name;
        bool count_left;
        std::int16_t reported;
        std::int32_t increment;
        std::int16_t reported_after;
    };
    for (const Case c : {Case{"a count to the left", true, 3, 4, 7}, Case{"none", false, 3, 0, 3},
                         Case{"behind the last report", true, 9, -2, 7}}) {
        SCOPED_TRACE(c.name);
        restart();
        host().words.clear();
        left_in_structure("abcdefg hij");
        if (c.count_left) {
            ASSERT_TRUE(put_unit(ctx_, kStreamCharCount, after(kStreamInp, 0), after(kStreamInp, 7), 7));
        }
        set_short(global::last_text_index, c.reported);
        // The position: where the count ends, as the speech rules find the
        // count's boundary left of a word's phones.
        const std::uint32_t position = caller_cell(kTypeUnitRef, static_cast<std::int32_t>(after(kStreamInp, 7)));
        EXPECT_EQ(run(kTextIndex, {position}), kProcedureSucceeded);
        EXPECT_EQ(host().words, (std::vector<std::int32_t>{c.increment}));
        EXPECT_EQ(short_of(global::last_text_index), c.reported_after);
    }
}

}  // namespace
}  // namespace lorvana::test
