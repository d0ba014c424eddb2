// Rule module f61_26: the targets of the palatal nasal "nh". It takes no
// locus: a low F1 (lower before a high vowel), a palatal F2 raised after a
// front vowel other than E, F3 held flat, a fixed F4, a narrow B1 and a wide
// B3 (a wide B2 and a narrow B3 between a back vowel and a velar), voicing
// by stress and the sonority of its neighbours, and the nasal zero 150 Hz
// above the pole, with corrections for the female tract.
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using namespace phone_tests;
using cell_arithmetic::add_to;
using consonant_steps::hold_flat;
using consonant_steps::scaled_cut;
using consonant_steps::stressed_syllable;
using consonant_steps::value;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_right_from;
using voice_settings::female_voice;
using voice_settings::klatt_field;

constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kVelar = value_of(Stream::phone, "place_of_artic", "vel");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");
constexpr std::uint8_t kNameOpenE = value_of(Stream::phone, "name", "E");

constexpr auto kPalatalNasalFrame = frame(kPointer);

std::int32_t por_ph_N_steps(RuleBody& b) {
    constexpr Local kScanMark = kPalatalNasalFrame[0];  // the nasal's left edge
    constexpr Label kLowF1 = 20;
    constexpr Label kVelarAnchor = 21;
    constexpr Label kVelarTest = 22;
    constexpr Label kOpenBands = 23;
    constexpr Label kSonorantAnchor = 24;
    constexpr Label kSonorantTest = 25;
    constexpr Label kFullVoice = 26;
    constexpr Label kNoFrontHigh = 27;
    b.pointer_local(kScanMark);
    b.fence(1, c::consonant_fence);
    for (Label step = 2;;) {
        switch (step) {
            case 2:  // F1 lower before a high vowel.
                b.starttest(kLowF1);
                if (!phone_after(b) || !has_and_passes(b, kPlace, kHigh)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_f1_start, 250);
                b.assign(g::seg_f1_end, 250);
                step = 3;
                break;
            case kLowF1:
                b.assign(g::seg_f1_start, 300);
                b.assign(g::seg_f1_end, 300);
                step = 3;
                break;
            case 3:
                b.assign(g::seg_f4_start, 4100);
                b.assign(g::seg_f4_end, 4100);
                b.assign(g::seg_f3_start, 2850);
                b.assign(g::seg_f3_end, 2850);
                b.assign(g::seg_f2_start, 1950);
                b.assign(g::seg_f2_end, 2150);
                step = 4;
                break;
            case 4:  // After i or e (not the open E) F2 starts and stays high.
                b.starttest(kVelarAnchor);
                if (!phone_before(b) || !has(b, kBackness, kFront) || has(b, kName, kNameOpenE) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_f2_start, 2300);
                b.assign(g::seg_f2_end, 2300);
                step = kVelarAnchor;
                break;
            case kVelarAnchor:  // Between a back vowel and a velar followed
                                // by a back vowel ("onhco"), anchored at the
                                // nasal's left edge.
                b.starttest(kOpenBands);
                if (!phone_before(b) || b.savescptr(kVelarTest, kScanMark) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kVelarTest;
                break;
            case kVelarTest:
                if (!has_and_passes(b, kBackness, kBack) || !scan_right_from(b, Stream::phone, kScanMark) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(g::next_phone_pos);
                if (b.test_ptr() != 0 || !has_and_passes(b, kPlace, kVelar) ||
                    !has_and_passes(b, kBackness, kBack)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_b1, scaled_cut(b, g::default_b1, 6000));
                b.assign(g::seg_b2, static_cast<std::int16_t>(value(b, g::default_b2) + value(b, g::default_b2)));
                b.assign(g::seg_b3, scaled_cut(b, g::default_b3, 6600));
                step = 6;
                break;
            case kOpenBands:
                b.assign(g::seg_b1, scaled_cut(b, g::default_b1, 6000));
                b.assign(g::seg_b3, scaled_cut(b, g::default_b3, 13300));
                step = 6;
                break;
            case 6:  // Full voicing in the stressed syllable or beside an
                     // obstruent, a little less between sonorants.
                step = stressed_syllable(b) ? kFullVoice : kSonorantAnchor;
                break;
            case kSonorantAnchor:
                b.starttest(kFullVoice);
                if (!phone_before(b) || b.savescptr(kSonorantTest, kScanMark) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kSonorantTest;
                break;
            case kSonorantTest:
                if (!has_and_passes(b, kSonority, kSonorant) || !scan_right_from(b, Stream::phone, kScanMark) ||
                    !passes(b) || !has_and_passes(b, kSonority, kSonorant)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_av, 48);
                step = 7;
                break;
            case kFullVoice:
                b.assign(g::seg_av, 53);
                step = 7;
                break;
            case 7:
                b.assign(g::seg_fnz, static_cast<std::int16_t>(value(b, g::seg_fnp) + 150));
                b.assign(g::seg_tl, 15);
                step = 8;
                break;
            case 8:  // The female tract: pole and zero together in a small
                     // head, the zero lower after i otherwise.
                if (!female_voice(b)) {
                    step = 9;
                    break;
                }
                if (voice_settings::small_head(b)) {
                    b.assign(g::seg_fnz, value(b, g::seg_fnp));
                    step = kNoFrontHigh;
                    break;
                }
                b.starttest(kNoFrontHigh);
                if (!phone_before(b) || !has(b, kBackness, kFront) || !has(b, kPlace, kHigh) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::seg_fnz, -50);
                step = kNoFrontHigh;
                break;
            case kNoFrontHigh:
                if (value(b, g::voice_tilt) > 0) b.assign(g::seg_tl, static_cast<std::int16_t>(value(b, g::voice_tilt) + 5));
                step = 9;
                break;
            case 9:  // F3 held flat at the mean.
                hold_flat(b, g::seg_f3_start, g::seg_f3_end);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_N", kPalatalNasalFrame), &por_ph_N_steps>)

}  // namespace lorvana
