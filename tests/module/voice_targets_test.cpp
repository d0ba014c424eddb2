// The default voice from its rules to its samples: the seven stressed oral
// vowels after p, each word a sentence of its own ("Pá." ... "Pu."), and
// the bursts of p, t and k in "O pato comeu.", spoken by sd_lorvana with
// the real engine, its defaults and the frame trace on. The frames the
// synthesizer receives must carry the rules' targets as the vowel, stop and
// duration rules give them for these contexts: each vowel's formants at its
// start and end, the source of a male voice without breathiness, the stops'
// closures and their release bursts. The samples must carry the formants
// the frames ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "spoken_sentences.h"

namespace lorvana::test {
namespace {

constexpr const char* kText =
    "P\xC3\xA1. P\xC3\xA9. P\xC3\xAA. Pi. P\xC3\xB3. P\xC3\xB4. Pu. O pato comeu.";
constexpr int kSentences = 8;

// The rules' reading of the text and what the module spoke for it: made
// once for the suite, read by every test, changed by none.
struct SpokenText {
    std::vector<TimedSentence> reading;
    TracedSpeech spoken;
};

class VoiceTargets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = std::make_unique<SpokenText>(
            SpokenText{rule_reading(kText), speak_traced(std::string("<speak>") + kText + "</speak>")});
    }
    static void TearDownTestSuite() { run_.reset(); }
    void SetUp() override {
        ASSERT_EQ(run_->reading.size(), static_cast<std::size_t>(kSentences));
        ASSERT_EQ(run_->spoken.frames.step_ms, 1) << "the rules hand over frames of 1 ms";
        double total = 0;
        for (const TimedSentence& s : run_->reading) total += s.total_ms;
        ASSERT_EQ(run_->spoken.frames.frames.size(), static_cast<std::size_t>(total));
    }

    const TimedSentence& sentence(int k) const { return run_->reading[static_cast<std::size_t>(k)]; }
    // The frame trace runs on through the sentences, 1 ms a frame.
    std::size_t frame_index(int k, double ms) const {
        double offset = 0;
        for (int j = 0; j < k; ++j) offset += sentence(j).total_ms;
        return static_cast<std::size_t>(offset + ms);
    }
    int value(int k, double ms, const char* name) const { return run_->spoken.frames.value(frame_index(k, ms), name); }
    // Phone `name` of sentence k, the n-th of that name.
    const TimedPhone& phone(int k, const std::string& name, int n = 0) const {
        for (const TimedPhone& p : sentence(k).phones) {
            if (p.name == name && n-- == 0) return p;
        }
        ADD_FAILURE() << "no phone " << name << " in sentence " << k;
        return sentence(k).phones.front();
    }

    static inline std::unique_ptr<SpokenText> run_;
};

// Each vowel's F1 to F3 at its start and at its end, Hz. The words stand
// after p (a labial) and before the sentence's final pause, in the stressed
// syllable of a word of one syllable.
struct VowelTargets {
    const char* phone;
    int f1[2], f2[2], f3[2];
};
constexpr VowelTargets kVowels[] = {
    // a: the base of a syllable that is not after the stress; F2 1200 after
    // a labial at the start, its base lowered by 50 before the pause at the end.
    {"a", {650, 650}, {1200, 1200}, {2350, 2350}},
    // E: F1 rises by 50 more before the pause.
    {"E", {500, 600}, {1700, 1600}, {2550, 2350}},
    {"e", {350, 350}, {1900, 1900}, {2600, 2600}},
    // i holds its F1 start to the end.
    {"i", {270, 270}, {2190, 2190}, {2800, 2800}},
    // c: F2 100 lower after a labial.
    {"c", {550, 550}, {900, 1000}, {2400, 2400}},
    {"o", {425, 425}, {800, 800}, {2550, 2550}},
    {"u", {250, 250}, {800, 800}, {2300, 2300}},
};

TEST_F(VoiceTargets, EachStressedVowelStartsAndEndsOnItsTargets) {
    for (int k = 0; k < 7; ++k) {
        const VowelTargets& v = kVowels[k];
        SCOPED_TRACE(v.phone);
        const TimedPhone& p = phone(k, v.phone);
        const double at[2] = {p.start, p.end};
        for (int end = 0; end < 2; ++end) {
            SCOPED_TRACE(end == 0 ? "start" : "end");
            EXPECT_EQ(value(k, at[end], "f1"), v.f1[end]);
            EXPECT_EQ(value(k, at[end], "f2"), v.f2[end]);
            EXPECT_EQ(value(k, at[end], "f3"), v.f3[end]);
        }
    }
}

TEST_F(VoiceTargets, TheSamplesCarryTheFormantsTheFramesAskFor) {
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(kVowels[k].phone);
        const TimedPhone& p = phone(k, kVowels[k].phone);
        const double centre = (p.start + p.end) / 2;
        const std::size_t sample = frame_index(k, centre) * static_cast<std::size_t>(kSamplesPerMs);
        const std::vector<double> formants =
            lpc_formants(run_->spoken.speech.samples, sample - at_ms(12.5), sample + at_ms(12.5));
        ASSERT_GE(formants.size(), 2u);
        const int traced[2] = {value(k, centre, "f1"), value(k, centre, "f2")};
        for (int n = 0; n < 2; ++n) {
            EXPECT_NEAR(formants[static_cast<std::size_t>(n)], traced[n], std::max(0.05 * traced[n], 25.0))
                << "F" << n + 1;
        }
    }
}

// A male voice without breathiness at head size 50: open quotient 56 %, no
// tilt, aspiration 34 dB under the voicing, B1 120 Hz, F4 3600 Hz, F5 3900 Hz,
// at every vowel's middle.
TEST_F(VoiceTargets, EveryVowelHasTheSourceAndUpperFormantsOfTheDefaultVoice) {
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(kVowels[k].phone);
        const TimedPhone& p = phone(k, kVowels[k].phone);
        const double centre = (p.start + p.end) / 2;
        EXPECT_EQ(value(k, centre, "oq"), 56);
        EXPECT_EQ(value(k, centre, "tl"), 0);
        EXPECT_EQ(value(k, centre, "ah"), 34);
        EXPECT_EQ(value(k, centre, "b1"), 120);
        EXPECT_EQ(value(k, centre, "f4"), 3600);
        EXPECT_EQ(value(k, centre, "f5"), 3900);
        EXPECT_GT(value(k, centre, "av"), 45);
    }
}

// A stop: silent over its closure, then its burst over the last ms of the
// phone, unvoiced. The frication amplitudes of the burst's first ms.
struct StopBurst {
    int sentence;
    const char* phone;
    int closure_ms, burst_ms;
    int af, ab, a2f, a4f;
};
constexpr StopBurst kStops[] = {
    // p opening a sentence: a closure of 5 ms, lengthened by a fifth in
    // the syllable that ends the phrase; AF 57, AB 60.
    {0, "p", 6, 10, 57, 60, 0, 0},
    {6, "p", 6, 10, 57, 60, 0, 0},
    // p between vowels before a stressed vowel: 100 ms, AF 62.
    {7, "p", 100, 10, 62, 60, 0, 0},
    // t after the stress: 80 ms before an unstressed vowel, AF 57 - 10,
    // the dental A4F 55.
    {7, "t", 80, 10, 47, 0, 0, 55},
    // k between unstressed vowels: 60 ms; its 20 ms burst opens at AF
    // 60 + 5 with A2F 73 before the back vowel o.
    {7, "k", 60, 20, 65, 0, 73, 0},
};

TEST_F(VoiceTargets, EachStopIsClosedThenReleasedWithItsBurst) {
    for (const StopBurst& s : kStops) {
        SCOPED_TRACE(std::to_string(s.sentence) + ": " + s.phone);
        const TimedPhone& p = phone(s.sentence, s.phone);
        ASSERT_EQ(p.end - p.start, s.closure_ms + s.burst_ms);
        // A track that steps at a time reads, in the frame at that time,
        // the value it arrived with: the frame at the stop's start still
        // has the vowel's voicing before it, the frame at the release the
        // closure's silence.
        const double release = p.start + s.closure_ms;
        for (double ms = p.start + 1; ms <= release; ++ms) {
            EXPECT_EQ(value(s.sentence, ms, "av"), 0) << ms;
            EXPECT_EQ(value(s.sentence, ms, "af"), 0) << ms;
        }
        EXPECT_EQ(value(s.sentence, release + 1, "av"), 0);
        EXPECT_EQ(value(s.sentence, release + 1, "af"), s.af);
        EXPECT_EQ(value(s.sentence, release + 1, "ab"), s.ab);
        EXPECT_EQ(value(s.sentence, release + 1, "a2f"), s.a2f);
        EXPECT_EQ(value(s.sentence, release + 1, "a4f"), s.a4f);
        EXPECT_EQ(value(s.sentence, p.end - 1, "av"), 0);
        EXPECT_GT(value(s.sentence, p.end - 1, "af"), 0);
    }
}

}  // namespace
}  // namespace lorvana::test
