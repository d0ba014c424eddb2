// The voice values as the client and the synthesizer see them: what the
// annotation callback receives, the fields of the voice template (the
// fixed-point ones among them) and the speech stretch. Case files cannot
// see a callback or a template's fields, so these run here, through the
// value procedures themselves and through the voice annotations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "../program/stream_walk.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::test {
namespace {

// Field indexes within the klatt stream, looked up by name at compile time, so the tests do not
// depend on the order of the fields in the layout.
constexpr std::uint8_t kGainFac = field_of(Stream::klatt, "gain_fac");
constexpr std::uint8_t kStretchFac = field_of(Stream::klatt, "stretch_fac");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kHedSize = field_of(Stream::klatt, "hed_size");
constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");
// PSgain and Midline hold fixed-point numbers, ten thousand to one: 20200 stands for 2.02 and
// 4000000 for 400.0. The other fields compared here hold whole numbers.
constexpr std::uint8_t kPSgain = field_of(Stream::klatt, "PSgain");
constexpr std::uint8_t kMidline = field_of(Stream::klatt, "Midline");
constexpr std::uint8_t kRangeval = field_of(Stream::klatt, "Rangeval");

using Callback = AnnotationReport;

// Each test starts with an empty list of reports, the rule program's constants and variables set,
// and a client callback that records what it is told. Tests then call a value procedure directly
// through apply, or send text through voice_annotation, and read the results back from the globals
// and the template.
class VoiceValues : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        // The list of reports is shared between tests, so what an earlier one left has to go
        // before the exact comparisons below.
        annotation_reports().clear();
        ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);
        command_of(ctx_)->annotation_callback = {&record_annotation, nullptr};
    }

    // Runs value procedure `procedure` with the 16-bit value v.
    std::int32_t apply(std::uint32_t procedure, std::int16_t v) {
        // The value travels in a caller's cell typed as 16 bits, since procedures take their
        // arguments as references to cells and not as plain numbers.
        return run(procedure, {caller_cell(kTypeInt16, v)});
    }

    // The number as stored; a caller that reads a fixed-point field has to scale it itself.
    std::int32_t voice_field(std::uint8_t k) const { return field_of_token(global::text::voice_template, k); }
    // The stretch in ten-thousandths, finer than the template's stretch_fac: 1005000 is 100.5.
    std::int32_t stretch() const { return word_of(global::text::speech_stretch); }


    // The annotation `text` (its opener first) at the input's start, read
    // by voice_anno up to `length` characters as the dispatch finds it.
    std::int32_t voice_annotation(const char* text, int length) {
        // The text goes in before the end sync, so a second call in the same test would put its
        // text behind the first; each test calls this once.
        EXPECT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), text), 0);
        set_word(global::text::input_start, static_cast<std::int32_t>(begin_sync()));
        // The three places are the annotation's start, the end of its one-character opener and the
        // end of its last digit. For "`vh300 " the length is 6, which leaves the blank out.
        return run(procedure_numbered("voice_anno"), {place_after(0), place_after(1), place_after(length)});
    }
};

TEST_F(VoiceValues, EveryMemberTellsTheClientTheValueAsItCame) {
    struct Case {
        std::uint32_t procedure;
        std::int16_t value;
        int code;
    };
    // Values beyond the annotations' ranges are not limited here.
    const Case cases[] = {
        {procedure_numbered("apply_vocal_tract_val"), 1, 5},     {procedure_numbered("apply_head_size_val"), 300, 6},
        {procedure_numbered("apply_pitch_baseline_val"), 65, 7}, {procedure_numbered("apply_pitch_fluct_val"), 30, 8},
        {procedure_numbered("apply_roughness_val"), 18, 9},      {procedure_numbered("apply_breathiness_val"), -4, 10},
        {procedure_numbered("apply_speed_val"), 0, 11},          {procedure_numbered("apply_volume_val"), 92, 12},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the comparison below also proves that one call makes
        // exactly one report.
        annotation_reports().clear();
        EXPECT_EQ(apply(c.procedure, c.value), kProcedureSucceeded) << kProcedureTable[c.procedure].name;
        EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{c.code, c.value}})) << kProcedureTable[c.procedure].name;
    }
}

TEST_F(VoiceValues, WithoutAClientTheValuesStillTakeEffect) {
    // With no function to call, the procedure must skip the report and still store its value.
    command_of(ctx_)->annotation_callback = {nullptr, nullptr};
    EXPECT_EQ(apply(procedure_numbered("apply_head_size_val"), 73), kProcedureSucceeded);
    EXPECT_EQ(voice_field(kHedSize), 73);
}

TEST_F(VoiceValues, OneFieldMembersSetTheirFieldOfTheVoiceTemplate) {
    struct Case {
        std::uint32_t procedure;
        std::int16_t value;
        std::uint8_t field;
    };
    // Only members that store their value unchanged in one field belong here; speed, volume and
    // pitch baseline convert theirs and have tests of their own.
    const Case cases[] = {
        {procedure_numbered("apply_vocal_tract_val"), 1, kVocalTract},
        {procedure_numbered("apply_head_size_val"), 86, kHedSize},
        {procedure_numbered("apply_pitch_fluct_val"), 47, kRangeval},
        {procedure_numbered("apply_breathiness_val"), 40, kBreathi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apply(c.procedure, c.value), kProcedureSucceeded) << kProcedureTable[c.procedure].name;
        EXPECT_EQ(voice_field(c.field), c.value) << kProcedureTable[c.procedure].name;
    }
    EXPECT_EQ(voice_field(kStretchFac), 100) << "the other fields keep their values";
}

TEST_F(VoiceValues, RoughnessChangesNoFieldOfTheVoiceTemplate) {
    // A raw copy of 64 bytes from the template's cell, taken before the call, to be compared byte
    // for byte after it.
    std::uint8_t before[64];
    std::memcpy(before, cell(global::text::voice_template), sizeof before);
    EXPECT_EQ(apply(procedure_numbered("apply_roughness_val"), 18), kProcedureSucceeded);
    EXPECT_EQ(std::memcmp(before, cell(global::text::voice_template), sizeof before), 0);
    // Roughness is kept in a global of its own as a converted level: 18 becomes 7, while the
    // client is still told 18.
    EXPECT_EQ(short_of(global::text::roughness_level), 7);
    EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{9, 18}}));
}

TEST_F(VoiceValues, SpeedSetsTheStretchLargerForSlowerSpeech) {
    struct Case {
        std::int16_t speed, stretch_fac;
    };
    // The field carries the whole part of the stretch only, so the global is divided by 10000
    // before comparing. Speeds 50 and 51 therefore both read 100, though 50 stands for 100.5.
    for (const Case c : {Case{0, 272}, Case{50, 100}, Case{51, 100}, Case{100, 37}, Case{250, 2}}) {
        EXPECT_EQ(apply(procedure_numbered("apply_speed_val"), c.speed), kProcedureSucceeded);
        EXPECT_EQ(voice_field(kStretchFac), c.stretch_fac) << c.speed;
        EXPECT_EQ(stretch() / 10000, c.stretch_fac) << c.speed;
    }
    EXPECT_EQ(apply(procedure_numbered("apply_speed_val"), 50), kProcedureSucceeded);
    EXPECT_EQ(stretch(), 1005000) << "50 gives 100.5";
}

TEST_F(VoiceValues, VolumeAbove80RaisesThePressureGainInstead) {
    struct Case {
        std::int16_t volume, gain;
        std::int32_t ps_gain;  // times 10000
    };
    // Up to 80 the volume moves the gain, which reaches 100 there, and the pressure gain stays at
    // 1.0. Above 80 the gain stays at 100 and each step adds 0.085 to the pressure gain: 92 is 12
    // steps, 1.0 + 12 * 0.085 = 2.02, stored as 20200.
    for (const Case c : {Case{50, 62, 10000}, Case{80, 100, 10000}, Case{81, 100, 10850}, Case{90, 100, 18500},
                         Case{92, 100, 20200}, Case{100, 100, 27000}}) {
        EXPECT_EQ(apply(procedure_numbered("apply_volume_val"), c.volume), kProcedureSucceeded);
        EXPECT_EQ(short_of(global::text::volume_gain), c.gain) << c.volume;
        EXPECT_EQ(voice_field(kGainFac), c.gain) << c.volume;
        EXPECT_EQ(voice_field(kPSgain), c.ps_gain) << c.volume;
    }
}

TEST_F(VoiceValues, PitchBaselineSetsTheMidlineOnAnExponentialCurve) {
    EXPECT_EQ(apply(procedure_numbered("apply_pitch_baseline_val"), 0), kProcedureSucceeded);
    EXPECT_EQ(voice_field(kMidline), 4000000);  // 400.0
    EXPECT_EQ(word_of(global::text::pitch_midline), 4000000);
    // The curve steepens: the first 50 steps add about 387 to the midline, the next 50 about 3444.
    // These results are not round, hence the tolerance of 0.1 after scaling.
    for (const auto& c : {std::pair<std::int16_t, double>{50, 786.7}, {100, 4230.7}}) {
        EXPECT_EQ(apply(procedure_numbered("apply_pitch_baseline_val"), c.first), kProcedureSucceeded);
        EXPECT_NEAR(voice_field(kMidline) / 10000.0, c.second, 0.1) << c.first;
        // The midline is kept twice, in the global and in the template, and the two must agree.
        EXPECT_EQ(word_of(global::text::pitch_midline), voice_field(kMidline)) << c.first;
    }
}

// Through the annotations: clamped values reach the template, and the rate
// in words per minute sets the stretch without telling the client.
TEST_F(VoiceValues, AHeadSizeAnnotationAbove100SetsHeadSize100) {
    EXPECT_EQ(voice_annotation("`vh300 ", 6), kProcedureSucceeded);
    EXPECT_EQ(voice_field(kHedSize), 100);
    // The client hears the limited 100 and not the 300 of the text. The value procedure alone
    // would pass 300 on, so the limit is applied before it is reached.
    EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{6, 100}}));
    EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, 0), "") << "no pause at the input's start";
}

TEST_F(VoiceValues, ASpeedAnnotationAbove250SetsSpeed250) {
    // No blank follows the digits here, so the number ends with the input itself.
    EXPECT_EQ(voice_annotation("`vs300", 6), kProcedureSucceeded);
    EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{11, 250}}));
    EXPECT_EQ(voice_field(kStretchFac), 2);
}

TEST_F(VoiceValues, ARateOf356WordsAMinuteHalvesTheStretch) {
    EXPECT_EQ(voice_annotation("`vppm356 ", 8), kProcedureSucceeded);
    // The stretch is 100 times the reference rate of 178 over the rate asked for: 178 / 356 gives
    // 50.0.
    EXPECT_EQ(stretch(), 500000);  // 50.0
    EXPECT_EQ(voice_field(kStretchFac), 50);
    EXPECT_TRUE(annotation_reports().empty());
}

TEST_F(VoiceValues, TheReferenceRateKeepsTheStretchAt100) {
    // Speed 0 first moves the stretch to about 272, so the 100 below must come from the
    // annotation. It also shows that a rate sets the stretch outright and does not scale the one
    // in force.
    EXPECT_EQ(apply(procedure_numbered("apply_speed_val"), 0), kProcedureSucceeded);
    EXPECT_EQ(voice_annotation("`vppm178", 8), kProcedureSucceeded);
    EXPECT_EQ(stretch(), 1000000);
    EXPECT_EQ(voice_field(kStretchFac), 100);
}

TEST_F(VoiceValues, ARateOfZeroLeavesTheStretchAsItWas) {
    // Speed 100 leaves a stretch of about 37, which a reset to 100 could not be mistaken for. A
    // rate of zero has no stretch of its own, as it would be the divisor, yet the annotation still
    // succeeds.
    EXPECT_EQ(apply(procedure_numbered("apply_speed_val"), 100), kProcedureSucceeded);
    const std::int32_t before = stretch();
    EXPECT_EQ(voice_annotation("`vppm0 ", 6), kProcedureSucceeded);
    EXPECT_EQ(stretch(), before);
    EXPECT_EQ(voice_field(kStretchFac), 37);
}

// A preset sets all eight parameters, each reported in turn.
TEST_F(VoiceValues, PresetOneReportsItsEightValuesAndSetsTheTemplate) {
    EXPECT_EQ(voice_annotation("`v1 ", 3), kProcedureSucceeded);
    // The comparison covers the order too: volume (12) is reported before speed (11).
    EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{5, 0}, {6, 50}, {7, 65}, {8, 30}, {9, 0}, {10, 0}, {12, 92},
                                                  {11, 50}}));
    EXPECT_EQ(voice_field(kHedSize), 50);
    EXPECT_EQ(voice_field(kRangeval), 30);
    EXPECT_EQ(voice_field(kGainFac), 100);
    // Volume 92 lies above 80, so it shows here as a raised pressure gain beside a full gain of
    // 100.
    EXPECT_EQ(voice_field(kPSgain), 20200);  // 2.02
    EXPECT_EQ(voice_field(kStretchFac), 100);
    EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, 0), "") << "no pause at the input's start";
}

}  // namespace
}  // namespace lorvana::test
