// Rule module f61_26: the consonantal glides w and y. After a vowel, w is
// the vowel u squeezed to a glide; elsewhere it takes the labial locus with
// its own F1 and a flat F3. y takes the palatal glides' locus with a low F1
// and wide upper bandwidths, and between vowels its F2 is held down so that
// it does not overshoot the vowels around it. Both are also called for a
// glide that stands as the nucleus of its syllable.
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gi = global::intonation;
namespace kc = constant::consonants;
using namespace phone_tests;
using cell_arithmetic::add_to;
using consonant_steps::tap;
using phone_targets::phone_after;
using phone_targets::phone_before;
using phone_targets::tenths_of;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

bool vowel(RuleBody& b) { return has_and_passes(b, kClass, value_of(Stream::phone, "class", "vow")); }
bool high(RuleBody& b) { return has_and_passes(b, kPlace, place("high")); }

// ---- por_ph_w() ---------------------------------------------------------------

constexpr Label kWLabial = 3;
constexpr Label kWLabialF1 = 4;   // F1 300: nothing high after
constexpr Label kWLocus = 5;
constexpr Label kWHighAfter = 6;
constexpr Label kWHighBefore = 7;
constexpr Label kWFlatF3 = 8;
constexpr Label kWBandwidths = 9;

std::int32_t por_ph_w_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 2;;) {
        switch (step) {
            case 2:  // After a vowel the glide is an u for its place.
                b.starttest(kWLabial);
                if (!phone_before(b) || !vowel(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_ph_u">();
                step = kWBandwidths;
                break;
            case kWLabial:  // Elsewhere labial, F1 lower before a high phone.
                b.starttest(kWLabialF1);
                if (!phone_after(b) || !high(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_f1_start, 250);
                step = kWLocus;
                break;
            case kWLabialF1:
                b.assign(gi::seg_f1_start, 300);
                step = kWLocus;
                break;
            case kWLocus:
                b.call<"por_labial_Fv">();
                step = kWHighAfter;
                break;
            case kWHighAfter:  // A high neighbour pulls F2 down at its edge.
                b.starttest(kWHighBefore);
                if (!phone_after(b) || !high(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, gi::seg_f2_end, -300);
                step = kWHighBefore;
                break;
            case kWHighBefore:
                b.starttest(kWFlatF3);
                if (!phone_before(b) || !high(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, gi::seg_f2_start, -300);
                step = kWFlatF3;
                break;
            case kWFlatF3:
                b.assign(gi::seg_f3_start, 2200);
                b.assign(gi::seg_f3_end, 2200);
                step = kWBandwidths;
                break;
            case kWBandwidths:  // Narrower B2 and B3 than the voice's.
                b.assign(gi::seg_b2, tenths_of(b, gi::default_b2, 8));
                b.assign(gi::seg_b3, tenths_of(b, gi::default_b3, 6));
                b.assign(gi::seg_av, 50);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_y() ---------------------------------------------------------------

// scan_mark: the glide's right edge, at which the test of both its
// neighbours is anchored.
constexpr auto kYFrame = frame(kPointer);
constexpr Local kScanMark = kYFrame[0];

constexpr Label kYTargets = 3;
constexpr Label kYAnchor = 4;
constexpr Label kYBetween = 5;
constexpr Label kYDone = 6;

std::int32_t por_ph_y_steps(RuleBody& b) {
    b.pointer_local(kScanMark);
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.assign(gi::seg_f1_start, 300);
                step = 2;
                break;
            case 2:  // A lower F1 before a high or a front-mid vowel.
                b.starttest(kYTargets);
                if (!phone_after(b) || !((high(b) || ((named(b, phone("e")) || named(b, phone("E")) ||
                                                        named(b, phone("e~"))) &&
                                                       passes(b))))) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_f1_start, 250);
                step = kYTargets;
                break;
            case kYTargets:  // Wide upper bandwidths, then the palatal locus.
                b.assign(gi::seg_av, 52);
                b.assign(gi::seg_b2, tenths_of(b, gi::default_b2, 25));
                b.assign(gi::seg_b3, static_cast<std::int16_t>(b.read(gi::default_b3) * 3));
                b.call<"por_high_pal_Fv">();
                step = kYAnchor;
                break;
            case kYAnchor:  // Between vowels (or a vowel and r + vowel)?
                            // Anchored at the glide's right edge.
                b.starttest(kYDone);
                if (!scan_left_from(b, Stream::phone, gi::next_phone_pos) || b.savescptr(kYBetween, kScanMark) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kYBetween;
                break;
            case kYBetween: {
                // Over the glide to the vowel before it, then rightward from
                // the anchor to what follows.
                if (!passes(b) || !vowel(b)) {
                    step = b.backtrack();
                    break;
                }
                if (!scan_right_from(b, Stream::phone, kScanMark)) {
                    step = b.backtrack();
                    break;
                }
                const bool vowel_after = vowel(b);
                bool tap_after = false;
                if (!vowel_after) {
                    tap_after = scan_right_from(b, Stream::phone, kScanMark) && tap(b) && vowel(b);
                }
                if (!vowel_after && !tap_after) {
                    step = b.backtrack();
                    break;
                }
                // F2 held down at both edges.
                if (b.read(gi::seg_f2_start) > 2100) b.assign(gi::seg_f2_start, 2100);
                if (b.read(gi::seg_f2_end) > 2100) b.assign(gi::seg_f2_end, 2100);
                // Before the tap F3 falls too, where it has an end value.
                if (tap_after && b.read(gi::seg_f3_end) > 0) add_to(b, gi::seg_f3_end, -200);
                step = kYDone;
                break;
            }
            case kYDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_w", kNoLocals), &por_ph_w_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_y", kYFrame), &por_ph_y_steps>)

}  // namespace lorvana
