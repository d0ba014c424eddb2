// Index marks through sd_lorvana with the real engine. A client follows
// the reading position by the marks, so a mark must come when the audio
// of the text before it has been sent, and before any audio of the text
// after it: one right after a sentence's end comes between that
// sentence's blocks and the next sentence's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "module/module_session.h"

namespace lorvana {
namespace {

using test::ModuleSession;
using test::unescape_samples;

// One job's audio cut at its marks: the samples sent before each mark
// (since the mark before it) and the blocks they came in, and what came
// after the last mark.
struct Stretch {
    std::string mark;  // the mark that ends it; empty for the stretch after the last
    std::size_t samples = 0;
    int blocks = 0;
};

// The audio bytes carry no line feed (it is escaped), so the output reads
// line by line.
std::vector<Stretch> stretches(const std::string& out) {
    static const std::string kHead = "705-bits=16\n";
    static const std::string kAudio = std::string("705-AUDIO") + '\0';
    static const std::string kTail = "\n705 AUDIO\n";
    std::vector<Stretch> cut(1);
    for (std::size_t at = 0; at < out.size();) {
        if (out.compare(at, kHead.size(), kHead) == 0) {
            const std::size_t audio = out.find(kAudio, at);
            const std::size_t tail = audio == std::string::npos ? audio : out.find(kTail, audio);
            if (tail == std::string::npos) break;
            const std::size_t data = audio + kAudio.size();
            cut.back().samples += unescape_samples(out.substr(data, tail - data)).size();
            cut.back().blocks += 1;
            at = tail + kTail.size();
            continue;
        }
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (line.starts_with("700-")) {
            cut.back().mark = line.substr(4);
            cut.emplace_back();
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return cut;
}

std::vector<Stretch> speak_ssml(ModuleSession& session, const std::string& ssml) {
    session.send("SPEAK\n<speak>" + ssml + "</speak>\n.\n");
    return stretches(session.read_until("702 END\n"));
}

std::size_t samples_of(const std::vector<Stretch>& cut) {
    std::size_t n = 0;
    for (const Stretch& s : cut) n += s.samples;
    return n;
}

class RealEngineMarks : public testing::Test {
protected:
    void SetUp() override {
        session_.send("INIT\n");
        ASSERT_EQ(session_.read_until("LOADED SUCCESSFULLY\n"), test::kGreeting);
    }
    void TearDown() override {
        session_.send("QUIT\n");
        EXPECT_EQ(session_.finish(), 0);
    }
    ModuleSession session_{{"LORVANA_TEST_ENGINE="}};
};

// Three sentences, a mark right after each, or before the first word of
// the next (after the space, as a screen reader puts its word marks): the
// audio before each mark is its own sentence's, as long as that sentence
// spoken alone, and nothing comes after the last.
TEST_F(RealEngineMarks, AMarkAfterEachSentenceComesBetweenItsAudioAndTheNext) {
    const std::vector<std::vector<std::string>> texts = {
        {"Bom dia.", "Tudo bem?", "At\xC3\xA9 logo."},
        {"Um.", "Dois.", "Tr\xC3\xAAs!"},
    };
    for (const std::vector<std::string>& sentences : texts) {
        std::vector<std::size_t> alone;
        for (const std::string& sentence : sentences) alone.push_back(samples_of(speak_ssml(session_, sentence)));
        for (const bool after_the_space : {false, true}) {
            std::string marked;
            for (std::size_t k = 0; k < sentences.size(); ++k) {
                const std::string mark = "<mark name=\"m" + std::to_string(k + 1) + "\"/>";
                marked += sentences[k] + (k + 1 == sentences.size() ? mark : after_the_space ? " " + mark : mark + " ");
            }
            const std::vector<Stretch> cut = speak_ssml(session_, marked);
            ASSERT_EQ(cut.size(), sentences.size() + 1) << marked;
            for (std::size_t k = 0; k < sentences.size(); ++k) {
                EXPECT_EQ(cut[k].mark, "m" + std::to_string(k + 1)) << marked;
                // Within 5 % of the sentence alone: a mark one word late is
                // a quarter of a sentence or more off.
                const auto diff = static_cast<long>(cut[k].samples) - static_cast<long>(alone[k]);
                EXPECT_LE(std::labs(diff), static_cast<long>(alone[k] / 20))
                    << marked << ": before mark m" << k + 1 << " " << cut[k].samples << " samples in "
                    << cut[k].blocks << " blocks; " << sentences[k] << " alone " << alone[k] << " samples";
            }
            EXPECT_EQ(cut.back().samples, 0u) << marked;
        }
    }
}

// Marks inside a sentence, between its words and at its very end: each
// has audio before it, the audio is the same as without the marks, and a
// mark that ends the text comes after all of it.
TEST_F(RealEngineMarks, MarksBetweenWordsAndAtTheEnd) {
    const struct {
        std::string marked;
        std::string plain;
    } cases[] = {
        {"Bom dia<mark name=\"meio\"/> tudo bem", "Bom dia tudo bem"},
        {"Bom<mark name=\"a\"/> dia<mark name=\"b\"/> tudo<mark name=\"c\"/> bem<mark name=\"fim\"/>",
         "Bom dia tudo bem"},
        {"Bom dia. Tudo bem?<mark name=\"fim\"/>", "Bom dia. Tudo bem?"},
    };
    for (const auto& c : cases) {
        const std::size_t plain = samples_of(speak_ssml(session_, c.plain));
        const std::vector<Stretch> cut = speak_ssml(session_, c.marked);
        ASSERT_GE(cut.size(), 2u) << c.marked;
        EXPECT_EQ(samples_of(cut), plain) << c.marked;
        for (std::size_t k = 0; k + 1 < cut.size(); ++k) {
            EXPECT_GT(cut[k].samples, 0u) << c.marked << ": before mark " << cut[k].mark;
        }
        const bool ends_with_mark = c.marked.ends_with("/>");
        EXPECT_EQ(cut.back().samples == 0, ends_with_mark) << c.marked;
    }
}

}  // namespace
}  // namespace lorvana
