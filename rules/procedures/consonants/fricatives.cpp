// Rule module f61_26: the targets of the six fricatives f, v, s, z, S, Z.
// Each sets its F1 and the amplitudes that shape its noise, leaves F2 to F5
// to the locus of its place (labial, dental, palatal), and the voiced ones
// put a single AV point at the middle of the segment. A small voice (the
// 11025 Hz female tract with a small head) moves the noise of s, z, S and Z
// up one formant. s, S and Z swell their frication with modulate_noise; f,
// v and z leave it to the obstruent writer.
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using namespace phone_tests;
using consonant_steps::pause_phone;
using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::to_cell;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_right_from;
using voice_settings::female_voice;
using voice_settings::klatt_field;

constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");

// The 11025 Hz female tract with a head below 30, tested in that order.
bool small_voice(RuleBody& b) {
    return klatt_field(b, kSampleRate) == 11025 && female_voice(b) && voice_settings::small_head(b);
}

// The voicing of a voiced fricative is one point at the middle of the
// segment, each fixed-point step rounded as the rules round.
void voicing_point_at_middle(RuleBody& b) {
    const std::int32_t half =
        fixed_div(fixed_mul(b.read_fixed(g::seg_duration), fixed_from_int(5)), fixed_from_int(10));
    b.move_f(g::partial_voicing_time, to_cell(std::int64_t{b.read_fixed(g::seg_start_time)} + half));
}

// Step `step` of a voiced fricative: the voicing point, and, when the
// fricative is the last phone before a pause (the pause two places on),
// voicing off at the segment end. Goes on at `next`.
Label partial_voicing(RuleBody& b, Label next) {
    voicing_point_at_middle(b);
    b.starttest(next);
    if (!scan_right_from(b, Stream::phone, g::after_next_phone_pos) || !pause_phone(b)) {
        return b.backtrack();
    }
    b.move_i(g::partial_voicing_off, 1);
    return next;
}

// ---- por_ph_f(), por_ph_v() ----------------------------------------------------------

std::int32_t por_ph_f_steps(RuleBody& b) {
    b.fence(1, c::consonant_fence);
    b.move_i(g::seg_af, 60);
    b.move_i(g::seg_f1_end, 300);
    b.move_i(g::fric_ab, 60);
    b.move_i(g::seg_f1_start, 300);
    b.call<"por_labial_Fv">();
    return b.succeed();
}

std::int32_t por_ph_v_steps(RuleBody& b) {
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.move_i(g::seg_f1_end, 250);
                b.move_i(g::seg_f1_start, 250);
                b.move_i(g::seg_af, 55);
                b.move_i(g::fric_ab, 60);
                b.move_i(g::seg_av, 35);
                step = partial_voicing(b, 2);
                break;
            case 2:
                b.call<"por_labial_Fv">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_s(), por_ph_z() ----------------------------------------------------------

std::int32_t por_ph_s_steps(RuleBody& b) {
    b.fence(1, c::consonant_fence);
    b.move_i(g::seg_af, 60);
    b.move_i(g::fric_a5f, 50);
    b.move_i(g::fric_a3f, 20);
    b.move_i(g::fric_a2f, 10);
    b.move_i(g::seg_f1_start, 300);
    b.move_i(g::seg_f1_end, 300);
    b.call<"por_dental_Fv">();
    if (small_voice(b)) {  // the noise one formant up
        b.copyvar(g::fric_a3f, g::fric_a4f);
        b.move_i(g::fric_a4f, 65);
    }
    b.call<"modulate_noise">();
    return b.succeed();
}

std::int32_t por_ph_z_steps(RuleBody& b) {
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.move_i(g::fric_a2f, 10);
                b.move_i(g::seg_f1_start, 250);
                b.move_i(g::seg_f1_end, 250);
                b.move_i(g::seg_af, 55);
                b.move_i(g::seg_av, 35);
                b.move_i(g::fric_a5f, 40);
                b.move_i(g::fric_a3f, 15);
                step = partial_voicing(b, 2);
                break;
            case 2:
                b.call<"por_dental_Fv">();
                if (small_voice(b)) {
                    b.copyvar(g::fric_a3f, g::fric_a4f);
                    b.move_i(g::fric_a4f, 55);
                }
                // The obstruent writer writes z's frication.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_S(), por_ph_Z() ----------------------------------------------------------

std::int32_t por_ph_S_steps(RuleBody& b) {
    b.fence(1, c::consonant_fence);
    b.move_i(g::seg_f1_start, 300);  // no end: F1 holds
    b.move_i(g::fric_a4f, 59);
    b.move_i(g::seg_af, 60);
    b.move_i(g::fric_a3f, 62);
    b.call<"por_pal_Fv">();
    if (small_voice(b)) b.copyvar(g::fric_a2f, g::fric_a3f);
    b.call<"modulate_noise">();
    return b.succeed();
}

std::int32_t por_ph_Z_steps(RuleBody& b) {
    constexpr Label kFormants = 2;
    constexpr Label kAtPhraseStart = 3;
    constexpr Label kAfterPause = 4;
    constexpr Label kWeakNoise = 5;
    constexpr Label kFullNoise = 6;
    constexpr Label kAmplitudes = 7;
    constexpr Label kAfterD = 8;
    constexpr Label kVoicing = 9;
    constexpr Label kLocus = 10;
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A lower F1 before a high phone; the end holds.
                b.move_i(g::seg_f1_start, 300);
                b.starttest(kFormants);
                if (!phone_after(b) || !has_and_passes(b, kPlace, place("high"))) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_f1_start, 250);
                step = kFormants;
                break;
            case kFormants:
                b.move_i(g::seg_f2_start, 1750);
                b.move_i(g::seg_f2_end, 1750);
                b.move_i(g::seg_f3_start, 2900);
                b.move_i(g::seg_f3_end, 2900);
                b.move_i(g::seg_f4_start, 3500);
                b.move_i(g::seg_f4_end, 3500);
                b.move_i(g::seg_f5_start, 4300);
                step = kAtPhraseStart;
                break;
            case kAtPhraseStart:  // Weaker noise at the start of a phrase ...
                b.starttest(kAfterPause);
                step = phone_before(b) && b.test_synch(kAfterPause, 1, c::row_k) == 0 ? kWeakNoise : b.backtrack();
                break;
            case kAfterPause:  // ... or after a pause.
                b.starttest(kFullNoise);
                step = phone_before(b) && pause_phone(b) ? kWeakNoise : b.backtrack();
                break;
            case kWeakNoise:
                b.move_i(g::seg_af, 50);
                step = kAmplitudes;
                break;
            case kFullNoise:
                b.move_i(g::seg_af, 60);
                step = kAmplitudes;
                break;
            case kAmplitudes:  // After d ("adjunto") more voicing, less noise.
                b.move_i(g::fric_a4f, 60);
                b.move_i(g::fric_a3f, 65);
                b.starttest(kVoicing);
                if (!phone_before(b) || !named_by(b, c::row_d)) {
                    step = b.backtrack();
                    break;
                }
                step = kAfterD;
                break;
            case kAfterD:
                b.move_i(g::seg_av, 40);
                b.move_i(g::seg_af, 50);
                step = partial_voicing(b, kLocus);
                break;
            case kVoicing:
                b.move_i(g::seg_av, 30);
                step = partial_voicing(b, kLocus);
                break;
            case kLocus:
                b.call<"por_pal_Fv">();
                if (small_voice(b)) b.copyvar(g::fric_a2f, g::fric_a3f);
                b.call<"modulate_noise">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_f", kNoLocals), &por_ph_f_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_v", kNoLocals), &por_ph_v_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_s", kNoLocals), &por_ph_s_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_z", kNoLocals), &por_ph_z_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_S", kNoLocals), &por_ph_S_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_Z", kNoLocals), &por_ph_Z_steps>)

}  // namespace lorvana
