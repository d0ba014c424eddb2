// Rule module f61_26: the formant loci of the consonants by place of
// articulation. Each locus starts from fixed values of its place, moves the
// start values by the phone before the consonant and the end values by the
// phone after it, and leaves them in the per-segment targets that the
// consonant procedure goes on with and the track writers consume.
//
// A side is decided by an ordered rule list (rule_list.h): the first
// context test that holds makes its changes and the rest is skipped.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace consonant_steps;
using namespace rule_lists;
using cell_arithmetic::add_to;
using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::whole_of;
using phone_targets::current_phone;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using voice_settings::klatt_field;
namespace gi = global::intonation;
namespace kc = constant::consonants;

constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
// Unlike the three fields above, this one belongs to the klatt stream, so it is read through
// klatt_field and not with a test of the phone at the scan.
constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");

// ---- Tests of the phone at the scan (consonant_steps.h has the shared ones) -------

bool velar(RuleBody& b) { return has_and_passes(b, kPlace, place("vel")); }
bool low_a(RuleBody& b) { return has_and_passes(b, kName, phone("a")); }
// Still accepts an alveolar r. The dental lists therefore test r ahead of this rule; placed after
// it, an alveolar r would get -2 and not its own shift.
bool alveolar_not_l(RuleBody& b) { return has(b, kPlace, place("alv")) && !named(b, phone("l")) && passes(b); }
// Leaves out r as well as l, for the velar lists, which have no rule of their own for r. An r or l
// there falls through to the later tests.
bool alveolar_not_r_l(RuleBody& b) {
    return has(b, kPlace, place("alv")) && !named(b, phone("r")) && !named(b, phone("l")) && passes(b);
}

// ---- por_labial_Fv() --------------------------------------------------------------

constexpr Label kLabialLeft = 10;
// Label where the left list hands over. It has to stay clear of the labels the left list uses,
// since run_listed_rule sees each step before the switch does.
constexpr Label kLabialRight = 20;
constexpr Label kLabialBeforeA = 30;   // an "a" after: the phone before decides
constexpr Label kLabialVelarA = 31;    // ... a velar or nothing before it
constexpr Label kLabialCoart = 32;

// Changes to the start values, from 900 for F2 and 2300 for F3. The -2 next to another labial is a
// marker and not a frequency; it fails the "above 200" test of por_coart_Fv. A w is kept out of
// that rule so that it can reach the later ones. The tap comes before the alveolar test, so it
// gives 1200 and not 1100 even where it is alveolar too.
constexpr ListRule kLabialLeftRules[] = {
    {[](RuleBody& b) { return has(b, kPlace, place("lab")) && !named(b, phone("w")) && passes(b); },
     [](RuleBody& b) { b.assign(gi::seg_f2_start, -2); b.assign(gi::seg_f3_start, -2); }},
    {tap, [](RuleBody& b) { add_to(b, gi::seg_f2_start, 300); }},
    {[](RuleBody& b) { return (named(b, phone("a")) || has(b, kPlace, place("alv"))) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 200); add_to(b, gi::seg_f3_start, 130); }},
    {palatal_set, [](RuleBody& b) { add_to(b, gi::seg_f2_start, 500); }},
    {front, [](RuleBody& b) { add_to(b, gi::seg_f2_start, 400); }},
    {back_high_or_round, [](RuleBody& b) { add_to(b, gi::seg_f2_start, -150); add_to(b, gi::seg_f4_start, -100); }},
};
// The end values, close to a mirror of the left list but not the same: palatal_set raises F3 too
// (2300 to 2500), and other palatals and alveolars add 300 to F2 only. The rule for "a" has no
// change of its own; it just sends control to kLabialBeforeA, because its shift also depends on
// the phone before the consonant.
constexpr ListRule kLabialRightRules[] = {
    {[](RuleBody& b) { return has(b, kPlace, place("lab")) && !named(b, phone("w")) && passes(b); },
     [](RuleBody& b) { b.assign(gi::seg_f2_end, -2); b.assign(gi::seg_f3_end, -2); }},
    {tap, [](RuleBody& b) { add_to(b, gi::seg_f2_end, 300); }},
    {palatal_set, [](RuleBody& b) { add_to(b, gi::seg_f2_end, 500); add_to(b, gi::seg_f3_end, 200); }},
    {front, [](RuleBody& b) { add_to(b, gi::seg_f2_end, 400); }},
    {[](RuleBody& b) { return (has(b, kPlace, place("pal")) || has(b, kPlace, place("alv"))) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, 300); }},
    {low_a, nullptr, kLabialBeforeA},
    {back_high_or_round, [](RuleBody& b) { add_to(b, gi::seg_f2_end, -150); add_to(b, gi::seg_f4_end, -100); }},
};
// The third argument is where control goes after the list, so the left list runs on into the right
// one and the right one into the coarticulation step. A rule that names its own label, as "a"
// does, overrides this.
constexpr RuleList kLabialLeftList = rule_list(kLabialLeft, kLabialLeftRules, kLabialRight, phone_before);
constexpr RuleList kLabialRightList = rule_list(kLabialRight, kLabialRightRules, kLabialCoart, phone_after);

// Runs as a label machine: fixed locus, left list, right list, the two extra steps for a following
// "a", then por_coart_Fv. The order matters, because the lists mostly add to the values of step 1
// and por_coart_Fv corrects what the lists leave.
std::int32_t por_labial_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        // Must come before the switch: the labels of the two lists have no case there and would
        // end in fail_at.
        if (run_listed_rule(b, step, kLabialLeftList, kLabialRightList)) continue;
        switch (step) {
            case 1:  // The labial locus; F1 stays the caller's.
                b.assign(gi::seg_f2_start, 900);
                b.assign(gi::seg_f2_end, 900);
                b.assign(gi::seg_f3_start, 2300);
                b.assign(gi::seg_f3_end, 2300);
                b.assign(gi::seg_f4_start, 3300);
                b.assign(gi::seg_f4_end, 3300);
                b.assign(gi::seg_f5_start, 3600);
                b.assign(gi::seg_f5_end, 3600);
                step = kLabialLeft;
                break;
            case kLabialBeforeA:  // Before "a": raised unless a velar (or
                                  // nothing) comes before, which lowers F2.
                b.starttest(kLabialVelarA);
                // A missing phone and a velar both take the backtrack, which leads to the label
                // given to starttest, kLabialVelarA. For another phone the F2 end goes from 900 to
                // 1100 and F3 from 2300 to 2430; the start keeps what the left list gave it.
                if (!phone_before(b) || has(b, kPlace, place("vel")) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, gi::seg_f2_end, 200);
                add_to(b, gi::seg_f3_end, 130);
                step = kLabialCoart;
                break;
            case kLabialVelarA:
                // Both edges drop here, not just the one next to "a": with nothing before the
                // consonant, 900 becomes 800 at the start and at the end. A start of -2 cannot
                // arrive here, since it takes a labial before the consonant.
                add_to(b, gi::seg_f2_start, -100);
                add_to(b, gi::seg_f2_end, -100);
                step = kLabialCoart;
                break;
            case kLabialCoart:  // F2 pulled towards the vowels across it.
                // Has to be last, as it judges and shifts the finished F2 edges. Its answer is not
                // read, so this procedure succeeds either way.
                b.call<"por_coart_Fv">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_coart_Fv() -------------------------------------------------------------

// scan_mark: the consonant's edge at which a test of its two neighbours is
// anchored (the left edge in por_coart_Fv, the right one in por_dental_Fv).
constexpr auto kScanMarkFrame = frame(kPointer);
// Shared by two bodies, each of which declares it with pointer_local before its fence and is
// registered with kScanMarkFrame. A body registered with kNoLocals has no slot for it.
constexpr Local kScanMark = kScanMarkFrame[0];

// A correction: the phone before in (or outside) one set, the phone after
// outside (or in) it, and the F2 edge moved when above 200.
struct Correction {
    // Asked twice in one correction, first of the phone before and then of the phone after; the
    // two answers must differ for the correction to apply.
    RuleTest set;
    bool before_in;  // the phone before must be in the set (else outside it)
    // Both the value that is tested against 200 and the one that is changed.
    Var target;
    std::int16_t delta;
};
// Each F2 edge is drawn towards the phone on the far side of the consonant. Take a phone of the
// back set only before and one of palatal_set only after, with edges of 750 and 1400 from the
// labial lists: correction 0 lifts the start to 850 and correction 3 lowers the end to 1300. The
// two start corrections must stay ahead of the two end corrections, since the body tells them
// apart by index.
constexpr std::array<Correction, 4> kCorrections = {{
    {palatal_set, false, gi::seg_f2_start, 100},
    {back_high_or_round, false, gi::seg_f2_start, -100},
    {palatal_set, true, gi::seg_f2_end, 100},
    {back_high_or_round, true, gi::seg_f2_end, -100},
}};
constexpr Label kCoartFirst = 10;  // correction k: labels 10 + 2k (anchor) and 11 + 2k (test)
// Label of correction 2, the first for the end value: 10 + 2 x 2. It has to follow any change in
// the number of start corrections.
constexpr Label kCoartEndValue = 14;
// One past the last test label, 10 + 2 x 4. The fourth correction's starttest computes this same
// number, so a longer table needs a larger value here.
constexpr Label kCoartDone = 18;

// Tries the corrections in table order, two labels each: the even one saves the scan position, the
// odd one tests both neighbours and makes the change. At most one correction is made per edge. It
// reads the F2 edges that the caller has already set and provides no values of its own.
std::int32_t por_coart_Fv_steps(RuleBody& b) {
    b.pointer_local(kScanMark);
    b.fence(1, kc::consonant_fence);
    for (Label step = kCoartFirst;;) {
        if (step >= kCoartFirst && step < kCoartDone) {
            // Integer division gives both labels of a pair the same index: 12 and 13 both give
            // correction 1.
            const std::size_t k = static_cast<std::size_t>(step - kCoartFirst) / 2;
            const Correction& c = kCorrections[k];
            if ((step - kCoartFirst) % 2 == 0) {
                // Anchor the test at the consonant's left edge; a failing
                // test gives way to the next correction (after the start
                // value's two, the end value's).
                b.starttest(static_cast<Label>(kCoartFirst + 2 * (k + 1)));
                // With no phone before the consonant each correction gives up here in turn, 10 to
                // 12 to 14 to 16 to 18, and F2 stays as the caller left it.
                if (!phone_before(b) || b.savescptr(static_cast<Label>(step + 1), kScanMark) != 0) {
                    step = b.backtrack();
                    continue;
                }
                step = static_cast<Label>(step + 1);
                continue;
            }
            // The phone before, then over the consonant to the phone after.
            if (!a_phone(b) || c.set(b) != c.before_in) {
                step = b.backtrack();
                continue;
            }
            // Starts again from the saved edge, so the result does not depend on where the set
            // test left the scan. Stepping over the consonant then brings the phone after it under
            // test.
            if (!scan_right_from(b, Stream::phone, kScanMark) || !passes(b)) {
                step = b.backtrack();
                continue;
            }
            b.lpta_loadp(gi::next_phone_pos);
            // The test against 200 keeps out an edge marked -2: adding 100 would turn the marker
            // into 98, a positive number that looks like a frequency.
            if (b.test_ptr() != 0 || !a_phone(b) || c.set(b) == c.before_in || b.test_var_gt(c.target, 200) != 0) {
                step = b.backtrack();
                continue;
            }
            add_to(b, c.target, c.delta);
            // A start correction skips the other start correction and goes on to the end value; an
            // end correction finishes. Without the jump, two shifts could add up on one edge.
            step = k < 2 ? kCoartEndValue : kCoartDone;
            continue;
        }
        if (step == kCoartDone) return b.succeed();
        return b.fail_at(step);
    }
}

// ---- por_velar_Fv() ------------------------------------------------------------

constexpr Label kVelarLeft = 10;
constexpr Label kVelarRight = 30;
constexpr Label kVelarBack800 = 50;   // a back rounded vowel after: "#" before lowers the start
constexpr Label kVelarBack1100 = 51;  // ... the same for "c"
// The normal way out of the right list, and also where the pause test goes on, whether or not it
// holds.
constexpr Label kVelarSmooth = 52;
constexpr Label kVelarDone = 53;

// The two name lists differ on purpose of place: "Y" counts only before the velar and "i~" only
// after it. An i~ before the velar is found by a separate left rule, which looks for it behind the
// nasal glide.
constexpr std::array<std::uint8_t, 5> kVelarPalatalBefore = {phone("i"), phone("y"), phone("N"), phone("ly"),
                                                            phone("Y")};
constexpr std::array<std::uint8_t, 5> kVelarPalatalAfter = {phone("i"), phone("y"), phone("i~"), phone("N"),
                                                           phone("ly")};
bool named_o(RuleBody& b) { return has_and_passes(b, kName, phone("o")); }
bool named_c(RuleBody& b) { return has_and_passes(b, kName, phone("c")); }

// Start values, from 1500 for F2 and 2300 for F3. Named palatals come first and give 2300 and
// 2500; other phones of palatal place get the smaller shift to 2000 and 2400. The rules for the
// back vowels assign outright, and stand ahead of back_or_labial so that a vowel which passes both
// gets its own values.
constexpr ListRule kVelarLeftRules[] = {
    {velar, [](RuleBody& b) { b.assign(gi::seg_f2_start, -2); b.assign(gi::seg_f3_start, -2); }},
    {alveolar_not_r_l, [](RuleBody& b) { add_to(b, gi::seg_f3_start, -100); }},
    {low_a, [](RuleBody& b) { add_to(b, gi::seg_f1_start, 100); add_to(b, gi::seg_f3_start, -100); }},
    {[](RuleBody& b) { return named_any(b, kVelarPalatalBefore) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 800); add_to(b, gi::seg_f3_start, 200); }},
    // "i~ M k": the nasal glide, then the i~ before it.
    {[](RuleBody& b) { return named_by(b, kc::velar_nasal_glide) && named(b, phone("i~")) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 800); add_to(b, gi::seg_f3_start, 200); }},
    {[](RuleBody& b) { return has(b, kBackness, backness("front")) && has(b, kPlace, place("mid")) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 150); add_to(b, gi::seg_f3_start, -200); }},
    {[](RuleBody& b) { return has_and_passes(b, kPlace, place("pal")); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 500); add_to(b, gi::seg_f3_start, 100); }},
    {back_high_or_w,
     [](RuleBody& b) {
         // Assigned and not added, so the F1 start given by the caller is lost here. The rules
         // that add to F1 keep the caller's value as their base.
         b.assign(gi::seg_f2_start, 900); b.assign(gi::seg_f1_start, 400); b.assign(gi::seg_f3_start, 2000);
     }},
    {named_o,
     [](RuleBody& b) {
         b.assign(gi::seg_f2_start, 1000); b.assign(gi::seg_f1_start, 500); b.assign(gi::seg_f3_start, 2000);
     }},
    {named_c, [](RuleBody& b) { b.assign(gi::seg_f2_start, 1400); b.assign(gi::seg_f3_start, 2100); }},
    {back_or_labial,
     [](RuleBody& b) {
         // Relative to the locus: F2 falls from 1500 to 1000 and F3 rises from 2300 to 2500, while
         // F1 moves 50 up from whatever the caller set.
         add_to(b, gi::seg_f1_start, 50); add_to(b, gi::seg_f2_start, -500); add_to(b, gi::seg_f3_start, 200);
     }},
};
// End values, with the way on chosen by the rule. A velar goes straight to kVelarDone, the back
// rounded vowels go through the pause test first, and the others go to the smoothing. The w row is
// tested early and gives 800 and 1800, ahead of the broader back tests that could also take a w.
constexpr ListRule kVelarRightRules[] = {
    {velar, [](RuleBody& b) { b.assign(gi::seg_f2_end, -2); b.assign(gi::seg_f3_end, -2); }, kVelarDone},
    {[](RuleBody& b) { return named_by(b, kc::row_w); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, -700); add_to(b, gi::seg_f3_end, -500); }},
    {alveolar_not_r_l, [](RuleBody& b) { add_to(b, gi::seg_f3_end, -150); }},
    {low_a, [](RuleBody& b) { add_to(b, gi::seg_f1_end, 100); add_to(b, gi::seg_f3_end, -150); }},
    {[](RuleBody& b) { return named_any(b, kVelarPalatalAfter) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, 530); add_to(b, gi::seg_f3_end, 400); }},
    {[](RuleBody& b) { return (has(b, kBackness, backness("front")) || has(b, kPlace, place("pal"))) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, 500); add_to(b, gi::seg_f3_end, 300); }},
    {back_high_or_w,
     [](RuleBody& b) {
         // This sets only the end edge. The label named with this rule may then lower the start to
         // 800 as well, if a pause precedes.
         b.assign(gi::seg_f1_end, 400); b.assign(gi::seg_f2_end, 900); b.assign(gi::seg_f3_end, 2000);
     },
     kVelarBack800},
    {named_o,
     [](RuleBody& b) {
         b.assign(gi::seg_f1_end, 500); b.assign(gi::seg_f2_end, 1000); b.assign(gi::seg_f3_end, 2000);
     },
     kVelarBack800},
    {named_c, [](RuleBody& b) { b.assign(gi::seg_f2_end, 1400); b.assign(gi::seg_f3_end, 2100); }, kVelarBack1100},
    {back_or_labial,
     [](RuleBody& b) {
         add_to(b, gi::seg_f1_end, 50); add_to(b, gi::seg_f2_end, -500); add_to(b, gi::seg_f3_end, 200);
     }},
};
constexpr RuleList kVelarLeftList = rule_list(kVelarLeft, kVelarLeftRules, kVelarRight, phone_before);
constexpr RuleList kVelarRightList = rule_list(kVelarRight, kVelarRightRules, kVelarSmooth, phone_after);

// Fixed point has four decimals here, so this is 39.9999. Compared with <=, it lets in what is
// shorter than 40 and leaves out exactly 40.0 (400000).
constexpr std::int32_t kShortVelar = 399999;  // below 40 ms
// Compared with >, so edges exactly 500 apart are left as they are.
constexpr std::int16_t kFarApart = 500;

// Sets the locus, runs the left and then the right list, adjusts the start after a pause where the
// right list asks for it, and smooths last. The smoothing needs both edges final, which is why the
// pause step comes before it.
std::int32_t por_velar_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kVelarLeftList, kVelarRightList)) continue;
        switch (step) {
            case 1:  // The velar locus; F1 is the caller's, F5 untouched.
                b.assign(gi::seg_f2_start, 1500);
                b.assign(gi::seg_f2_end, 1500);
                b.assign(gi::seg_f3_start, 2300);
                b.assign(gi::seg_f3_end, 2300);
                b.assign(gi::seg_f4_start, 4000);
                b.assign(gi::seg_f4_end, 4000);
                step = kVelarLeft;
                break;
            case kVelarBack800:    // After a pause the lips round early:
            case kVelarBack1100:   // the start F2 falls too.
            {
                // 800 for the vowels whose rules give the end 900 or 1000, and 1100 for "c", whose
                // end is 1400: the start lies below the end in each case.
                const std::int16_t start = step == kVelarBack800 ? 800 : 1100;
                b.starttest(kVelarSmooth);
                // Needs a real pause phone: with no phone before at all, the start keeps its value
                // and control goes on to the smoothing.
                if (!phone_before(b) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_f2_start, start);
                step = kVelarSmooth;
                break;
            }
            case kVelarSmooth: {  // A short velar between far-apart F2
                                  // values: both edges drawn together.
                const std::int32_t left = b.read(gi::seg_f2_start);
                const std::int32_t right = b.read(gi::seg_f2_end);
                // Signed, so the distance is tested in both directions below; either edge may be
                // the higher one.
                const auto apart = static_cast<std::int16_t>(left - right);
                // The tests for above 0 keep the -2 marker out of the averaging; a velar before
                // the consonant leaves it in the start value.
                if (left > 0 && right > 0 && b.read_fixed(gi::seg_duration) <= kShortVelar &&
                    (apart > kFarApart || -apart > kFarApart)) {
                    // The midpoint, as 5000 is 0.5 in fixed point. With a start of 2300 and an end
                    // of 900 it is 2300 + 0.5 x (900 - 2300) = 1600.
                    const std::int32_t mid =
                        whole_of(fixed_from_int(left) + fixed_mul(fixed_from_int(right - left), 5000));
                    b.assign(gi::seg_f2_start, mid);
                    // The end moves only a fifth of the way to the midpoint, while the start moves
                    // all the way: 900 + (1600 - 900) / 5 = 1040. The calculation uses the old end
                    // value held in right.
                    b.assign(gi::seg_f2_end,
                             whole_of(fixed_from_int(right) + fixed_div(fixed_from_int(mid - right), fixed_from_int(5))));
                }
                return b.succeed();
            }
            case kVelarDone:  // Velar after: no smoothing.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_dental_Fv() -------------------------------------------------------------

constexpr Label kDentalBefore = 10;
constexpr Label kDentalAfter = 20;
constexpr Label kDentalRounded = 30;  // D test k: labels 30 + 2k (anchor) and 31 + 2k (test)
// Equals 30 + 2 x 3, just past the labels of the three anchored tests. A fourth test would need
// this label and those after it moved up.
constexpr Label kDentalUpper = 36;
constexpr Label kDentalAmplitude = 37;
constexpr Label kDentalStop = 38;
constexpr Label kDentalNoOnset = 39;  // a t or d before r in one onset
constexpr Label kDentalOther = 40;
constexpr Label kDentalVoicing = 41;
constexpr Label kDentalDone = 42;

// Used on both sides of the consonant, but with different shifts: 100 on the start and 200 on the
// end.
constexpr std::array<std::uint8_t, 5> kDentalPalatals = {phone("N"), phone("y"), phone("Y"), phone("ly"), phone("i")};

// Start values, from 1600 for F2 and 2600 for F3. The rule without a change still does work: by
// holding, it ends the list, so a front or palatal phone keeps the plain locus and never reaches
// the back tests. Those give 1200 and 2050 for back_high_or_round, and an F2 of 1150 for
// back_or_labial.
constexpr ListRule kDentalBeforeRules[] = {
    {[](RuleBody& b) { return has_and_passes(b, kName, phone("r")); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, -150); add_to(b, gi::seg_f3_start, -200); }},
    {alveolar_not_l, [](RuleBody& b) { b.assign(gi::seg_f2_start, -2); b.assign(gi::seg_f3_start, -2); }},
    {[](RuleBody& b) { return named_any(b, kDentalPalatals) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 100); }},
    {[](RuleBody& b) { return (has(b, kPlace, place("pal")) || has(b, kBackness, backness("front"))) && passes(b); }},
    {back_high_or_round, [](RuleBody& b) { add_to(b, gi::seg_f2_start, -400); add_to(b, gi::seg_f3_start, -550); }},
    {back_or_labial, [](RuleBody& b) { add_to(b, gi::seg_f2_start, -450); }},
};
// Each rule here names kDentalUpper, so one that holds bypasses the anchored tests, even the
// palatal rule, which changes nothing. Only when none holds does control reach kDentalRounded.
constexpr ListRule kDentalAfterRules[] = {
    // "r" and then a phone neither high nor front.
    {[](RuleBody& b) {
         // has_and_passes moves the scan over the r, so the two tests that follow look at the
         // phone beyond it. An r before a high or front phone fails here and is left to the rules
         // below.
         return has_and_passes(b, kName, phone("r")) && !has(b, kPlace, place("high")) &&
                !has(b, kBackness, backness("front")) && passes(b);
     },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, -150); add_to(b, gi::seg_f3_end, -200); }, kDentalUpper},
    {alveolar_not_l, [](RuleBody& b) { b.assign(gi::seg_f2_end, -2); b.assign(gi::seg_f3_end, -2); }, kDentalUpper},
    {[](RuleBody& b) { return named_any(b, kDentalPalatals) && passes(b); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, 200); }, kDentalUpper},
    {[](RuleBody& b) { return has_and_passes(b, kPlace, place("pal")); }, nullptr, kDentalUpper},
};
constexpr RuleList kDentalBeforeList = rule_list(kDentalBefore, kDentalBeforeRules, kDentalAfter, phone_before);
constexpr RuleList kDentalAfterList = rule_list(kDentalAfter, kDentalAfterRules, kDentalRounded, phone_after);
// The tests after a consonant other than n, tried when no rule above held;
// each is anchored (two labels a test), so the list runs in the body.
constexpr std::array<ListRule, 3> kDentalRoundedRules = {{
    {back_high_or_round, [](RuleBody& b) { add_to(b, gi::seg_f2_end, -400); add_to(b, gi::seg_f3_end, -550); }},
    {back_or_labial, [](RuleBody& b) { add_to(b, gi::seg_f2_end, -450); }},
    {low_a, [](RuleBody& b) { add_to(b, gi::seg_f2_end, -200); }},
}};

// Leaves zero and negative amplitudes alone, so a branch that is off is not switched on by the
// increase.
void raise_if_set(RuleBody& b, Var v) {
    if (b.read(v) > 0) add_to(b, v, 5);
}

// Works in two parts. Steps 1 to 35 set the formants by the neighbours, first the two lists and
// then the anchored tests; from kDentalUpper on, the phone itself, the voice's number of formants
// and the sample rate decide the upper formants and the noise amplitudes. Phones other than s, z,
// d and t leave after the first part.
std::int32_t por_dental_Fv_steps(RuleBody& b) {
    b.pointer_local(kScanMark);
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kDentalBeforeList, kDentalAfterList)) continue;
        if (step >= kDentalRounded && step < kDentalUpper) {
            const std::size_t k = static_cast<std::size_t>(step - kDentalRounded) / 2;
            if ((step - kDentalRounded) % 2 == 0) {
                // Anchored at the consonant's right edge.
                b.starttest(k + 1 < kDentalRoundedRules.size() ? static_cast<Label>(step + 2) : kDentalUpper);
                // Going left from the start of the next phone puts the consonant itself under the
                // scan, so the next label can test its name before looking beyond it.
                if (!scan_left_from(b, Stream::phone, gi::next_phone_pos) ||
                    b.savescptr(static_cast<Label>(step + 1), kScanMark) != 0) {
                    step = b.backtrack();
                    continue;
                }
                step = static_cast<Label>(step + 1);
                continue;
            }
            // Not after an n: over the consonant, then the phone after.
            if (named(b, phone("n")) || !passes(b)) {
                // An n fails all three tests in this way, 30 to 32 to 34 to 36, and so keeps the
                // end values of the plain locus.
                step = b.backtrack();
                continue;
            }
            // Returns to the saved right edge, because the test for n has moved the scan over the
            // consonant; from there the rule sees the phone after.
            if (!scan_right_from(b, Stream::phone, kScanMark) || !kDentalRoundedRules[k].holds(b)) {
                step = b.backtrack();
                continue;
            }
            // The first rule that holds ends the series. The F2 end of 1600 becomes 1200, 1150 or,
            // before "a", 1400.
            kDentalRoundedRules[k].change(b);
            step = kDentalUpper;
            continue;
        }
        switch (step) {
            case 1:  // The dental locus.
                // These come first because the lists add to them. F4 and F5 get a start value
                // only; their end values, like F1, are not touched in this procedure.
                b.assign(gi::seg_f2_start, 1600);
                b.assign(gi::seg_f2_end, 1600);
                b.assign(gi::seg_f3_start, 2600);
                b.assign(gi::seg_f3_end, 2600);
                b.assign(gi::seg_f4_start, 4200);
                b.assign(gi::seg_f5_start, 4500);
                step = kDentalBefore;
                break;
            case kDentalUpper: {  // s, z, d, t: the upper formants of a
                                  // narrow band or a three-formant voice.
                b.starttest(kDentalDone);
                // Any other phone backtracks to kDentalDone and so skips the amplitude steps too,
                // not just the upper formants.
                if (!current_phone(b) ||
                    !((named(b, phone("s")) || named(b, phone("z")) || named(b, phone("d")) || named(b, phone("t"))) &&
                      passes(b))) {
                    step = b.backtrack();
                    break;
                }
                const bool three = b.read(gi::num_formants) == 3;
                // At 8000 the highest formant in use is brought down: F3 to 3700 with three
                // formants, otherwise F4 from 4200 to 3800, and F5 from 4500 to 4000 if the vocal
                // tract mode is on. At other rates only a three-formant voice changes. The F3
                // values replace whatever the list for the phone before had left.
                if (klatt_field(b, kSampleRate) == 8000) {
                    if (three) {
                        b.assign(gi::seg_f3_start, 3700);
                    } else {
                        b.assign(gi::seg_f4_start, 3800);
                        if (b.read(gi::vocal_tract_mode) == b.read(gi::ON)) b.assign(gi::seg_f5_start, 4000);
                    }
                } else if (three) {
                    b.assign(gi::seg_f3_start, 3800);
                }
                step = kDentalAmplitude;
                break;
            }
            case kDentalAmplitude: {  // The high branch of the frication or the burst.
                // Read once and used for both the frication and the burst. Three formants put the
                // level in the a3f target; other counts use a4f.
                const std::int32_t formants = b.read(gi::num_formants);
                b.starttest(kDentalDone);
                if (!current_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                // A fricative ends the procedure here, so the increase for voicing further down
                // applies to stops only: a z gets the same level as an s.
                if (has(b, kManner, value_of(Stream::phone, "manner_of_artic", "fric"))) {
                    if (formants == 3) {
                        b.assign(gi::fric_a3f, 50);
                    } else {
                        b.assign(gi::fric_a4f, formants == 4 ? 50 : 55);
                    }
                    return b.succeed();
                }
                if (!has(b, kManner, value_of(Stream::phone, "manner_of_artic", "stop"))) return b.succeed();
                if (formants == 3) {
                    b.assign(gi::burst_a3f, 50);
                    step = kDentalVoicing;
                } else if (formants == 4) {
                    b.assign(gi::burst_a4f, 50);
                    step = kDentalVoicing;
                } else {
                    // Neither three nor four formants: the level also depends on a following r, so
                    // it is settled in the next steps.
                    step = kDentalStop;
                }
                break;
            }
            case kDentalStop:  // Before r in the same onset (no syllable
                               // sync between them) the burst is weaker.
                b.starttest(kDentalOther);
                // No r after the stop: backtrack leads to kDentalOther and the full 55.
                if (!phone_after(b) || !has_and_passes(b, kName, phone("r"))) {
                    step = b.backtrack();
                    break;
                }
                // A second starttest, so that backtrack now leads to kDentalNoOnset. The phone
                // after is looked up again because the test for r moved the scan past it. A sync
                // found there means the r belongs to another syllable, which gives 55; none found
                // gives 50.
                b.starttest(kDentalNoOnset);
                step = !phone_after(b) || b.test_synch(kDentalOther, 1, kc::onset_sync) != 0 ? b.backtrack()
                                                                                              : kDentalOther;
                break;
            case kDentalNoOnset:
                b.assign(gi::burst_a4f, 50);
                step = kDentalVoicing;
                break;
            case kDentalOther:
                b.assign(gi::burst_a4f, 55);
                step = kDentalVoicing;
                break;
            case kDentalVoicing:  // A voiced stop's burst is 5 dB stronger.
                b.starttest(kDentalDone);
                // A voiceless stop keeps its level; for a d with five formants and no r after it,
                // 55 becomes 60.
                if (!current_phone(b) || !has(b, kVoicing, value_of(Stream::phone, "voicing", "voic"))) {
                    step = b.backtrack();
                    break;
                }
                // Both targets are tried, as this step does not know which of them the earlier one
                // filled.
                raise_if_set(b, gi::burst_a3f);
                raise_if_set(b, gi::burst_a4f);
                return b.succeed();
            case kDentalDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_pal_Fv() -----------------------------------------------------------------

constexpr Label kPalBefore = 10;
constexpr Label kPalAfter = 20;
constexpr Label kPalDone = 30;

// Either of the two ghost values is enough. Both palatal lists test this first, and a neighbour
// that passes gets the -2 marker in place of a shifted locus.
bool ghost_affricate(RuleBody& b) {
    return (has(b, kGhost, value_of(Stream::phone, "diaph_ghost", "+C")) ||
            has(b, kGhost, value_of(Stream::phone, "diaph_ghost", "+J"))) &&
           passes(b);
}
constexpr std::array<std::uint8_t, 3> kHighFront = {phone("y"), phone("Y"), phone("i")};
bool high_front(RuleBody& b) { return named_any(b, kHighFront) && passes(b); }
// Wider than high_front and tried after it, so a front phone that is also in kHighFront gets the
// larger shift of 400 and not 300.
bool front_or_palatal_sonorant(RuleBody& b) {
    return (has(b, kBackness, backness("front")) || named(b, phone("N")) || named(b, phone("ly"))) && passes(b);
}

// Start values, from 1400 for F2 and 2500 for F3. A y gives 1800 and 2800, an N gives 1700 and
// 2700. The back tests come first, the narrower back_high_or_round ahead of back_or_labial: 1150
// and 2200 against 1250 and 2300.
constexpr ListRule kPalBeforeRules[] = {
    {ghost_affricate, [](RuleBody& b) { b.assign(gi::seg_f2_start, -2); b.assign(gi::seg_f3_start, -2); }},
    {back_high_or_round, [](RuleBody& b) { add_to(b, gi::seg_f2_start, -250); add_to(b, gi::seg_f3_start, -300); }},
    {back_or_labial, [](RuleBody& b) { add_to(b, gi::seg_f2_start, -150); add_to(b, gi::seg_f3_start, -200); }},
    {high_front, [](RuleBody& b) { add_to(b, gi::seg_f2_start, 400); add_to(b, gi::seg_f3_start, 300); }},
    {front_or_palatal_sonorant,
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 300); add_to(b, gi::seg_f3_start, 200); }},
};
// The same tests in the same order for the end values. Only the F2 shifts of the two back rules
// differ, each 50 smaller than on the start side: 1200 and 1300.
constexpr ListRule kPalAfterRules[] = {
    {ghost_affricate, [](RuleBody& b) { b.assign(gi::seg_f2_end, -2); b.assign(gi::seg_f3_end, -2); }},
    {back_high_or_round, [](RuleBody& b) { add_to(b, gi::seg_f2_end, -200); add_to(b, gi::seg_f3_end, -300); }},
    {back_or_labial, [](RuleBody& b) { add_to(b, gi::seg_f2_end, -100); add_to(b, gi::seg_f3_end, -200); }},
    {high_front, [](RuleBody& b) { add_to(b, gi::seg_f2_end, 400); add_to(b, gi::seg_f3_end, 300); }},
    {front_or_palatal_sonorant, [](RuleBody& b) { add_to(b, gi::seg_f2_end, 300); add_to(b, gi::seg_f3_end, 200); }},
};
constexpr RuleList kPalBeforeList = rule_list(kPalBefore, kPalBeforeRules, kPalAfter, phone_before);
constexpr RuleList kPalAfterList = rule_list(kPalAfter, kPalAfterRules, kPalDone, phone_after);

// The plainest of the loci: fixed values, the two lists, and done. There is no step that depends
// on both neighbours together, so each edge is settled by its own side.
std::int32_t por_pal_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kPalBeforeList, kPalAfterList)) continue;
        switch (step) {
            case 1:  // The palato-alveolar locus.
                b.assign(gi::seg_f2_start, 1400);
                b.assign(gi::seg_f2_end, 1400);
                b.assign(gi::seg_f3_start, 2500);
                b.assign(gi::seg_f3_end, 2500);
                // F4 and F5 receive start values only, and neither list changes them.
                b.assign(gi::seg_f4_start, 3600);
                b.assign(gi::seg_f5_start, 4000);
                step = kPalBefore;
                break;
            case kPalDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_high_pal_Fv() ------------------------------------------------------------

constexpr Label kHighPalBefore = 10;
constexpr Label kHighPalAfter = 20;
constexpr Label kHighPalHold = 30;    // after an obstruent the glide holds its start
constexpr Label kHighPalPhrase = 31;  // at a phrase start it starts where it ends
constexpr Label kHighPalDone = 32;

// Start values, from 2000 for F2 and 2650 for F3. The e raises mostly F2 (2300 and 2700), the i
// mostly F3 (2200 and 2900). Next to a tap both starts become -2, which the copy in the later
// steps refuses to pass on.
constexpr ListRule kHighPalBeforeRules[] = {
    {[](RuleBody& b) { return named_by(b, kc::front_e); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 300); add_to(b, gi::seg_f3_start, 50); }},
    {[](RuleBody& b) { return named_by(b, kc::front_i); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_start, 200); add_to(b, gi::seg_f3_start, 250); }},
    {back_or_labial, [](RuleBody& b) { add_to(b, gi::seg_f2_start, -100); add_to(b, gi::seg_f3_start, -200); }},
    {[](RuleBody& b) { return named_by(b, kc::row_l); }, [](RuleBody& b) { add_to(b, gi::seg_f2_start, -50); }},
    {tap, [](RuleBody& b) { b.assign(gi::seg_f2_start, -2); b.assign(gi::seg_f3_start, -2); }},
};
// End values: 2400 and 3000 before the i, 1800 and 2400 before back_or_labial. The last rule takes
// the vowels that are left, not front and not caught above, and lowers F2 alone to 1900.
constexpr ListRule kHighPalAfterRules[] = {
    {[](RuleBody& b) { return named_by(b, kc::front_i); },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, 400); add_to(b, gi::seg_f3_end, 350); }},
    {back_or_labial, [](RuleBody& b) { add_to(b, gi::seg_f2_end, -200); add_to(b, gi::seg_f3_end, -250); }},
    {tap, [](RuleBody& b) { b.assign(gi::seg_f2_end, -2); b.assign(gi::seg_f3_end, -2); }},
    {[](RuleBody& b) {
         return has(b, kClass, value_of(Stream::phone, "class", "vow")) && !has(b, kBackness, backness("front")) &&
                passes(b);
     },
     [](RuleBody& b) { add_to(b, gi::seg_f2_end, -100); }},
};
constexpr RuleList kHighPalBeforeList = rule_list(kHighPalBefore, kHighPalBeforeRules, kHighPalAfter, phone_before);
constexpr RuleList kHighPalAfterList = rule_list(kHighPalAfter, kHighPalAfterRules, kHighPalHold, phone_after);

// The target comes first. Only the source is checked: a -2 there is not copied, but a -2 in the
// target is overwritten.
void copy_if_set(RuleBody& b, Var to, Var from) {
    if (b.read(from) > 0) b.assign(to, b.read(from));
}

// After the lists, one edge may be copied over the other. The obstruent test comes first and
// returns when it holds, so the phrase test is tried only without an obstruent before; the copies
// must follow the lists, as they pass on finished values.
std::int32_t por_high_pal_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kHighPalBeforeList, kHighPalAfterList)) continue;
        switch (step) {
            case 1:  // The palatal glide's locus.
                b.assign(gi::seg_f2_start, 2000);
                b.assign(gi::seg_f2_end, 2000);
                b.assign(gi::seg_f3_start, 2650);
                b.assign(gi::seg_f3_end, 2650);
                step = kHighPalBefore;
                break;
            case kHighPalHold:
                b.starttest(kHighPalPhrase);
                if (!phone_before(b) || !is_obstruent(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                // Discards the end values from the right list: before an i, the 2400 gives way to
                // the start value, for example 2000 when no left rule held, and F2 stays level
                // through the glide.
                copy_if_set(b, gi::seg_f2_end, gi::seg_f2_start);
                copy_if_set(b, gi::seg_f3_end, gi::seg_f3_start);
                return b.succeed();
            case kHighPalPhrase:
                b.starttest(kHighPalDone);
                // Looks for an intonation phrase boundary at the left edge of the current phone;
                // without one both edges keep the values of their lists.
                if (!scan_left_from(b, Stream::inton_phr, gi::cur_phone_pos)) {
                    step = b.backtrack();
                    break;
                }
                // The opposite direction: before an i at a phrase start, F2 begins at 2400 instead
                // of 2000 and F3 at 3000 instead of 2650.
                copy_if_set(b, gi::seg_f2_start, gi::seg_f2_end);
                copy_if_set(b, gi::seg_f3_start, gi::seg_f3_end);
                return b.succeed();
            case kHighPalDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

// The string is the name by which other procedures call the body, as por_labial_Fv does with
// "por_coart_Fv", so it cannot be changed on its own. The frame has to match the locals the body
// declares: kScanMarkFrame for the two that use kScanMark, kNoLocals for the rest.
LORVANA_RULE_BODY(BodyOf<body_shape("por_pal_Fv", kNoLocals), &por_pal_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_high_pal_Fv", kNoLocals), &por_high_pal_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_labial_Fv", kNoLocals), &por_labial_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_coart_Fv", kScanMarkFrame), &por_coart_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_dental_Fv", kScanMarkFrame), &por_dental_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_velar_Fv", kNoLocals), &por_velar_Fv_steps>)

}  // namespace lorvana
