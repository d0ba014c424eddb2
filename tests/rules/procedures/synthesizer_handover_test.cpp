// The hand-over of a range to the synthesizer: what callInternalSynthesizer
// hands to the output layer, seen through a stand-in for the synthesis
// operations that records the range request.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kCallInternalSynthesizer = procedure_numbered("callInternalSynthesizer");
constexpr std::int32_t kOne = 10000;  // 1.0 in a fixed-point cell

struct SeenRanges {
    std::vector<RangeRequest> requests;
    int answer = 1;  // what the stand-in synthesizer answers: nonzero takes the range
};
SeenRanges& seen() {
    static SeenRanges s;
    return s;
}

int attach_nothing(RuleContext* /*ctx*/, OutputRecord* /*record*/) { return 1; }
void detach_nothing(OutputRecord* /*record*/) {}
int record_range(RuleContext* /*ctx*/, const RangeRequest& request) {
    seen().requests.push_back(request);
    return seen().answer;
}
const OutputSynthesisOps kRecordingOps{&attach_nothing, &detach_nothing, &record_range};

class SynthesizerHandover : public ProcedureTest {
protected:
    void SetUp() override {
        seen() = SeenRanges{};
        previous_ops_ = output_synthesis();
        // The engine installs its synthesis before it creates a context.
        install_output_synthesis(&kRecordingOps);
        ProcedureTest::SetUp();
        // A female voice's settings, every value a different one.
        set_word(global::acoustics::range_tail, 250 * kOne);
        set_short(global::acoustics::synth_sample_rate, 16000);
        set_short(global::acoustics::synth_step, 1);
        set_short(global::acoustics::num_cascade_formants, 5);
        set_word(global::acoustics::klatt_const_12, 3 * kOne);
        set_word(global::acoustics::klatt_const_10, 6 * kOne);
        set_word(global::acoustics::klatt_const_11, -7 * kOne);
        set_word(global::acoustics::klatt_const_9, -3 * kOne);
        set_word(global::acoustics::klatt_ps_gain, 12345);
        set_word(global::acoustics::klatt_df1, 0);
        set_word(global::acoustics::klatt_btz, 90 * kOne);
        set_word(global::acoustics::klatt_b3f, 350 * kOne);
        set_word(global::acoustics::klatt_b4f, 500 * kOne);
        set_word(global::acoustics::klatt_b5f, 1000 * kOne);
    }
    void TearDown() override {
        ProcedureTest::TearDown();
        install_output_synthesis(previous_ops_);
    }

    // callInternalSynthesizer(file 1, from, to, start, end, tail), times in
    // fixed point.
    std::int32_t hand_over(std::int32_t start, std::int32_t end, std::int32_t tail) {
        return run(kCallInternalSynthesizer,
                   {caller_cell(kTypeInt16, 1), place_after(0), place_after(0), caller_cell(kTypeFixed, start),
                    caller_cell(kTypeFixed, end), caller_cell(kTypeFixed, tail)});
    }

private:
    const OutputSynthesisOps* previous_ops_ = nullptr;
};

TEST_F(SynthesizerHandover, TheRangeAndTheVoiceSettingsReachTheSynthesizerInOrder) {
    ASSERT_EQ(hand_over(1205000, 1809999, 0), kProcedureSucceeded);
    ASSERT_EQ(seen().requests.size(), 1u);
    const RangeRequest& q = seen().requests[0];
    EXPECT_EQ(q.start, 120);  // whole milliseconds, toward zero
    EXPECT_EQ(q.end, 180);
    EXPECT_EQ(q.min_duration, 0);  // tail 0: the utterance ends here
    EXPECT_EQ(q.extra, 250);
    EXPECT_EQ(q.rate, 16000);
    EXPECT_EQ(q.step, 1);
    EXPECT_EQ(q.cascade_count, 5);
    // Constant-block positions 12, 10, 11, 9, in the order handed over.
    EXPECT_EQ(q.common_db, 3);
    EXPECT_EQ(q.aspiration_db, 6);
    EXPECT_EQ(q.frication_db, -7);
    EXPECT_EQ(q.voicing_db, -3);
    EXPECT_EQ(q.gain, 123);
    const std::vector<std::pair<int, int>> expected{{12, 0}, {35, 90}, {47, 350}, {48, 500}, {49, 1000}};
    ASSERT_EQ(q.pair_count, static_cast<int>(expected.size()));
    for (int i = 0; i < q.pair_count; ++i) {
        EXPECT_EQ(q.pair_param[i], expected[i].first) << i;
        EXPECT_EQ(q.pair_value[i], expected[i].second) << i;
    }
}

TEST_F(SynthesizerHandover, TheGainGoesOverInRoundedHundredths) {
    struct Row {
        std::int32_t ps_gain;
        std::int32_t hundredths;
    };
    for (const Row row : {Row{12345, 123}, Row{12355, 124}, Row{20200, 202}}) {
        seen().requests.clear();
        set_word(global::acoustics::klatt_ps_gain, row.ps_gain);
        ASSERT_EQ(hand_over(0, 100000, 50 * kOne), kProcedureSucceeded);
        ASSERT_EQ(seen().requests.size(), 1u);
        EXPECT_EQ(seen().requests[0].gain, row.hundredths) << row.ps_gain;
        EXPECT_EQ(seen().requests[0].min_duration, 50);
    }
}

TEST_F(SynthesizerHandover, ARangeOfNoLengthCallsNothingAndSucceeds) {
    EXPECT_EQ(hand_over(300000, 300000, 0), kProcedureSucceeded);
    EXPECT_TRUE(seen().requests.empty());
}

TEST_F(SynthesizerHandover, ARefusedRangeFailsTheProcedure) {
    seen().answer = 0;
    EXPECT_EQ(hand_over(0, 200000, 0), kProcedureFailed);
    EXPECT_EQ(seen().requests.size(), 1u);
}

}  // namespace
}  // namespace lorvana::test
