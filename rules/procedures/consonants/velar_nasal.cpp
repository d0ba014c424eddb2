// Rule module f61_26: the targets of the velar nasal ng, set as the other
// nasals set theirs: F1 300, F2 and F3 from the velar locus with F3 held
// flat, F5 4400, the nasal zero above the pole, bandwidths from the voice,
// and a voicing amplitude by the neighbours. No dispatch row names ng; the
// body is there for a caller that does.
//
// The velar-back phone that the velar locus tests (the pause) is the one
// these tests name too.
#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using durations::fixed_div;
using durations::fixed_from_int;
using durations::fixed_mul;
using durations::fixed_to_int;

constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kNameG = value_of(Stream::phone, "name", "g");
constexpr std::uint8_t kNamePause = value_of(Stream::phone, "name", "#");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kHedSize = field_of(Stream::klatt, "hed_size");

// Phone tests at the scan; a phone matches only when the scan can also
// move past it.
bool scan_over(RuleBody& b) { return b.advance_tok() == 0; }
bool has(RuleBody& b, std::uint8_t f, std::uint8_t v) { return b.testFldeq(Stream::phone, f, v) == 0; }
bool is_phone(RuleBody& b, std::uint8_t f, std::uint8_t v) { return has(b, f, v) && scan_over(b); }
bool velar_back(RuleBody& b) { return b.test_string_s(Stream::phone, 1, c::context_pause) == 0; }
// Not voiced, or a stop, or the pause: the nasal's voicing stops after it.
bool voicing_stops(RuleBody& b) {
    return (!has(b, kVoicing, kVoiced) || has(b, kManner, kStop) || has(b, kName, kNamePause)) && scan_over(b);
}
bool scan_right_from(RuleBody& b, Var from) {
    b.lpta_loadp(from);
    return b.setscan_r(Stream::phone) == 0;
}
bool scan_left_from(RuleBody& b, Var from) {
    b.lpta_loadp(from);
    return b.setscan_l(Stream::phone) == 0;
}

// A fixed value stored into a whole number: one ten-thousandth away from
// zero, then truncated (as the velar locus stores its means).
constexpr std::int32_t rule_int(std::int32_t x) { return x + 1 > 0 ? (x + 1) / 10000 : (x - 1) / 10000; }
// n x num / den in fixed point, truncated towards zero.
std::int32_t scaled(std::int32_t n, std::int32_t num, std::int32_t den) {
    return fixed_to_int(fixed_div(fixed_mul(fixed_from_int(n), fixed_from_int(num)), fixed_from_int(den)));
}

// ---- por_ph_ng() ---------------------------------------------------------------------

constexpr auto kVelarNasalFrame = frame(kPointer);

std::int32_t por_ph_ng_steps(RuleBody& b) {
    constexpr Local kScanMark = kVelarNasalFrame[0];  // where an anchored test starts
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
                if (!scan_right_from(b, g::next_phone_pos) || !velar_back(b)) {
                    step = b.backtrack();
                    break;
                }
                const std::int32_t f2_start = b.read(g::seg_f2_start);
                const std::int32_t f2_end = b.read(g::seg_f2_end);
                if (f2_start > 0 && f2_end > 0) {
                    b.assign(g::seg_f2_start, rule_int(fixed_mul(fixed_from_int(f2_start + f2_end), 5000)));
                    b.move_i(g::seg_f2_end, -1);
                }
                step = kBandwidths;
                break;
            }
            case kBandwidths:  // B3 comes from the voice's B2, not its B3.
                b.assign(g::seg_b1, scaled(b.read(g::default_b1), 9, 10));
                b.assign(g::seg_b2, b.read(g::default_b2) * 4);
                b.assign(g::seg_b3, scaled(b.read(g::default_b2), 12, 10));
                b.assign(g::seg_fnz, b.read(g::seg_fnp) + 200);
                // The first voicing test that holds decides.
                b.starttest(kVoicingStops);
                step = scan_left_from(b, g::next_phone_pos) ? kSonorantsAround : b.backtrack();
                break;
            case kSonorantsAround:  // Sonorants on both sides (g between
                                    // the nasal and the one after counts
                                    // as nothing): AV is written elsewhere.
                b.savescptr(kSonorantsAround, kScanMark);
                if (!scan_over(b) || !is_phone(b, kSonority, kSonorant)) {
                    step = b.backtrack();
                    break;
                }
                if (scan_right_from(b, kScanMark) && is_phone(b, kSonority, kSonorant)) {
                    step = kAvDone;
                    break;
                }
                step = scan_right_from(b, kScanMark) && is_phone(b, kName, kNameG) && is_phone(b, kSonority, kSonorant)
                           ? kAvDone
                           : b.backtrack();
                break;
            case kAvDone:
                b.move_i(g::seg_av_done, 1);
                step = kVoice;
                break;
            case kVoicingStops:  // A sonorant before, and the voicing stops after.
                b.starttest(kBeforeVelarBack);
                step = scan_left_from(b, g::cur_phone_pos) ? kVoicingStopsAt : b.backtrack();
                break;
            case kVoicingStopsAt:
                b.savescptr(kVoicingStopsAt, kScanMark);
                if (!is_phone(b, kSonority, kSonorant) || !scan_right_from(b, kScanMark) || !scan_over(b) ||
                    !voicing_stops(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_av, 42);
                step = kVoice;
                break;
            case kBeforeVelarBack:  // The velar-back phone next, or after one consonant.
                b.starttest(kBeforeObstruent);
                if (scan_right_from(b, g::next_phone_pos) && velar_back(b)) {
                    b.move_i(g::seg_av, 43);
                    step = kVoice;
                    break;
                }
                if (!scan_right_from(b, g::next_phone_pos) || !is_phone(b, kClass, kConsonant) || !velar_back(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_av, 43);
                step = kVoice;
                break;
            case kBeforeObstruent:
                b.starttest(kElsewhere);
                if (!scan_right_from(b, g::next_phone_pos) || !has(b, kClass, kConsonant) ||
                    has(b, kSonority, kSonorant) || !scan_over(b)) {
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
                if (b.read(field(g::klatt_vals, kVocalTract)) != 1) {
                    step = kModulate;
                    break;
                }
                if (b.read(field(g::klatt_vals, kHedSize)) < 30) {
                    b.copyvar(g::seg_fnz, g::seg_fnp);
                    step = kTilt;
                    break;
                }
                step = kFrontHighBefore;
                break;
            case kFrontHighBefore:  // ... a larger one lowers the zero after i.
                b.starttest(kTilt);
                if (!scan_left_from(b, g::cur_phone_pos) || !has(b, kBackness, kFront) ||
                    !is_phone(b, kPlace, kHigh)) {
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
                step = scan_left_from(b, g::cur_phone_pos) ? kModulateAt : b.backtrack();
                break;
            case kModulateAt:
                b.savescptr(kModulateAt, kScanMark);
                if (!is_phone(b, kSonority, kSonorant) || !scan_right_from(b, kScanMark) || !scan_over(b) ||
                    !velar_back(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"modulate_nas_AV">();
                step = kRelease;
                break;
            case kRelease:  // The velar-back phone two places on: a release.
                b.starttest(kDone);
                if (!scan_right_from(b, g::after_next_phone_pos) || !velar_back(b)) {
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
