// The analysis of a text by the real rule program: what it reads out of
// the structure holds together, the same text gives the same analysis
// whatever came before it, and text the engine must not take is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ferramentas/analise/analysis_text.h"
#include "ferramentas/analise/rule_analysis.h"

namespace {

using lorvana::analise::F0Point;
using lorvana::analise::kNoDuration;
using lorvana::analise::PhoneReading;
using lorvana::analise::RuleAnalysis;
using lorvana::analise::SentenceReading;

TEST(RuleAnalysis, ReadsEachSentenceWithItsWordsPhonesAndPitch) {
    RuleAnalysis analysis;
    ASSERT_TRUE(analysis.ready());
    std::vector<SentenceReading> sentences;
    std::string error;
    ASSERT_TRUE(analysis.analyse("Bom dia. A cidade \xC3\xA9 linda.", &sentences, &error)) << error;
    ASSERT_EQ(sentences.size(), 2u);

    const SentenceReading& second = sentences[1];
    std::vector<std::string> letters;
    for (const auto& w : second.words) letters.push_back(w.letters);
    EXPECT_EQ(letters, (std::vector<std::string>{"a", "cidade", "\xC3\xA9", "linda"}));
    // Every word has phones and syllables, at most one of them with the
    // primary stress; every phone of a word lies in one of its syllables,
    // and every time is on the Ms stream.
    std::vector<int> phones_of(second.words.size(), 0);
    for (const PhoneReading& p : second.phones) {
        EXPECT_NE(p.before_ms, kNoDuration) << p.name;
        EXPECT_NE(p.own_ms, kNoDuration) << p.name;
        if (p.word < 0) continue;
        ++phones_of[p.word];
        ASSERT_GE(p.syllable, 0) << p.name;
        EXPECT_LT(p.syllable, static_cast<int>(second.words[p.word].syllables.size())) << p.name;
    }
    for (std::size_t w = 0; w < second.words.size(); ++w) {
        EXPECT_GT(phones_of[w], 0) << letters[w];
        int stressed = 0;
        for (const auto& s : second.words[w].syllables) stressed += s.stress == 1 ? 1 : 0;
        EXPECT_FALSE(second.words[w].syllables.empty()) << letters[w];
        EXPECT_LE(stressed, 1) << letters[w];
    }
    // The sentence ends in a pause outside every word.
    ASSERT_FALSE(second.phones.empty());
    EXPECT_EQ(second.phones.back().word, -1);
    // The pitch track has points, later one after the other.
    ASSERT_FALSE(second.f0.empty());
    for (std::size_t i = 1; i < second.f0.size(); ++i) EXPECT_GT(second.f0[i].time_ms, second.f0[i - 1].time_ms);
    for (const F0Point& f : second.f0) EXPECT_GT(f.tenths_hz, 0);
}

// The golden reads its texts one after the other on one engine, as the
// module speaks its messages: what a text gives must not depend on the
// texts before it.
TEST(RuleAnalysis, ATextIsReadTheSameWhateverCameBefore) {
    const std::string text = "Que saudade da minha terra!";
    std::vector<SentenceReading> sentences;
    std::string error;
    RuleAnalysis analysis;
    ASSERT_TRUE(analysis.analyse(text, &sentences, &error)) << error;
    const std::string first = lorvana::analise::analysis_text(text, sentences);

    ASSERT_TRUE(analysis.analyse("O trem vai partir? Vamos, depressa!", &sentences, &error)) << error;
    ASSERT_TRUE(analysis.analyse(text, &sentences, &error)) << error;
    EXPECT_EQ(lorvana::analise::analysis_text(text, sentences), first);
}

// A backquote would be an annotation, a command to the engine; a text that
// is not UTF-8 has no meaning to read. Neither reaches the rules, and the
// analysis goes on afterwards.
TEST(RuleAnalysis, RefusesTextTheEngineMustNotTake) {
    RuleAnalysis analysis;
    std::vector<SentenceReading> sentences;
    std::string error;
    for (const char* text : {"Bom `v2 dia.", "Bom\tdia.", "Bom dia\n", "Bom \xC3 dia."}) {
        EXPECT_FALSE(analysis.analyse(text, &sentences, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        error.clear();
    }
    EXPECT_TRUE(analysis.analyse("Bom dia.", &sentences, &error)) << error;
    EXPECT_EQ(sentences.size(), 1u);
}

}  // namespace
