// Phonetic input and output on the reading road: annotated text read,
// normalised, built into words and spoken by the real bodies. A word given
// as "`[...]" keeps its phones and stress among words read as letters;
// with phonetic output on, what "sprout" receives for a sentence reads
// back as phonetic input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../program/stream_walk.h"
#include "context_globals.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kStart = procedure_numbered("RuvelProc_start");
constexpr std::uint32_t kProcessRemaining = procedure_numbered("RuvelProc_process_remaining");

struct SpokenSentence {
    std::string phones_by_word;
    std::string syllables;
};

std::vector<SpokenSentence>& spoken() {
    static std::vector<SpokenSentence> s;
    return s;
}

// printouts: the phones under each word and the syllables' stress.
std::int32_t noting_printouts(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    spoken().push_back({stream_cover_text(ctx, kStreamWord, kStreamPhone),
                        stream_field_text(ctx, kStreamSyllable, field_of(Stream::syllable, "name"))});
    return kProcedureSucceeded;
}

class PhoneticRoad : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        spoken().clear();
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(kStart), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
    }
    void speak(const char* text) {
        ASSERT_EQ(setBufferText(command_of(ctx_)->input_pair, text), 1);
        clearLogicalFileBuffer(ctx_, findLogicalFile(ctx_, "wordsin"));
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << text;
    }
    // Everything written on "sprout" so far, taken out.
    std::string take_output() {
        BufferPair* pair = command_of(ctx_)->input_pair;
        std::vector<char> out(textbuf_length(pair->output) + 1);
        std::uint32_t n = 0;
        EXPECT_EQ(takeBufferText(pair, out.data(), static_cast<std::uint32_t>(out.size() - 1), &n), 1);
        return std::string(out.data(), n);
    }
};

TEST_F(PhoneticRoad, APhoneticWordKeepsItsPhonesAmongWordsReadAsLetters) {
    stand_in_for(procedure_numbered("printouts"), &noting_printouts);
    speak("a casa branca.");
    ASSERT_EQ(spoken().size(), 1u);
    const SpokenSentence read = spoken()[0];
    spoken().clear();
    speak("a `[k1aza] branca.");
    ASSERT_EQ(spoken().size(), 1u);
    EXPECT_EQ(spoken()[0].phones_by_word, read.phones_by_word);
    EXPECT_NE(spoken()[0].phones_by_word.find("kaza"), std::string::npos) << spoken()[0].phones_by_word;
    EXPECT_EQ(spoken()[0].syllables, read.syllables);
}

// Phonetic output of a sentence: each word of level 1 as phonetic input,
// its syllables with their stress, nothing for the pauses and no separator
// after the last word; spoken again, the printout gives the same phones
// and stresses as the letters did, between two articles a: the lexicon
// leaves the first unstressed; the second, the last word of its phrase,
// takes the accent level there.
TEST_F(PhoneticRoad, ThePrintedSentenceReadsBackAsPhoneticInput) {
    speak("`espr1 casa");
    const std::string printed = take_output();
    EXPECT_EQ(printed, "`[.1ka.0za]");

    stand_in_for(procedure_numbered("printouts"), &noting_printouts);
    speak("casa");
    speak(("a " + printed + " a").c_str());
    ASSERT_EQ(spoken().size(), 2u);
    EXPECT_EQ(spoken()[1].phones_by_word, "a " + spoken()[0].phones_by_word + " a");
    EXPECT_EQ(spoken()[1].syllables, "0 " + spoken()[0].syllables + " 1");
}

// Between words the punctuation that was heard and the separator; after
// the last word its punctuation and no separator. The nasal glide M that
// the rules insert has no symbol of input and prints as its name.
TEST_F(PhoneticRoad, WordsArePrintedWithWhatStoodBetweenThem) {
    speak("`espr1 casa, branca.");
    EXPECT_EQ(take_output(), "`[.1ka.0za], `[.1br'a~'M.0ka].");
}

}  // namespace
}  // namespace lorvana::test
