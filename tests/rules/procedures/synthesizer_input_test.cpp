// What the synthesizer is handed for text spoken through the whole rule
// program: the time ranges of the hand-overs and the voicing amplitude
// (AV) track under them. A stand-in for the synthesis operations records
// each range and takes no point out of the tracks; a stand-in for
// printouts, which runs once per sentence before the sentence is taken
// out, keeps the sentence's ranges and its AV track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "procedure_test_support.h"
#include "../program/track_points.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/output/stream_array.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana::test {
namespace {

// The pause that opens a sentence, ms.
constexpr std::int32_t kOpeningPause = 25;

struct Range {
    std::int32_t start, end;  // ms from the sentence's start
};
struct SpokenSentence {
    std::vector<Range> ranges;
    std::vector<TrackPoint> av;
};
struct Spoken {
    std::vector<Range> pending;  // the ranges of the sentence being spoken
    std::vector<SpokenSentence> sentences;
};
Spoken& spoken() {
    static Spoken s;
    return s;
}

int attach_nothing(RuleContext*, OutputRecord*) { return 1; }
void detach_nothing(OutputRecord*) {}
int record_range(RuleContext*, const RangeRequest& request) {
    spoken().pending.push_back({request.start, request.end});
    return 1;
}
const OutputSynthesisOps kRecordingOps{&attach_nothing, &detach_nothing, &record_range};

std::int32_t keeping_printouts(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    spoken().sentences.push_back({spoken().pending, track_points(ctx, kTrackAV)});
    spoken().pending.clear();
    return kProcedureSucceeded;
}

// The track's value at time t: the synthesizer goes in a straight line
// from point to point and holds the first and the last.
double value_at(const std::vector<TrackPoint>& points, double t) {
    if (points.empty()) return 0;
    if (t <= static_cast<double>(points.front().time)) return points.front().value;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TrackPoint& a = points[i - 1];
        const TrackPoint& b = points[i];
        if (t > static_cast<double>(b.time)) continue;
        if (b.time == a.time) return b.value;
        const double f = (t - static_cast<double>(a.time)) / static_cast<double>(b.time - a.time);
        return a.value + f * (b.value - a.value);
    }
    return points.back().value;
}

// The loudest and the softest value of the track over [from, to], ms by ms.
double loudest(const std::vector<TrackPoint>& points, std::int32_t from, std::int32_t to) {
    double v = value_at(points, from);
    for (std::int32_t t = from; t <= to; ++t) v = std::max(v, value_at(points, t));
    return v;
}
double softest(const std::vector<TrackPoint>& points, std::int32_t from, std::int32_t to) {
    double v = value_at(points, from);
    for (std::int32_t t = from; t <= to; ++t) v = std::min(v, value_at(points, t));
    return v;
}

class SynthesizerInput : public ProcedureTest {
protected:
    void SetUp() override {
        spoken() = Spoken{};
        previous_ops_ = output_synthesis();
        // The engine installs its synthesis before it creates a context.
        install_output_synthesis(&kRecordingOps);
        ProcedureTest::SetUp();
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(procedure_numbered("RuvelProc_start")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
        stand_in_for(procedure_numbered("printouts"), &keeping_printouts);
    }
    void TearDown() override {
        ProcedureTest::TearDown();
        install_output_synthesis(previous_ops_);
    }
    // Speaks all of `text` (the engine's one-byte characters).
    void speak(const char* text) {
        ASSERT_EQ(setBufferText(command_of(ctx_)->input_pair, text), 1);
        clearLogicalFileBuffer(ctx_, findLogicalFile(ctx_, "wordsin"));
        EXPECT_EQ(run(procedure_numbered("RuvelProc_process_remaining")), kProcedureSucceeded);
        EXPECT_EQ(get_abort_flag(ctx_), 0);
    }

private:
    const OutputSynthesisOps* previous_ops_ = nullptr;
};

// A stressed vowel spoken alone, after p: the pause that opens the
// sentence, p, the vowel, the closing pause, one hand-over each. The
// opening pause is silent for its whole length, and the voicing holds the
// vowel to its end, within 10 dB of its strongest, before it falls into
// the closing pause.
TEST_F(SynthesizerInput, AVowelSpokenAloneHoldsItsVoicingAfterAnOpeningPause) {
    for (const char* word : {"p\xE1", "p\xE9", "pi"}) {
        SCOPED_TRACE(word);
        spoken() = Spoken{};
        speak(word);
        ASSERT_EQ(spoken().sentences.size(), 1u);
        const SpokenSentence& s = spoken().sentences[0];
        ASSERT_EQ(s.ranges.size(), 4u);
        EXPECT_EQ(s.ranges[0].start, 0);
        EXPECT_EQ(s.ranges[0].end, kOpeningPause);
        EXPECT_EQ(s.ranges[1].start, kOpeningPause);
        EXPECT_EQ(loudest(s.av, 0, kOpeningPause), 0);

        // From where the voicing is strongest to the vowel's end.
        const Range vowel = s.ranges[2];
        const double strongest = loudest(s.av, vowel.start, vowel.end);
        EXPECT_GE(strongest, 50);
        std::int32_t peak = vowel.start;
        while (value_at(s.av, peak) < strongest) ++peak;
        EXPECT_GE(softest(s.av, peak, vowel.end), strongest - 10) << "from " << peak << " to " << vowel.end << " ms";
        EXPECT_EQ(value_at(s.av, s.ranges[3].end), 0);
    }
}

// Every sentence of a text opens with its pause, the second one too after
// the first one's closing pause; a vowel starts it no sooner. So does a
// sentence whose first word has no phone (a lone apostrophe): the pause
// lies between that word and the first phone.
TEST_F(SynthesizerInput, EachSentenceOpensWithASilentPause) {
    const struct {
        const char* text;
        std::size_t sentences;
    } cases[] = {{"Olha. Ol\xE1!", 2}, {"' olha", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        spoken() = Spoken{};
        speak(c.text);
        ASSERT_EQ(spoken().sentences.size(), c.sentences);
        for (const SpokenSentence& s : spoken().sentences) {
            ASSERT_FALSE(s.ranges.empty());
            EXPECT_EQ(s.ranges[0].start, 0);
            EXPECT_EQ(s.ranges[0].end, kOpeningPause);
            EXPECT_EQ(loudest(s.av, 0, kOpeningPause), 0);
            EXPECT_GT(value_at(s.av, kOpeningPause + 5), 40);
        }
    }
}

}  // namespace
}  // namespace lorvana::test
