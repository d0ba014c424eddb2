// The trace of the normalised text on "sprout": hand-built sentences of
// words and intonation phrases over inp, each phrase printed in turn, and
// what reached the logical file compared with the text expected.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kInitPlatform = procedure_numbered("init_platform");
constexpr std::uint32_t kPrintNormalizedInp = procedure_numbered("print_normalized_inp");
constexpr std::uint32_t kPrintInterwordChars = procedure_numbered("print_interword_chars");

// A sentence on inp (Windows-1252), its words and its phrase edges as inp
// places (the place after that many characters), and the whole trace.
struct TraceCase {
    const char* name;
    const char* text;
    std::vector<std::pair<int, int>> words;
    std::vector<int> phrase_edges;  // first the sentence's start, then each phrase's end
    const char* trace;
};

class WordClassTraces : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        ASSERT_EQ(run(kInitPlatform), kProcedureSucceeded);  // opens "sprout"
    }

    // Everything written on "sprout" so far, taken out.
    std::string take_output() {
        BufferPair* pair = command_of(ctx_)->input_pair;
        std::vector<char> out(textbuf_length(pair->output) + 1);
        std::uint32_t n = 0;
        EXPECT_EQ(takeBufferText(pair, out.data(), static_cast<std::uint32_t>(out.size() - 1), &n), 1);
        return std::string(out.data(), n);
    }

    // The text, then one unit of `s` (16-bit name 1) between each pair of places.
    void put_text(const char* text) {
        ASSERT_EQ(insert_stream_text(ctx_, kStreamInp, end_sync(), text), 1);
        places_.clear();
        for (int k = 0; k <= static_cast<int>(std::string(text).size()); ++k) places_.push_back(after_units(kStreamInp, k));
    }
    void put_unit(int s, int from, int to) {
        ctx_->lpta = Pta{places_[static_cast<std::size_t>(from)], kStreamInp, 0, kPtaResolved};
        ctx_->rpta = Pta{places_[static_cast<std::size_t>(to)], kStreamInp, 0, kPtaResolved};
        const std::uint8_t one[2] = {0, 1};
        ASSERT_EQ(insert_2pt_i(ctx_, static_cast<std::uint8_t>(s), 2, one, 0), 0) << s << " " << from << " " << to;
    }
    std::uint32_t place(int k) { return caller_cell(kTypeUnitRef, static_cast<std::int32_t>(places_[static_cast<std::size_t>(k)])); }
    void set_place(const GlobalEntry& g, int k) { set_word(g, static_cast<std::int32_t>(places_[static_cast<std::size_t>(k)])); }

    std::vector<std::uint32_t> places_;
};

class SentenceTraces : public WordClassTraces, public testing::WithParamInterface<TraceCase> {};

// The sentence's edges as delimit_sentence leaves them; each phrase printed
// from left to right, as the word steps of the phrases come.
TEST_P(SentenceTraces, EachPhraseInTurn) {
    const TraceCase& c = GetParam();
    put_text(c.text);
    for (const auto& [from, to] : c.words) put_unit(kStreamWord, from, to);
    for (std::size_t k = 1; k < c.phrase_edges.size(); ++k) put_unit(kStreamIntonPhr, c.phrase_edges[k - 1], c.phrase_edges[k]);
    set_place(global::sentence_start, c.words.front().first);
    set_place(global::sent_end_ptr, c.words.back().second);
    set_place(global::sentence_end, static_cast<int>(places_.size()) - 1);
    for (std::size_t k = 1; k < c.phrase_edges.size(); ++k) {
        EXPECT_EQ(run(kPrintNormalizedInp, {place(c.phrase_edges[k - 1]), place(c.phrase_edges[k])}), kProcedureSucceeded);
        EXPECT_EQ(get_abort_flag(ctx_), 0);
    }
    EXPECT_EQ(take_output(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, SentenceTraces,
    testing::Values(
        // A comma that ends a phrase, then the blank; a full stop ends the trace with one space.
        TraceCase{"CommaPhrase", "ol\xE1, mundo.", {{0, 3}, {5, 10}}, {0, 3, 10}, "ol\xE1, mundo. "},
        // An exclamation ends it with two spaces, a question with one.
        TraceCase{"Exclamation", "que bom!", {{0, 3}, {4, 7}}, {0, 7}, "que bom!  "},
        TraceCase{"Question", "quem \xE9?", {{0, 4}, {5, 6}}, {0, 6}, "quem \xE9? "},
        // No mark at all before the end of the input: two spaces, after
        // the one space of the empty gap behind the last word.
        TraceCase{"NoMark", "sem fim", {{0, 3}, {4, 7}}, {0, 7}, "sem fim   "},
        // A point before a digit is not printed, even where a phrase ends:
        // the gap with nothing printed gets one space.
        TraceCase{"PointBeforeADigitAtABreak", "custa 3.5.", {{0, 5}, {6, 7}, {8, 9}}, {0, 7, 9}, "custa 3 5. "},
        TraceCase{"CommaBeforeADigitAtABreak", "custa 3,5.", {{0, 5}, {6, 7}, {8, 9}}, {0, 7, 9}, "custa 3 5. "},
        // A comma before a blank is printed where a phrase ends ...
        TraceCase{"CommaBeforeABlankAtABreak", "custa 3, 5.", {{0, 5}, {6, 7}, {9, 10}}, {0, 7, 10}, "custa 3, 5. "},
        // ... and not where none ends.
        TraceCase{"CommaWithoutABreak", "custa 3, 5.", {{0, 5}, {6, 7}, {9, 10}}, {0, 10}, "custa 3 5. "},
        // The apostrophe is a letter: never printed, and a mark before it is.
        TraceCase{"MarkBeforeAnApostrophe", "sim,'ok.", {{0, 3}, {5, 7}}, {0, 3, 7}, "sim,ok. "},
        // A mark run into a letter that no word boundary follows is not printed.
        TraceCase{"MarkBeforeALetter", "ab,xcd.", {{0, 2}, {4, 6}}, {0, 2, 6}, "ab cd. "},
        // The symbols between words are printed, other characters are not.
        TraceCase{"Symbols", "a-b/c+d=e%f$g&h@i*j(k)l_m.",
                  {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {20, 21},
                   {22, 23}, {24, 25}},
                  {0, 25}, "a-b/c+d=e%f$g&h@i*j(k)l m. "}),
    [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

// A phrase that does not end the sentence prints only its words and the
// gaps before them; the last word's right edge is what marks the end.
TEST_F(WordClassTraces, APhraseInsideTheSentencePrintsNoEnd) {
    put_text("ol\xE1, mundo.");
    put_unit(kStreamWord, 0, 3);
    put_unit(kStreamWord, 5, 10);
    put_unit(kStreamIntonPhr, 0, 3);
    put_unit(kStreamIntonPhr, 3, 10);
    set_place(global::sentence_start, 0);
    set_place(global::sent_end_ptr, 10);
    set_place(global::sentence_end, 11);
    EXPECT_EQ(run(kPrintNormalizedInp, {place(0), place(3)}), kProcedureSucceeded);
    EXPECT_EQ(take_output(), "ol\xE1");
}

// The gaps alone: an empty gap before the sentence's first word writes
// nothing, one elsewhere the single space.
TEST_F(WordClassTraces, AnEmptyGapSeparatesExceptAtTheSentenceStart) {
    put_text("ab");
    put_unit(kStreamWord, 0, 1);
    put_unit(kStreamWord, 1, 2);
    put_unit(kStreamIntonPhr, 0, 2);
    set_place(global::sentence_start, 0);
    EXPECT_EQ(run(kPrintInterwordChars, {place(0), place(0)}), kProcedureSucceeded);
    EXPECT_EQ(take_output(), "");
    EXPECT_EQ(run(kPrintInterwordChars, {place(1), place(1)}), kProcedureSucceeded);
    EXPECT_EQ(take_output(), " ");
}

}  // namespace
}  // namespace lorvana::test
