// Portuguese through the module: "Vovó viu a uva." and "Vovó viu a uva?"
// in one SPEAK, each followed by a mark, through sd_lorvana with the real
// engine, its defaults and the frame and array traces on. The rules' own
// reading of the same text gives the phones' times and the F0 points; the
// samples, marks, frames and hand-over ranges the module sends are held
// against it: the protocol, the voice, the melody at the end of each
// sentence, the pauses, and the vowels (loud, voiced, at the traced pitch
// and formants).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "spoken_sentences.h"

namespace lorvana::test {
namespace {

constexpr const char* kText = "Vov\xC3\xB3 viu a uva. Vov\xC3\xB3 viu a uva?";
constexpr const char* kSsml =
    "<speak>Vov\xC3\xB3 viu a uva.<mark name=\"m1\"/> Vov\xC3\xB3 viu a uva?<mark name=\"m2\"/></speak>";

// One run of the module and of the rules for the whole suite: every test
// reads it and none changes it.
class PortugueseSpeech : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        reading_ = new std::vector<TimedSentence>(rule_reading(kText));
        spoken_ = new TracedSpeech(speak_traced(kSsml));
    }
    static void TearDownTestSuite() {
        delete reading_;
        delete spoken_;
        reading_ = nullptr;
        spoken_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(reading_->size(), 2u) << "two sentences";
        ASSERT_EQ(spoken_->speech.marks.size(), 2u);
        ASSERT_EQ(spoken_->speech.sample_rate, 11025);
        ASSERT_GT(spoken_->frames.step_ms, 0);
    }

    const TimedSentence& sentence(int k) const { return (*reading_)[static_cast<std::size_t>(k)]; }
    const std::vector<std::int16_t>& samples() const { return spoken_->speech.samples; }
    // The first sample of sentence k: the start, or the mark after the one before.
    std::size_t sentence_start(int k) const { return k == 0 ? 0 : spoken_->speech.mark_samples[0]; }
    std::size_t sample_at(int k, double ms) const { return sentence_start(k) + at_ms(ms); }
    // The frames of sentence k start after those of the sentences before it.
    double frame_offset_ms(int k) const { return k == 0 ? 0 : sentence(0).total_ms; }
    // The mean f0 (Hz) of the voiced frames of sentence k over [from, to) ms.
    double traced_f0(int k, double from, double to) const {
        const FrameTrace& t = spoken_->frames;
        double sum = 0;
        int n = 0;
        for (std::size_t i = 0; i < t.frames.size(); ++i) {
            const double ms = double(i) * t.step_ms - frame_offset_ms(k);
            if (ms >= from && ms < to && t.frames[i].av > 0 && t.frames[i].f0 > 0) {
                sum += t.frames[i].f0 / 10.0;
                ++n;
            }
        }
        return n > 0 ? sum / n : 0;
    }
    const Frame& frame_at(int k, double ms) const {
        const FrameTrace& t = spoken_->frames;
        const std::size_t i = static_cast<std::size_t>((ms + frame_offset_ms(k)) / t.step_ms);
        return t.frames[std::min(i, t.frames.size() - 1)];
    }
    std::vector<VowelStretch> vowels() const {
        return vowel_middles(*reading_, {sentence_start(0), sentence_start(1)});
    }

    static std::vector<TimedSentence>* reading_;
    static TracedSpeech* spoken_;
};

std::vector<TimedSentence>* PortugueseSpeech::reading_ = nullptr;
TracedSpeech* PortugueseSpeech::spoken_ = nullptr;

std::string phone_names(const TimedSentence& s) {
    std::string out;
    for (const TimedPhone& p : s.phones) {
        if (p.name == "#") continue;
        out += (out.empty() ? "" : " ") + p.name;
    }
    return out;
}

TEST_F(PortugueseSpeech, TheProtocolFramesBothSentencesWithTheirMarksAfterTheirSamples) {
    const cliente::Utterance& speech = spoken_->speech;
    EXPECT_EQ(speech.events, (std::vector<std::string>{"701 BEGIN", "700 m1", "700 m2", "702 END"}));
    ASSERT_FALSE(speech.samples.empty()) << "no 705 blocks";
    // m1 after the first sentence's samples and before the second's; m2
    // after the second's, which end the audio. The audio lasts the Ms
    // totals: a frame a millisecond, of 11 whole samples each.
    EXPECT_EQ(spoken_->frames.step_ms, 1);
    EXPECT_NEAR(double(speech.mark_samples[0]), sentence(0).total_ms * kSamplesPerMs, kSamplesPerMs);
    EXPECT_NEAR(double(speech.mark_samples[1] - speech.mark_samples[0]), sentence(1).total_ms * kSamplesPerMs,
                kSamplesPerMs);
    EXPECT_EQ(speech.mark_samples[1], speech.samples.size());
}

TEST_F(PortugueseSpeech, EachSentenceIsOnePhraseOfSixSyllablesEndingInVa) {
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(phone_names(sentence(k)), "v o v c v i w a u v a");
        EXPECT_EQ(sentence(k).phones.back().name, "#");
    }
}

// The question ends h, hb at break 2: the phrase tone 180 on the nucleus
// of va, the boundary 200 (180 + 20) at 99 % of its last phone. The
// statement, l, lb at break 2 with uva nuclear and va unstressed: -20 on
// the nucleus and again at 99 % (lb gives no boundary tone). In tenths of
// a hertz on the voice the module speaks with, declined to va, index 5:
// 1496, 1568 and 782. The phrase-tone point lies in the vowel of va: its time is
// the syllable's as the intonation saw it, before the later duration steps
// moved the phones.
TEST_F(PortugueseSpeech, TheF0AtVaIsThePhraseAndBoundaryTonesOnTheVoicesRange) {
    struct Expected {
        int sentence;
        int nucleus_value;
        int boundary_value;
    };
    for (const Expected& e : {Expected{0, 782, 782}, Expected{1, 1496, 1568}}) {
        SCOPED_TRACE(e.sentence);
        const TimedSentence& s = sentence(e.sentence);
        ASSERT_GE(s.f0.size(), 2u);
        const TimedPhone& a = s.phones[s.phones.size() - 2];
        ASSERT_EQ(a.name, "a");
        const auto [tone_ms, tone] = s.f0[s.f0.size() - 2];
        const auto [boundary_ms, boundary] = s.f0.back();
        EXPECT_NEAR(tone, e.nucleus_value, 1);
        EXPECT_GE(tone_ms, a.start);
        EXPECT_LT(tone_ms, boundary_ms);
        EXPECT_NEAR(boundary, e.boundary_value, 1);
        EXPECT_NEAR(boundary_ms, a.start + 0.99 * (a.end - a.start), 1);
        // The synthesizer gets both points, and holds the last one over the
        // pause. The reading above is the rules' with the voice preset as
        // selected; the module sets Speech Dispatcher's pitch on it through
        // the rules' fixed-point power, about 0.13 Hz lower on the midline,
        // so its values may lie up to 0.3 Hz below.
        constexpr int kModuleVoice = 3;
        EXPECT_NEAR(frame_at(e.sentence, tone_ms).f0, e.nucleus_value, kModuleVoice);
        EXPECT_NEAR(frame_at(e.sentence, boundary_ms).f0, e.boundary_value, kModuleVoice);
        EXPECT_NEAR(frame_at(e.sentence, s.total_ms - 1).f0, e.boundary_value, kModuleVoice);
    }
}

// Statements fall at their end, questions rise: the last 30 ms of
// voicing against the first 30 ms, on the F0 the synthesizer gets.
TEST_F(PortugueseSpeech, TheStatementFallsAndTheQuestionRises) {
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const TimedSentence& s = sentence(k);
        double first_voiced = -1, last_voiced = -1;
        for (const TimedPhone& p : s.phones) {
            if (!is_vowel(p.name)) continue;
            if (first_voiced < 0) first_voiced = p.start;
            last_voiced = p.end;
        }
        const double first = traced_f0(k, first_voiced, first_voiced + 30);
        const double last = traced_f0(k, last_voiced - 30, last_voiced);
        ASSERT_GT(first, 0);
        if (k == 0) {
            EXPECT_LE(last, 0.9 * first) << first << " Hz to " << last << " Hz";
        } else {
            EXPECT_GE(last, 1.2 * first) << first << " Hz to " << last << " Hz";
        }
    }
}

// Over the middle half of every vowel: RMS at least 300 and within 20 dB
// of the loudest vowel, voiced; at the traced pitch within 3 %, none below
// 59.5 Hz.
TEST_F(PortugueseSpeech, EveryVowelIsLoudVoicedAndAtTheTracedPitch) {
    expect_audible_vowels(samples(), vowels());
    for (int k = 0; k < 2; ++k) {
        for (const TimedPhone& p : sentence(k).phones) {
            if (!is_vowel(p.name)) continue;
            SCOPED_TRACE(std::to_string(k) + ": " + p.name + " of " + p.word + " at " + std::to_string(p.start));
            const double quarter = (p.end - p.start) / 4;
            const double hz = periodicity(samples(), sample_at(k, p.start + quarter), sample_at(k, p.end - quarter)).hz;
            const double traced = traced_f0(k, p.start + quarter, p.end - quarter);
            EXPECT_NEAR(hz, traced, 0.03 * traced);
            EXPECT_GE(hz, 59.5);
        }
    }
}

// Each sentence's last hand-over range is the last vowel's transition into
// the pause and the pause itself (60 + 400 ms); the ranges tile the
// sentence; the pause is silent.
TEST_F(PortugueseSpeech, EachSentenceEndsInAQuietPauseHandedOverWithTheLastTransition) {
    const std::vector<std::pair<int, int>>& ranges = spoken_->ranges;
    const double top = loudest(samples(), vowels());
    std::size_t r = 0;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const TimedSentence& s = sentence(k);
        const TimedPhone& pause = s.phones.back();
        ASSERT_EQ(pause.name, "#");
        EXPECT_EQ(pause.end - pause.start, 400);
        EXPECT_EQ(pause.start - pause.gap_start, 60);
        // The ranges from 0 to the Ms total, each starting where the one
        // before ended.
        ASSERT_LT(r, ranges.size());
        EXPECT_EQ(ranges[r].first, 0);
        int end = 0;
        for (; r < ranges.size() && ranges[r].first == end && ranges[r].second > end; ++r) end = ranges[r].second;
        EXPECT_EQ(end, static_cast<int>(s.total_ms));
        EXPECT_EQ(ranges[r - 1].first, static_cast<int>(pause.gap_start));
        EXPECT_EQ(ranges[r - 1].second, static_cast<int>(pause.end));
        EXPECT_LT(rms(samples(), sample_at(k, pause.start), sample_at(k, pause.end)), 0.01 * top);
    }
    EXPECT_EQ(r, ranges.size());
}

// At each stressed vowel's centre (o of vó, i of viu, u of uva) an LPC
// estimate finds the traced F1 and F2, within max(10 %, 50 Hz).
TEST_F(PortugueseSpeech, TheStressedVowelsHaveTheTracedFormants) {
    struct Stressed {
        const char* phone;
        const char* word;
    };
    for (int k = 0; k < 2; ++k) {
        for (const Stressed& v : {Stressed{"c", "vov\xC3\xB3"}, Stressed{"i", "viu"}, Stressed{"u", "uva"}}) {
            SCOPED_TRACE(std::to_string(k) + ": " + v.phone);
            const auto p = std::find_if(sentence(k).phones.begin(), sentence(k).phones.end(),
                                        [&v](const TimedPhone& t) { return t.name == v.phone && t.word == v.word; });
            ASSERT_NE(p, sentence(k).phones.end());
            const double centre = (p->start + p->end) / 2;
            const Frame& traced = frame_at(k, centre);
            const std::vector<double> formants =
                lpc_formants(samples(), sample_at(k, centre - 15), sample_at(k, centre + 15));
            ASSERT_GE(formants.size(), 2u);
            const std::pair<double, int> pairs[] = {{formants[0], traced.f1}, {formants[1], traced.f2}};
            for (const auto& [estimate, target] : pairs) {
                EXPECT_NEAR(estimate, target, std::max(0.1 * target, 50.0)) << "traced " << target;
            }
        }
    }
}

// The rules' F0 at `ms`: the track's points joined by straight lines.
double f0_between_points(const TimedSentence& s, double ms) {
    if (s.f0.empty()) return 0;
    if (ms <= s.f0.front().first) return s.f0.front().second;
    for (std::size_t i = 1; i < s.f0.size(); ++i) {
        const auto [t0, v0] = s.f0[i - 1];
        const auto [t1, v1] = s.f0[i];
        if (ms <= t1) return t1 == t0 ? v1 : v0 + (v1 - v0) * (ms - t0) / double(t1 - t0);
    }
    return s.f0.back().second;
}

// A yes/no question whose last word is stressed on its last syllable rises
// over that stressed vowel: low near its start, high near its end, and
// already well up at its middle, so the rise is heard on the vowel and not
// squeezed into its last milliseconds.
TEST(PortugueseQuestion, AFinalStressQuestionRisesThroughItsStressedVowel) {
    struct Question {
        const char* text;
        const char* vowel;
    };
    for (const Question& q :
         {Question{"Tudo bem com voc\xC3\xAA?", "e"}, Question{"Voc\xC3\xAA quer caf\xC3\xA9?", "E"}}) {
        SCOPED_TRACE(q.text);
        const std::vector<TimedSentence> reading = rule_reading(q.text);
        ASSERT_EQ(reading.size(), 1u);
        const TimedSentence& s = reading[0];
        ASSERT_GE(s.phones.size(), 2u);
        const TimedPhone& v = s.phones[s.phones.size() - 2];
        ASSERT_EQ(v.name, q.vowel);
        const double length = v.end - v.start;
        const double low = f0_between_points(s, v.start + 0.1 * length);
        const double middle = f0_between_points(s, v.start + 0.5 * length);
        const double high = f0_between_points(s, v.end - 0.05 * length);
        EXPECT_LE(low, 0.8 * high) << low << " to " << high;
        EXPECT_GE(middle, low + 0.3 * (high - low)) << low << ", " << middle << ", " << high;
    }
}

}  // namespace
}  // namespace lorvana::test
