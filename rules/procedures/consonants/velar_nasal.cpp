// Rule module f61_26: the targets of the velar nasal ng, set as the other
// nasals set theirs: F1 300, F2 and F3 from the velar locus with F3 held
// flat, F5 4400, the nasal zero above the pole, bandwidths from the voice,
// and a voicing amplitude by the neighbours. No dispatch row names ng; the
// body is there for a caller that does.
//
// The velar-back phone that the velar locus tests (the pause) is the one
// these tests name too: pause_phone.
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
using fixed_point::fixed_to_int;
using fixed_point::whole_of;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using voice_settings::female_voice;
using voice_settings::klatt_field;

constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kNameG = value_of(Stream::phone, "name", "g");
constexpr std::uint8_t kNamePause = value_of(Stream::phone, "name", "#");

// Phone tests at the scan (phone_tests.h); a phone matches only when the
// scan can also move past it.
// Not voiced, or a stop, or the pause: the nasal's voicing stops after it.
bool voicing_stops(RuleBody& b) {
    return (!has(b, kVoicing, kVoiced) || has(b, kManner, kStop) || has(b, kName, kNamePause)) && passes(b);
}

// n x num / den in fixed point, cut toward zero.
std::int32_t ratio_cut(std::int32_t n, std::int32_t num, std::int32_t den) {
    return fixed_to_int(fixed_div(fixed_mul(fixed_from_int(n), fixed_from_int(num)), fixed_from_int(den)));
}

// ---- por_ph_ng() ---------------------------------------------------------------------

constexpr auto kVelarNasalFrame = frame(kPointer);
constexpr Local kScanMark = kVelarNasalFrame[0];  // where an anchored test starts

// Rightward from where the anchored test started.
bool from_scan_mark(RuleBody& b) { return scan_right_from(b, Stream::phone, kScanMark); }

std::int32_t por_ph_ng_steps(RuleBody& b) {
    constexpr Label kFlatF2 = 2;
    constexpr Label kBandwidths = 3;
    constexpr Label kSonorantsAround = 4;   // 8a, anchored at the right edge
    constexpr Label kVoicingStops = 5;      // 8b
    constexpr Label kVoicingStopsAt = 6;    //    anchored at the left edge
    constexpr Label kBeforeVelarBack = 7;   // 8c
    constexpr Label kBeforeObstruent = 8;   // 8d
    constexpr Label kElsewhere = 9;         // 8e
    constexpr Label kAvDone = 10;
    constexpr Label kVoice = 11;            // step 9
    constexpr Label kFrontHighBefore = 12;
    constexpr Label kTilt = 13;
    constexpr Label kModulate = 14;         // step 10
    constexpr Label kModulateAt = 15;
    constexpr Label kRelease = 16;          // step 11
    constexpr Label kDone = 17;
    b.pointer_local(kScanMark);
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1: {
                b.move_i(g::seg_f1_start, 300);
                b.call<"por_velar_Fv">();  // may move F1 too
                b.move_i(g::seg_f5_start, 4400);
                // F3 flat at the larger of the locus's two values.
                const auto f3_start = static_cast<std::int16_t>(b.read(g::seg_f3_start));
                const auto f3_end = static_cast<std::int16_t>(b.read(g::seg_f3_end));
                if (f3_start <= f3_end) {
                    b.copyvar(g::seg_f3_start, g::seg_f3_end);
                } else {
                    b.copyvar(g::seg_f3_end, g::seg_f3_start);
                }
                step = kFlatF2;
                break;
            }
            case kFlatF2: {  // Before the velar-back phone F2 flat at the mean.
                b.starttest(kBandwidths);
                if (!phone_after(b) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                const std::int32_t f2_start = b.read(g::seg_f2_start);
                const std::int32_t f2_end = b.read(g::seg_f2_end);
                if (f2_start > 0 && f2_end > 0) {
                    b.assign(g::seg_f2_start, whole_of(fixed_mul(fixed_from_int(f2_start + f2_end), 5000)));
                    b.move_i(g::seg_f2_end, -1);
                }
                step = kBandwidths;
                break;
            }
            case kBandwidths:  // B3 comes from the voice's B2, not its B3.
                b.assign(g::seg_b1, ratio_cut(b.read(g::default_b1), 9, 10));
                b.assign(g::seg_b2, b.read(g::default_b2) * 4);
                b.assign(g::seg_b3, ratio_cut(b.read(g::default_b2), 12, 10));
                b.assign(g::seg_fnz, b.read(g::seg_fnp) + 200);
                // The first voicing test that holds decides.
                b.starttest(kVoicingStops);
                step = scan_left_from(b, Stream::phone, g::next_phone_pos) ? kSonorantsAround : b.backtrack();
                break;
            case kSonorantsAround:  // Sonorants on both sides (g between
                                    // the nasal and the one after counts
                                    // as nothing): AV is written elsewhere.
                b.savescptr(kSonorantsAround, kScanMark);
                if (!passes(b) || !has_and_passes(b, kSonority, kSonorant)) {
                    step = b.backtrack();
                    break;
                }
                if (from_scan_mark(b) && has_and_passes(b, kSonority, kSonorant)) {
                    step = kAvDone;
                    break;
                }
                step = from_scan_mark(b) && has_and_passes(b, kName, kNameG) && has_and_passes(b, kSonority, kSonorant)
                           ? kAvDone
                           : b.backtrack();
                break;
            case kAvDone:
                b.move_i(g::seg_av_done, 1);
                step = kVoice;
                break;
            case kVoicingStops:  // A sonorant before, and the voicing stops after.
                b.starttest(kBeforeVelarBack);
                step = phone_before(b) ? kVoicingStopsAt : b.backtrack();
                break;
            case kVoicingStopsAt:
                b.savescptr(kVoicingStopsAt, kScanMark);
                if (!has_and_passes(b, kSonority, kSonorant) || !from_scan_mark(b) || !passes(b) ||
                    !voicing_stops(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_av, 42);
                step = kVoice;
                break;
            case kBeforeVelarBack:  // The velar-back phone next, or after one consonant.
                b.starttest(kBeforeObstruent);
                if (phone_after(b) && pause_phone(b)) {
                    b.move_i(g::seg_av, 43);
                    step = kVoice;
                    break;
                }
                if (!phone_after(b) || !has_and_passes(b, kClass, kConsonant) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_av, 43);
                step = kVoice;
                break;
            case kBeforeObstruent:
                b.starttest(kElsewhere);
                if (!phone_after(b) || !is_obstruent(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_av, 45);
                step = kVoice;
                break;
            case kElsewhere:  // Also when nothing follows.
                b.move_i(g::seg_av, 49);
                step = kVoice;
                break;
            case kVoice:  // The female tract: a small head joins zero and pole ...
                if (!female_voice(b)) {
                    step = kModulate;
                    break;
                }
                if (voice_settings::small_head(b)) {
                    b.copyvar(g::seg_fnz, g::seg_fnp);
                    step = kTilt;
                    break;
                }
                step = kFrontHighBefore;
                break;
            case kFrontHighBefore:  // ... a larger one lowers the zero after i.
                b.starttest(kTilt);
                if (!phone_before(b) || !has(b, kBackness, kFront) ||
                    !has_and_passes(b, kPlace, kHigh)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_fnz, b.read(g::seg_fnz) - 50);
                step = kTilt;
                break;
            case kTilt:
                if (static_cast<std::int16_t>(b.read(g::voice_tilt)) > 0) b.copyvar(g::seg_tl, g::voice_tilt);
                step = kModulate;
                break;
            case kModulate:  // A sonorant before and the velar-back phone after.
                b.starttest(kRelease);
                step = phone_before(b) ? kModulateAt : b.backtrack();
                break;
            case kModulateAt:
                b.savescptr(kModulateAt, kScanMark);
                if (!has_and_passes(b, kSonority, kSonorant) || !from_scan_mark(b) || !passes(b) ||
                    !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"modulate_nas_AV">();
                step = kRelease;
                break;
            case kRelease:  // The velar-back phone two places on: a release.
                b.starttest(kDone);
                if (!scan_right_from(b, Stream::phone, g::after_next_phone_pos) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::release_ah, b.read(g::seg_av) - 4);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_ng", kVelarNasalFrame), &por_ph_ng_steps>)

}  // namespace lorvana
