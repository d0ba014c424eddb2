// Rule module f61_29: the targets of the nasal glides W, Y and M in a
// syllable nucleus. Each glide couples the nasal tract (the zero moves above
// the pole) and widens or narrows the bandwidths against the word's
// defaults; Y and M give the shift back for a small female head, whose
// nasal resonance is already high. The tracks are written by
// insert_acoustic_vals afterwards.
#include <cstdint>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
using namespace phone_tests;
using cell_arithmetic::add_to;
using phone_targets::phone_after;
using phone_targets::phone_before;
using phone_targets::tenths_of;
using voice_settings::female_voice;
using voice_settings::klatt_field;
using voice_settings::small_head;

constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kNonSonorant = value_of(Stream::phone, "sonority", "~son");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");

// ---- por_ph_W() ---------------------------------------------------------------

std::int32_t por_ph_W_steps(RuleBody& b) {
    b.fence(1, constant::vowels::vowel_fence);
    // Single start values, held over the glide.
    b.move_i(g::F1_start, 380);
    b.move_i(g::F2_start, 850);
    b.move_i(g::F3_start, 2300);
    b.move_i(g::F4_start, 3000);
    b.assign(g::FNZ_target, static_cast<std::int16_t>(b.read(g::FNP_target) + 100));
    b.assign(g::B2_target, static_cast<std::int16_t>(2 * b.read(g::B2_default)));
    b.assign(g::B3_target, tenths_of(b, g::B3_default, 7));
    return b.succeed();
}

// ---- por_ph_Y() ---------------------------------------------------------------

std::int32_t por_ph_Y_steps(RuleBody& b) {
    constexpr Label kPalatal = 2;
    b.fence(1, constant::vowels::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A high vowel after the glide pulls F1 further down.
                b.move_i(g::F1_start, 300);
                b.starttest(kPalatal);
                if (!phone_after(b) || !has_and_passes(b, kPlace, kHigh)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::F1_start, 250);
                step = kPalatal;
                break;
            case kPalatal:  // F2 and F3 as for a high palatal segment; nasal
                            // coupling, wide B1 and B3.
                b.call<"por_high_pal_Fv">();
                b.assign(g::FNZ_target, static_cast<std::int16_t>(b.read(g::FNP_target) + 100));
                b.assign(g::B1_target, static_cast<std::int16_t>(2 * b.read(g::B1_default)));
                b.assign(g::B3_target, static_cast<std::int16_t>(2 * b.read(g::B3_default)));
                if (female_voice(b) && small_head(b)) b.copyvar(g::FNZ_target, g::FNP_target);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_M() ---------------------------------------------------------------

std::int32_t por_ph_M_steps(RuleBody& b) {
    constexpr Label kGlideThrough = 2;
    constexpr Label kBeforeTap = 3;
    constexpr Label kVoice = 4;
    constexpr Label kAfterFrontHigh = 5;
    b.fence(1, constant::vowels::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a non-sonorant the closure lowers F1; before a
                     // sonorant, or at the end, F1 is left to the neighbours
                     // (sonority has two values: testing ~son keeps "no
                     // phone" out).
                b.starttest(kGlideThrough);
                if (!phone_after(b) || !has_and_passes(b, kSonority, kNonSonorant)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::F1_start, 300);
                step = kGlideThrough;
                break;
            case kGlideThrough:  // F2 and F3 glide through the phone; strong
                                 // nasal coupling and a wide B2.
                b.move_i(g::F4_start, 3000);
                b.move_i(g::F2_start, -2);
                b.move_i(g::F2_end, -2);
                b.move_i(g::F3_start, -2);
                b.assign(g::FNZ_target, static_cast<std::int16_t>(b.read(g::FNP_target) + 150));
                b.assign(g::B2_target, static_cast<std::int16_t>(3 * b.read(g::B2_default)));
                // B3 narrows, except before the tap (and at the end).
                b.starttest(kVoice);
                if (!phone_after(b) || named_by(b, constant::vowels::tap_r) || !phone_after(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                step = kBeforeTap;
                break;
            case kBeforeTap:
                b.assign(g::B3_target, tenths_of(b, g::B3_default, 6));
                step = kVoice;
                break;
            case kVoice:  // A female voice: a small head takes the zero shift
                          // back; any other head lowers it after i.
                if (!female_voice(b)) return b.succeed();
                if (small_head(b)) {
                    b.copyvar(g::FNZ_target, g::FNP_target);
                    return b.succeed();
                }
                b.starttest(kAfterFrontHigh);
                if (!phone_before(b) || !has(b, kBackness, kFront) || !has_and_passes(b, kPlace, kHigh)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::FNZ_target, -50);
                step = kAfterFrontHigh;
                break;
            case kAfterFrontHigh:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_W", kNoLocals), &por_ph_W_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_Y", kNoLocals), &por_ph_Y_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_M", kNoLocals), &por_ph_M_steps>)

}  // namespace lorvana
