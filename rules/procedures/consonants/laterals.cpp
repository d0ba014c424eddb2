// Rule module f61_26: the laterals ly (palatal) and l (alveolar). Neither
// takes a locus: each starts from fixed formants of its own and moves them
// by its neighbours, keeps a formant transition inside the segment and
// holds the upper formants flat at their mean, with a narrow B1, B3 and B4
// and a wide B2. The palatal one writes its own three-step voicing; the
// alveolar one before a high back vowel (a dark l) gets a steeper tilt.
//
// A side is decided by an ordered rule list (rule_list.h): the first rule
// that holds sets its values and the rest is skipped.
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace consonant_steps;
using namespace rule_lists;
using cell_arithmetic::add_to;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::kFixedOne;
using fixed_point::to_cell;
using fixed_point::whole_of;
using phone_targets::phone_after;
using phone_targets::phone_before;
namespace gi = global::intonation;
namespace kc = constant::consonants;

// ---- Tests of the phone at the scan (consonant_steps.h has the shared ones) -------

bool is_front_or_palatal(RuleBody& b) { return has(b, kBackness, backness("front")) || has(b, kPlace, place("pal")); }

bool lateral(RuleBody& b) { return named_by(b, kc::row_l); }
bool front_or_palatal(RuleBody& b) { return is_front_or_palatal(b) && passes(b); }
bool named_i(RuleBody& b) { return has_and_passes(b, kName, phone("i")); }
bool named_u(RuleBody& b) { return has_and_passes(b, kName, phone("u")); }

// ---- Shared arithmetic ----------------------------------------------------------

// A voice value times a factor (x 10000), as the rules' whole number.
std::int32_t scaled_whole(RuleBody& b, Var value, std::int32_t factor) {
    return whole_of(fixed_mul(fixed_from_int(b.read(value)), factor));
}
// Narrow B1, B3 and B4 and a wide B2: the lateral's side channels.
void lateral_bandwidths(RuleBody& b) {
    b.assign(gi::seg_b1, scaled_whole(b, gi::default_b1, 6700));
    b.assign(gi::seg_b2, scaled_whole(b, gi::default_b2, 15000));
    b.assign(gi::seg_b3, scaled_whole(b, gi::default_b3, 6700));
    b.assign(gi::seg_b4, scaled_whole(b, gi::default_b4, 6100));
}

// ---- por_ph_pal_l() -----------------------------------------------------------

constexpr auto kPalLFrame = frame(kShort, kShort, kShort, kFixed, kFixed, kFixed, kFixed, kPointer, kPointer,
                                  kPointer, kPointer);
constexpr Local kAvEarly = kPalLFrame[0];
constexpr Local kAvMid = kPalLFrame[1];
constexpr Local kAvLate = kPalLFrame[2];
constexpr Local kEarlyEnd = kPalLFrame[3];
constexpr Local kMidStart = kPalLFrame[4];
constexpr Local kMidEnd = kPalLFrame[5];
constexpr Local kLateStart = kPalLFrame[6];
// The inner edges of the voicing steps have no place in the structure.
constexpr Local kNoPlace1 = kPalLFrame[7];
constexpr Local kNoPlace2 = kPalLFrame[8];
constexpr Local kNoPlace3 = kPalLFrame[9];
constexpr Local kNoPlace4 = kPalLFrame[10];

constexpr Label kPalLLeft = 2;
constexpr Label kPalLRight = 10;
constexpr Label kPalLShape = 20;

constexpr ListRule kPalLRightRules[] = {
    {named_i,
     [](RuleBody& b) {
         add_to(b, gi::seg_f2_end, 400); add_to(b, gi::seg_f3_end, 200); add_to(b, gi::seg_f4_end, 100);
     }},
    {named_u, [](RuleBody& b) { add_to(b, gi::seg_f3_end, -200); add_to(b, gi::seg_f4_end, -100); }},
    {front_or_palatal,
     [](RuleBody& b) {
         add_to(b, gi::seg_f2_end, 100); add_to(b, gi::seg_f3_end, 100); add_to(b, gi::seg_f4_end, 100);
     }},
    {back_or_labial,
     [](RuleBody& b) {
         add_to(b, gi::seg_f2_end, -300); add_to(b, gi::seg_f3_end, -100); add_to(b, gi::seg_f4_end, -100);
     }},
};
constexpr RuleList kPalLRightList = rule_list(kPalLRight, kPalLRightRules, kPalLShape, phone_after);

constexpr std::int32_t kShortLateral = 90000;  // 9 ms: up to here, thirds

std::int32_t por_ph_pal_l_steps(RuleBody& b) {
    b.numeric_local(kAvEarly);
    b.numeric_local(kAvMid);
    b.numeric_local(kAvLate);
    b.numeric_local(kEarlyEnd);
    b.numeric_local(kMidStart);
    b.numeric_local(kMidEnd);
    b.numeric_local(kLateStart);
    b.pointer_local(kNoPlace1);
    b.pointer_local(kNoPlace2);
    b.pointer_local(kNoPlace3);
    b.pointer_local(kNoPlace4);
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kPalLRightList)) continue;
        switch (step) {
            case 1:  // The palatal lateral rises through the segment.
                b.assign(gi::seg_f1_start, 300);
                b.assign(gi::seg_f1_end, 200);
                b.assign(gi::seg_f2_start, 1700);
                b.assign(gi::seg_f2_end, 1900);
                b.assign(gi::seg_f3_start, 2500);
                b.assign(gi::seg_f3_end, 2700);
                b.assign(gi::seg_f4_start, 4000);
                b.assign(gi::seg_f4_end, 4000);
                b.assign(kAvEarly, 44);
                b.assign(kAvMid, 47);
                b.assign(kAvLate, 40);
                step = kPalLLeft;
                break;
            case kPalLLeft:  // From the syllable after the stress on, a
                             // phone before that is neither front nor
                             // palatal leaves F2 no start point.
                if (b.read(gi::syll_stress_position) < b.read(gi::position_just_after)) {
                    step = kPalLRight;
                    break;
                }
                b.starttest(kPalLRight);
                if (!phone_before(b) || !a_phone(b) || is_front_or_palatal(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_f2_start, -2);
                step = kPalLRight;
                break;
            case kPalLShape: {
                hold_flat(b, gi::seg_f3_start, gi::seg_f3_end);
                hold_flat(b, gi::seg_f4_start, gi::seg_f4_end);
                // The three voicing steps: 60 % and 15 % of the segment,
                // or thirds of a very short one, a millisecond apart.
                const std::int32_t d = b.read_fixed(gi::seg_duration);
                const std::int32_t early = fixed_mul(d, d > kShortLateral ? 6000 : 3330);
                const std::int32_t mid = fixed_mul(d, d > kShortLateral ? 1500 : 3330);
                b.move_f(kEarlyEnd, to_cell(std::int64_t{b.read_fixed(gi::seg_start_time)} + early));
                b.move_f(kMidStart, b.read_fixed(kEarlyEnd) + kFixedOne);
                b.move_f(kMidEnd, to_cell(std::int64_t{b.read_fixed(kMidStart)} + mid));
                b.move_f(kLateStart, b.read_fixed(kMidEnd) + kFixedOne);
                if (b.read(gi::syll_is_weak) == 1) {
                    b.assign(kAvEarly, 42);
                    b.assign(kAvMid, 45);
                    b.assign(kAvLate, 38);
                }
                b.assign(gi::seg_av, 48);
                lateral_bandwidths(b);
                b.assign(gi::seg_b5, static_cast<std::int16_t>(scaled_whole(b, gi::default_b5, 20000)));
                b.call<"doAV">(kAvEarly, gi::seg_start_time, kEarlyEnd, gi::cur_phone_pos, kNoPlace1);
                b.call<"doAV">(kAvMid, kMidStart, kMidEnd, kNoPlace2, kNoPlace3);
                b.call<"doAV">(kAvLate, kLateStart, gi::seg_end_time, kNoPlace4, gi::next_phone_pos);
                // The contour stands: the generic writer adds no AV.
                b.assign(gi::seg_av_done, 1);
                return b.succeed();
            }
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_l() -----------------------------------------------------------------

constexpr Label kLLeft = 10;
constexpr Label kLRight = 20;
constexpr Label kLShape = 30;
constexpr Label kLDark = 31;
constexpr Label kLDone = 32;

// Both sides test the same six conditions; the left sets the start values
// of F2 to F4, the right the end values of F1 to F4.
void start_values(RuleBody& b, std::int16_t f2, std::int16_t f3, std::int16_t f4) {
    b.assign(gi::seg_f2_start, f2);
    b.assign(gi::seg_f3_start, f3);
    b.assign(gi::seg_f4_start, f4);
}
void end_values(RuleBody& b, std::int16_t f1, std::int16_t f2, std::int16_t f3, std::int16_t f4) {
    b.assign(gi::seg_f1_end, f1);
    b.assign(gi::seg_f2_end, f2);
    b.assign(gi::seg_f3_end, f3);
    b.assign(gi::seg_f4_end, f4);
}
constexpr ListRule kLLeftRules[] = {
    {lateral, [](RuleBody& b) { start_values(b, -2, -2, 3500); }},
    {tap, [](RuleBody& b) { start_values(b, 1000, 2600, 3200); }},
    {palatal_set, [](RuleBody& b) { start_values(b, 1400, 3000, 3700); }},
    {front_or_palatal, [](RuleBody& b) { start_values(b, 1330, 3100, 3600); }},
    {back_high_or_round, [](RuleBody& b) { start_values(b, 1000, 2650, 3200); }},
    {back_or_labial, [](RuleBody& b) { start_values(b, 1000, 2580, 3200); }},
};
constexpr ListRule kLRightRules[] = {
    {lateral, [](RuleBody& b) { end_values(b, 300, -2, -2, 3500); }},
    {tap, [](RuleBody& b) { end_values(b, 300, 1000, 2600, 3200); }},
    {palatal_set, [](RuleBody& b) { end_values(b, 300, 1600, 3000, 3600); }},
    {front_or_palatal, [](RuleBody& b) { end_values(b, 300, 1450, 3100, 3700); }},
    {back_high_or_round, [](RuleBody& b) { end_values(b, 230, 1350, 2250, 3700); }},
    {back_or_labial, [](RuleBody& b) { end_values(b, 300, 1000, 2580, 3200); }},
};
constexpr RuleList kLLeftList = rule_list(kLLeft, kLLeftRules, kLRight, phone_before);
constexpr RuleList kLRightList = rule_list(kLRight, kLRightRules, kLShape, phone_after);

std::int32_t por_ph_l_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kLLeftList, kLRightList)) continue;
        switch (step) {
            case 1:  // The alveolar lateral's own formants.
                b.assign(gi::seg_f1_start, 300);
                b.assign(gi::seg_f1_end, 300);
                b.assign(gi::seg_f2_start, 1200);
                b.assign(gi::seg_f2_end, 1200);
                b.assign(gi::seg_f3_start, 3000);
                b.assign(gi::seg_f3_end, 3000);
                b.assign(gi::seg_f4_start, 3500);
                b.assign(gi::seg_f4_end, 3500);
                step = kLLeft;
                break;
            case kLShape:
                hold_flat(b, gi::seg_f2_start, gi::seg_f2_end);
                hold_flat(b, gi::seg_f3_start, gi::seg_f3_end);
                hold_flat(b, gi::seg_f4_start, gi::seg_f4_end);
                b.assign(gi::seg_av, 50);
                lateral_bandwidths(b);
                step = kLDark;
                break;
            case kLDark:  // A dark l before a rounded high back phone: a
                          // wider B2 and a steeper tilt (o has the same
                          // formants but stays clear).
                b.starttest(kLDone);
                if (!phone_after(b) || !back_high_or_w(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_b2, static_cast<std::int16_t>(b.read(gi::default_b2) * 3));
                b.assign(gi::seg_tl,
                         whole_of(fixed_from_int(20) + fixed_mul(9000, fixed_from_int(b.read(gi::voice_tilt)))));
                b.assign(gi::seg_tl_flag, 1);
                return b.succeed();
            case kLDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_pal_l", kPalLFrame), &por_ph_pal_l_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_l", kNoLocals), &por_ph_l_steps>)

}  // namespace lorvana
