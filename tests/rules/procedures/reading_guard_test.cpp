// The guard over the reading bodies: get_tok and get_input run their
// placeholders while misc_chars or delimit_sentence has no body, and read
// once both have one; misc_chars is written, so the guard waits for
// delimit_sentence alone. With small stand-ins for those two (and for the
// phrasing that calls delimit_sentence), the sentence loop reads and
// closes a text of two sentences and ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "context_globals.h"
#include "platform/region.h"
#include "procedure_test_support.h"
#include "rules/program/body_table.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/buffer_pair.h"
#include "rules/runtime/command_record.h"
#include "rules/runtime/context_setup.h"
#include "rules/runtime/logical_file_table.h"
#include "rules/runtime/procedure_dispatch.h"
#include "rules/runtime/rule_abort.h"
#include "rules/runtime/ruvel.h"
#include "rules/runtime/ruvel_header.h"
#include "rules/runtime/stream_text.h"
#include "rules/runtime/sync_mark.h"
#include "rules/runtime/text_buffer.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kStart = procedure_numbered("RuvelProc_start");
constexpr std::uint32_t kProcessRemaining = procedure_numbered("RuvelProc_process_remaining");
constexpr std::uint32_t kGetTok = procedure_numbered("get_tok");
constexpr std::uint32_t kGetInput = procedure_numbered("get_input");
constexpr std::uint32_t kMiscChars = procedure_numbered("misc_chars");
constexpr std::uint32_t kDelimitSentence = procedure_numbered("delimit_sentence");
constexpr std::uint32_t kBuildPhrases = procedure_numbered("build_phrases");
constexpr std::uint32_t kPotentialSentEnd = procedure_numbered("potential_sent_end");

// What the stand-ins saw.
struct Seen {
    std::vector<std::string> tokens;     // the tokens misc_chars took
    std::vector<std::string> sentences;  // the inp text up to each sentence end delimited
    std::vector<std::string> read;       // and the whole inp text read by then
};
Seen& seen() {
    static Seen s;
    return s;
}

// The token procedures that normalize_text offers a token between space
// and misc_chars: here each declines, so that every token but a space
// reaches misc_chars however many of them have bodies by now.
constexpr std::uint32_t kTokenProceduresBeforeMiscChars[] = {
    procedure_numbered("process_annotation"), procedure_numbered("ellipsis"),
    procedure_numbered("three_letter_extension"), procedure_numbered("interpret_single_char_modes"),
    procedure_numbered("tok_lookup"), procedure_numbered("punctuation"), procedure_numbered("parenthesis"),
    procedure_numbered("apostrophe"), procedure_numbered("email_address"), procedure_numbered("URL"),
    procedure_numbered("is_pathname"), procedure_numbered("letter_sequence"),
    procedure_numbered("convert_digits_to_words"), procedure_numbered("hyphen"), procedure_numbered("slash"),
    procedure_numbered("quote_mark"), procedure_numbered("span_inverted_punct"), procedure_numbered("bracket"),
};
std::int32_t declining(RuleContext*, const std::uint32_t*, std::int32_t) { return kProcedureFailed; }

// The characters of inp between two syncs, a blank as a space.
std::string text_between(RuleContext* ctx, std::uint32_t a, std::uint32_t b) {
    char text[512] = "";
    if (copy_stream_text(ctx, kStreamInp, a, b, text, sizeof text) == nullptr) return "";
    std::string out = text;
    for (std::size_t at; (at = out.find("' '")) != std::string::npos;) out.replace(at, 3, " ");
    return out;
}

std::string from_start(RuleContext* ctx, std::uint32_t to) {
    return text_between(ctx, ruvel_of(ctx).begin_sync, to);
}

bool ends_sentence(const std::string& text) {
    return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
}

// The token right of `tok`: its first unit, then every unit up to the next
// blank or the end of the input. Its text and the sync after it.
struct Token {
    std::string text;
    std::uint32_t end;
};
Token token_at(RuleContext* ctx, std::uint32_t tok) {
    const int n = stream_count_of(ctx);
    const std::uint32_t input_end = pointer_of(ctx, global::input_end);
    Token t{"", tok};
    for (std::uint32_t u = tok; u != input_end && u != 0;) {
        const std::uint32_t next = sync_view(u, n).fwd(kStreamInp);
        if (!is_token(next)) {
            u = next;
            continue;
        }
        const std::uint32_t after = token_right(next);
        const std::string unit = text_between(ctx, u, after);
        if (unit == " " && !t.text.empty()) break;
        t.text += unit;
        t.end = after;
        u = after;
    }
    return t;
}

std::uint32_t pointer_argument(const std::uint32_t* args, int k) {
    return pointer_cell_unit(region_address(args[k]));
}

// misc_chars: takes the token at tok (tokend := the sync after it); one
// that ends a sentence gives the phrase the sentence's type.
std::int32_t taking_misc_chars(RuleContext* ctx, const std::uint32_t* args, std::int32_t) {
    const Token t = token_at(ctx, pointer_argument(args, 1));
    set_pointer_cell_unit(region_address(args[2]), t.end);
    seen().tokens.push_back(t.text);
    if (ends_sentence(t.text)) {
        set_short_global(ctx, global::text::phrase_type, short_global(ctx, global::text::phr_type_13));
    }
    return kProcedureSucceeded;
}

// build_phrases: a phrase of the sentence's type closes the sentence over
// the same stretch; other phrases build nothing.
std::int32_t sentence_build_phrases(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    if (short_global(ctx, global::text::phrase_type) != short_global(ctx, global::text::phr_type_13)) {
        return kProcedureSucceeded;
    }
    return dispatch_procedure(ctx, &kProcedureTable[kDelimitSentence], args, count);
}

// delimit_sentence: the sentence ends at `end`.
std::int32_t counting_delimit_sentence(RuleContext* ctx, const std::uint32_t* args, std::int32_t) {
    const std::uint32_t end = pointer_argument(args, 2);
    set_pointer(ctx, global::sentence_end, end);
    set_short_global(ctx, global::sentence_delimited, 1);
    seen().sentences.push_back(from_start(ctx, end));
    seen().read.push_back(from_start(ctx, pointer_of(ctx, global::input_end)));
    return kProcedureSucceeded;
}

// potential_sent_end: the input read up to the place ends with . ? or !.
std::int32_t punctuation_potential_sent_end(RuleContext* ctx, const std::uint32_t* args, std::int32_t) {
    return ends_sentence(from_start(ctx, pointer_argument(args, 1))) ? kProcedureSucceeded : kProcedureFailed;
}

class ReadingGuard : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        seen() = Seen{};
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(kStart), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
    }
    void TearDown() override {
        for (std::uint32_t n : {kMiscChars, kDelimitSentence, kBuildPhrases, kPotentialSentEnd}) {
            set_test_body(n, nullptr);
        }
        ProcedureTest::TearDown();
    }
    void hand_in(const char* text) {
        ASSERT_EQ(setBufferText(command_of(ctx_)->input_pair, text), 1);
        clearLogicalFileBuffer(ctx_, findLogicalFile(ctx_, "wordsin"));
    }
    const TextBuffer& engine_input() const { return *command_of(ctx_)->input_pair->input; }
    std::string inp() const { return from_start(ctx_, pointer_of(ctx_, global::input_end)); }
};

// delimit_sentence without a body keeps the guard shut, whether misc_chars
// runs its written body or a stand-in: both reading procedures fail as
// placeholders and read nothing. With both stood in, reading starts at the
// first token of the same text.
TEST_F(ReadingGuard, TheReadingBodiesWaitForDelimitSentence) {
    struct Case {
        const char* name;
        bool misc_chars;
    };
    const Case cases[] = {
        {"misc_chars written", false},
        {"misc_chars stood in", true},
    };
    ASSERT_TRUE(body_written(kMiscChars));
    constexpr const char* kText = "Bom dia. Tudo bem?";
    hand_in(kText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_test_body(kMiscChars, c.misc_chars ? &taking_misc_chars : nullptr);
        set_test_body(kDelimitSentence, nullptr);
        for (std::uint32_t reading : {kGetTok, kGetInput}) {
            EXPECT_TRUE(body_written(reading));
            EXPECT_FALSE(body_in_effect(reading));
            EXPECT_EQ(run(reading), kProcedureFailed);
        }
        EXPECT_EQ(inp(), "");
        EXPECT_EQ(short_of(global::input_status), 0);
        EXPECT_EQ(engine_input().position, 0u);
        EXPECT_EQ(std::string(engine_input().characters, engine_input().length), kText);
    }

    set_test_body(kMiscChars, &taking_misc_chars);
    set_test_body(kDelimitSentence, &counting_delimit_sentence);
    EXPECT_TRUE(body_in_effect(kGetTok));
    EXPECT_TRUE(body_in_effect(kGetInput));
    ASSERT_EQ(run(kGetTok), kProcedureSucceeded);
    EXPECT_EQ(inp(), "Bom");
    // An unwritten procedure has no body in effect; an unguarded written one always has.
    EXPECT_FALSE(body_in_effect(kBuildPhrases));
    EXPECT_TRUE(body_in_effect(procedure_numbered("gettok")));
}

// Processing all that remains: the text is read, its tokens taken, both
// sentences closed and taken out, and the loop ends with nothing left,
// whether the reading stops at a likely sentence end (one token past it)
// or, with no sentence end found, reads the whole text at once.
TEST_F(ReadingGuard, TheSentenceLoopReadsAndClosesTwoSentences) {
    struct Case {
        const char* name;
        bool stops_at_sentence_end;
        std::vector<std::string> read;  // the input read when each sentence closes
    };
    const Case cases[] = {
        {"reading takes the whole text", false, {"Bom dia. Tudo bem?", "Tudo bem?"}},
        {"reading stops at a sentence end", true, {"Bom dia. Tudo", "Tudo bem?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();  // a fresh context for each
        SetUp();
        for (const std::uint32_t n : kTokenProceduresBeforeMiscChars) stand_in_for(n, &declining);
        stand_in_for(kMiscChars, &taking_misc_chars);
        stand_in_for(kDelimitSentence, &counting_delimit_sentence);
        stand_in_for(kBuildPhrases, &sentence_build_phrases);
        stand_in_for(kPotentialSentEnd, c.stops_at_sentence_end ? &punctuation_potential_sent_end : &declining);
        hand_in("Bom dia. Tudo bem?");

        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
        EXPECT_EQ(get_abort_flag(ctx_), 0);
        EXPECT_EQ(seen().tokens, (std::vector<std::string>{"Bom", "dia.", "Tudo", "bem?"}));
        EXPECT_EQ(seen().sentences, (std::vector<std::string>{"Bom dia.", "Tudo bem?"}));
        EXPECT_EQ(seen().read, c.read);
        EXPECT_EQ(inp(), "");
        EXPECT_EQ(short_of(global::input_status), 1);

        // Nothing is left: the loop reads nothing more and closes no sentence.
        seen() = Seen{};
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
        EXPECT_EQ(get_abort_flag(ctx_), 0);
        EXPECT_TRUE(seen().tokens.empty());
        EXPECT_TRUE(seen().sentences.empty());
    }
}

}  // namespace
}  // namespace lorvana::test
