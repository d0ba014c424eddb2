// Rule module f61_12, the voice values: one procedure per voice parameter
// puts a new value into effect. Each tells the client through the
// annotation callback which parameter changed and to what (the value as
// it was passed, before any conversion), then updates the rules' own voice
// state, mostly one field of the voice template from which every new
// word's klatt unit is copied. None of them fails, and none limits the
// value: the annotation parsers clamp it.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace fixed_point;

constexpr std::uint8_t kGainFac = field_of(Stream::klatt, "gain_fac");
constexpr std::uint8_t kStretchFac = field_of(Stream::klatt, "stretch_fac");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kHedSize = field_of(Stream::klatt, "hed_size");
constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");
constexpr std::uint8_t kPSgain = field_of(Stream::klatt, "PSgain");
constexpr std::uint8_t kMidline = field_of(Stream::klatt, "Midline");
constexpr std::uint8_t kRangeval = field_of(Stream::klatt, "Rangeval");

// The client's codes of the voice parameters.
enum VoiceCode : std::int16_t {
    kVocalTractCode = 5,
    kHeadSizeCode = 6,
    kPitchBaselineCode = 7,
    kPitchFluctuationCode = 8,
    kRoughnessCode = 9,
    kBreathinessCode = 10,
    kSpeedCode = 11,
    kVolumeCode = 12,
};

// Every member: the new value, and the callback's code.
constexpr auto kApplyFrame = frame(kShort, kShort);
constexpr Local kValue = kApplyFrame[0];  // parameter 1
constexpr Local kCode = kApplyFrame[1];
// apply_volume_val: the same, then the pressure gain.
constexpr auto kApplyVolumeFrame = frame(kShort, kShort, kFixed);
constexpr Local kPressureGain = kApplyVolumeFrame[2];
static_assert(kApplyVolumeFrame[0].offset == kValue.offset && kApplyVolumeFrame[1].offset == kCode.offset);

// What a member does once the client knows: the new value is in kValue.
using Effect = void (*)(RuleBody&);

// Every member: the callback reports the value as it came, inside a test
// whose outcome nothing reads (step 2 follows whatever the client
// answers), then the value takes effect.
template <VoiceCode Code, Effect Apply>
std::int32_t voice_value_steps(RuleBody& b) {
    b.bind(kValue, 1);
    b.numeric_local(kCode);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Tell the client.
                b.starttest(2);
                b.move_i(kCode, Code);
                b.annoCallback(kCode, kValue);
                step = 2;
                break;
            case 2:  // The rules' own voice state.
                Apply(b);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// One field of the voice template takes the value.
template <std::uint8_t Field>
void set_template_field(RuleBody& b) {
    b.copyvar(field(global::text::voice_template, Field), kValue);
}

// midline = offset + scale x 2^(factor x v): 0 gives 400.0, 100 about 4230.7.
void set_pitch_midline(RuleBody& b) {
    const std::int32_t exponent =
        fixed_mul(fixed_from_int(b.read(kValue)), b.read_fixed(global::text::pitch_exp_factor));
    const std::int32_t power = b.fixed_exp2(exponent);
    const std::int32_t scaled = fixed_mul(b.read_fixed(global::text::pitch_exp_scale), power);
    const std::int32_t midline = to_cell(std::int64_t{scaled} + b.read_fixed(global::text::pitch_midline_offset));
    b.move_f(global::text::pitch_midline, midline);
    b.copyvar(field(global::text::voice_template, kMidline), global::text::pitch_midline);
}

// 0.4 of the value; the voice template has no field for it.
void set_roughness_level(RuleBody& b) {
    b.assign(global::text::roughness_level,
             to_short(whole_of(fixed_div(fixed_from_int(4 * b.read(kValue)), fixed_from_int(10)))));
}

// The speed is halved around 50 (0 becomes 25, 250 becomes 150), then
// stretch = 100 x e^(-2v / 50) / e^-2 + 0.5, with e^-2 at four decimals:
// 50 gives 100, and a larger stretch means slower speech.
void set_speech_stretch(RuleBody& b) {
    const std::int32_t halved = fixed_mul(fixed_from_int(b.read(kValue) - 50), 5000);
    b.assign(kValue, to_short(whole_of(to_cell(std::int64_t{fixed_from_int(50)} + halved))));
    const std::int32_t exponent = fixed_div(-std::int64_t{fixed_from_int(2 * b.read(kValue))}, fixed_from_int(50));
    const std::int32_t ratio = fixed_div(b.fixed_exp(exponent), 1353);
    b.move_f(global::text::speech_stretch, to_cell(100 * std::int64_t{ratio} + 5000));
    b.copyvar(field(global::text::voice_template, kStretchFac), global::text::speech_stretch);
}

// Up to 80 the gain grows with the volume (80 gives 100) at a pressure
// gain of 1.0; above it the gain stays 100 and the pressure gain rises
// to max_ps_gain at 100.
void set_volume_gain(RuleBody& b) {
    b.numeric_local(kPressureGain);
    b.move_f(kPressureGain, kFixedOne);
    const std::int32_t volume = b.read(kValue);
    if (volume <= 80) {
        b.assign(global::text::volume_gain, to_short(whole_of(fixed_mul(fixed_from_int(volume), 12500))));
    } else {
        b.assign(global::text::volume_gain, 100);
        const std::int32_t rise =
            fixed_mul(b.read_fixed(global::text::max_ps_gain) - kFixedOne, fixed_from_int(volume - 80));
        b.move_f(kPressureGain, to_cell(kFixedOne + fixed_div(rise, fixed_from_int(20))));
    }
    b.copyvar(field(global::text::voice_template, kGainFac), global::text::volume_gain);
    b.copyvar(field(global::text::voice_template, kPSgain), kPressureGain);
}

std::int32_t apply_vocal_tract_val_steps(RuleBody& b) {
    return voice_value_steps<kVocalTractCode, &set_template_field<kVocalTract>>(b);
}
std::int32_t apply_head_size_val_steps(RuleBody& b) {
    return voice_value_steps<kHeadSizeCode, &set_template_field<kHedSize>>(b);
}
std::int32_t apply_pitch_baseline_val_steps(RuleBody& b) {
    return voice_value_steps<kPitchBaselineCode, &set_pitch_midline>(b);
}
std::int32_t apply_pitch_fluct_val_steps(RuleBody& b) {
    return voice_value_steps<kPitchFluctuationCode, &set_template_field<kRangeval>>(b);
}
std::int32_t apply_roughness_val_steps(RuleBody& b) {
    return voice_value_steps<kRoughnessCode, &set_roughness_level>(b);
}
std::int32_t apply_breathiness_val_steps(RuleBody& b) {
    return voice_value_steps<kBreathinessCode, &set_template_field<kBreathi>>(b);
}
std::int32_t apply_volume_val_steps(RuleBody& b) { return voice_value_steps<kVolumeCode, &set_volume_gain>(b); }
std::int32_t apply_speed_val_steps(RuleBody& b) { return voice_value_steps<kSpeedCode, &set_speech_stretch>(b); }

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("apply_vocal_tract_val", kApplyFrame), &apply_vocal_tract_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_head_size_val", kApplyFrame), &apply_head_size_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_pitch_baseline_val", kApplyFrame), &apply_pitch_baseline_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_pitch_fluct_val", kApplyFrame), &apply_pitch_fluct_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_roughness_val", kApplyFrame), &apply_roughness_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_breathiness_val", kApplyFrame), &apply_breathiness_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_volume_val", kApplyVolumeFrame), &apply_volume_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_speed_val", kApplyFrame), &apply_speed_val_steps>)

}  // namespace lorvana
