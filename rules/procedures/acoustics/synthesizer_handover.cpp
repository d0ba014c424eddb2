// Rule modules f61_07 and f61_11, the hand-over to the synthesizer: each
// finished phone or pause goes to the synthesizer as a time range of its
// own, with the settings that set_klattparms derives from the current
// word's klatt unit (sample rate, cascade formant count, a few frame
// entries and constant-block values, the gain).
#include <cstdint>

#include "rules/procedures/acoustics/acoustic_fence.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using acoustics::acoustic_fence;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using voice_settings::klatt_field;

constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kHedSize = field_of(Stream::klatt, "hed_size");
constexpr std::uint8_t kGainFac = field_of(Stream::klatt, "gain_fac");
constexpr std::uint8_t kPSgain = field_of(Stream::klatt, "PSgain");

// klatt vocal tracts: 0 male, 1 female, 2 a second male tract.
constexpr std::int32_t kMaleTract = 0;
constexpr std::int32_t kFemaleTract = 1;
constexpr std::int32_t kSecondMaleTract = 2;
constexpr std::int32_t kWideRate = 16000;
constexpr std::int32_t kNarrowRate = 8000;
constexpr std::int32_t kNeutralGain = 100;
constexpr std::int32_t kGainStep = 2500;  // 0.25 of const_12 per gain point

// Frame entries the hand-over replaces: df1, btz, b3f, b4f, b5f; 0 ends the list.
constexpr std::int16_t kEntryDf1 = 12;
constexpr std::int16_t kEntryBtz = 35;
constexpr std::int16_t kEntryB3f = 47;
constexpr std::int16_t kEntryB4f = 48;
constexpr std::int16_t kEntryB5f = 49;
constexpr std::int16_t kEntryEnd = 0;

// synthesizeRange, callInternalSynthesizer: file number, from, to, start,
// end, tail; the hand-over's six entry numbers after them.
constexpr auto kRangeFrame = frame(kShort, kPointer, kPointer, kFixed, kFixed, kFixed);
constexpr auto kHandOverFrame = frame(kShort, kPointer, kPointer, kFixed, kFixed, kFixed, kShort, kShort, kShort,
                                      kShort, kShort, kShort);
// print_F_trans: the value.
constexpr auto kPrintFrame = frame(kShort);

std::int32_t synthesize_range_steps(RuleBody& b) {
    constexpr Local kFile = kRangeFrame[0];
    constexpr Local kFrom = kRangeFrame[1];
    constexpr Local kTo = kRangeFrame[2];
    constexpr Local kStart = kRangeFrame[3];
    constexpr Local kEnd = kRangeFrame[4];
    constexpr Local kTail = kRangeFrame[5];
    b.bind(kFile, 1);
    b.bind(kFrom, 2);
    b.bind(kTo, 3);
    b.bind(kStart, 4);
    b.bind(kEnd, 5);
    b.bind(kTail, 6);
    acoustic_fence(b);
    // The host learns where the range's phones start; then the samples.
    b.call<"PhonemeIndex">(kFrom, kTo);
    if (b.call<"callInternalSynthesizer">(kFile, kFrom, kTo, kStart, kEnd, kTail) != 0) return b.fail();
    return b.succeed();
}

std::int32_t call_internal_synthesizer_steps(RuleBody& b) {
    constexpr Local kFile = kHandOverFrame[0];
    constexpr Local kStart = kHandOverFrame[3];
    constexpr Local kEnd = kHandOverFrame[4];
    constexpr Local kTail = kHandOverFrame[5];
    constexpr Local kDf1 = kHandOverFrame[6];
    constexpr Local kBtz = kHandOverFrame[7];
    constexpr Local kB3f = kHandOverFrame[8];
    constexpr Local kB4f = kHandOverFrame[9];
    constexpr Local kB5f = kHandOverFrame[10];
    constexpr Local kEnd0 = kHandOverFrame[11];
    b.bind(kFile, 1);
    b.bind(kHandOverFrame[1], 2);
    b.bind(kHandOverFrame[2], 3);
    b.bind(kStart, 4);
    b.bind(kEnd, 5);
    b.bind(kTail, 6);
    b.numeric_local(kDf1);
    b.numeric_local(kBtz);
    b.numeric_local(kB3f);
    b.numeric_local(kB4f);
    b.numeric_local(kB5f);
    b.numeric_local(kEnd0);
    acoustic_fence(b);
    // A range of no length has nothing to synthesize.
    if (b.read_fixed(kStart) == b.read_fixed(kEnd)) return b.succeed();
    b.move_i(kDf1, kEntryDf1);
    b.move_i(kBtz, kEntryBtz);
    b.move_i(kB3f, kEntryB3f);
    b.move_i(kB4f, kEntryB4f);
    b.move_i(kB5f, kEntryB5f);
    b.move_i(kEnd0, kEntryEnd);
    const std::int32_t refused = b.callSynthesizeArray(
        kFile, kStart, kEnd, kTail, global::acoustics::range_tail, global::acoustics::synth_sample_rate,
        global::acoustics::synth_step, global::acoustics::num_cascade_formants, global::acoustics::klatt_const_12,
        global::acoustics::klatt_const_10, global::acoustics::klatt_const_11, global::acoustics::klatt_const_9,
        global::acoustics::klatt_ps_gain, kDf1, global::acoustics::klatt_df1, kBtz, global::acoustics::klatt_btz, kB3f,
        global::acoustics::klatt_b3f, kB4f, global::acoustics::klatt_b4f, kB5f, global::acoustics::klatt_b5f, kEnd0);
    if (refused != 0) return b.fail();
    return b.succeed();
}

std::int32_t set_num_formants_steps(RuleBody& b) {
    acoustic_fence(b);
    const std::int32_t rate = klatt_field(b, kSampleRate);
    const std::int32_t tract = klatt_field(b, kVocalTract);
    const std::int32_t head = klatt_field(b, kHedSize);
    // The count by rate, tract and head size; a tract of another kind keeps
    // the count it had.
    if (rate == kWideRate) {
        if (tract == kMaleTract) {
            b.move_i(global::acoustics::num_cascade_formants, 7);
        } else if (tract == kFemaleTract) {
            b.move_i(global::acoustics::num_cascade_formants, head <= 30 ? 4 : 5);
        }
    } else if (tract == kMaleTract) {
        b.move_i(global::acoustics::num_cascade_formants, head <= 30 ? 4 : 5);
    } else if (tract == kFemaleTract) {
        b.move_i(global::acoustics::num_cascade_formants, head <= 40 ? 4 : 5);
    }
    // At 8000 Hz one formant fewer fits below the band edge, but never
    // fewer than three.
    if (rate == kNarrowRate) {
        const std::int32_t count = b.read(global::acoustics::num_cascade_formants);
        b.move_i(global::acoustics::num_cascade_formants, static_cast<std::int16_t>(count > 2 ? count - 1 : 3));
    }
    return b.succeed();
}

// The frame entries of one setting, in Hz.
void set_frame_entries(RuleBody& b, std::int32_t df1, std::int32_t btz, std::int32_t b3f, std::int32_t b4f,
                       std::int32_t b5f) {
    b.move_f(global::acoustics::klatt_df1, fixed_from_int(df1));
    b.move_f(global::acoustics::klatt_btz, fixed_from_int(btz));
    b.move_f(global::acoustics::klatt_b3f, fixed_from_int(b3f));
    b.move_f(global::acoustics::klatt_b4f, fixed_from_int(b4f));
    b.move_f(global::acoustics::klatt_b5f, fixed_from_int(b5f));
}

std::int32_t set_klattparms_steps(RuleBody& b) {
    acoustic_fence(b);
    // The rate, and the tract class with its small-head flag.
    b.copyvar(global::acoustics::synth_sample_rate, field(global::acoustics::cur_klatt, kSampleRate));
    b.move_i(global::acoustics::small_head_female, 0);
    const std::int32_t tract = klatt_field(b, kVocalTract);
    if (tract == kFemaleTract) {
        b.copyvar(global::acoustics::vocal_tract_class, global::acoustics::vocal_tract_class_1);
        if (voice_settings::small_head(b)) b.move_i(global::acoustics::small_head_female, 1);
    } else {
        b.copyvar(global::acoustics::vocal_tract_class, global::acoustics::vocal_tract_class_0);
    }
    b.call<"set_num_formants">();
    b.copyvar(global::acoustics::voice_gain_fac, field(global::acoustics::cur_klatt, kGainFac));
    // The first setting that applies: small female head, three cascade
    // formants, female, male.
    // judgement: set_klattparms settings A and B set klatt_b5f 1000 like their b3f and b4f: left
    // unset it reaches the synthesizer as 0, a ringing parallel formant.
    std::int32_t base = 0;
    if (b.read(global::acoustics::small_head_female) == 1) {
        set_frame_entries(b, 0, 90, 1000, 1000, 1000);
        base = fixed_from_int(5);
    } else if (b.read(global::acoustics::num_cascade_formants) == 3) {
        set_frame_entries(b, 100, 15, 1000, 1000, 1000);
        base = fixed_from_int(7);
    } else if (tract == kFemaleTract) {
        set_frame_entries(b, 0, 90, 350, 500, 500);
        base = fixed_from_int(3);
    } else {
        set_frame_entries(b, 0, 90, 350, 500, 500);
        base = fixed_from_int(4);
    }
    // A quarter of a step per gain point above or below the neutral gain.
    const std::int32_t gain = b.read(global::acoustics::voice_gain_fac);
    b.move_f(global::acoustics::klatt_const_12, base + fixed_mul(fixed_from_int(gain - kNeutralGain), kGainStep));
    b.move_f(global::acoustics::klatt_const_10, fixed_from_int(6));
    b.move_f(global::acoustics::klatt_const_9, fixed_from_int(tract == kFemaleTract ? -3 : -5));
    if (tract == kMaleTract || tract == kSecondMaleTract) {
        b.move_f(global::acoustics::klatt_const_11, 0);
    } else if (tract == kFemaleTract) {
        b.move_f(global::acoustics::klatt_const_11, fixed_from_int(-7));
    } else {
        b.move_f(global::acoustics::klatt_const_11, fixed_from_int(-10));
    }
    b.copyvar(global::acoustics::klatt_ps_gain, field(global::acoustics::cur_klatt, kPSgain));
    return b.succeed();
}

std::int32_t print_f_trans_steps(RuleBody& b) {
    b.bind(kPrintFrame[0], 1);
    acoustic_fence(b);
    return b.succeed();
}

std::int32_t print_streamarrays_from_ruvel_steps(RuleBody& b) {
    acoustic_fence(b);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("synthesizeRange", kRangeFrame), &synthesize_range_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("callInternalSynthesizer", kHandOverFrame), &call_internal_synthesizer_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_num_formants", kNoLocals), &set_num_formants_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_klattparms", kNoLocals), &set_klattparms_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_F_trans", kPrintFrame), &print_f_trans_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_streamarrays_from_ruvel", kNoLocals), &print_streamarrays_from_ruvel_steps>)

}  // namespace lorvana
