// Rule module f61_25, the stops. A stop is a closure, whose length the stop
// procedure leaves in `cons_dur`, and a release burst of `burst_dur` whole
// ms (0: none). The closures come from two decision lists over the stop's
// neighbours, its stress and the boundaries around it; each stop adds its
// own burst rule, and `t` before `S` (the broken affricate) sets its short
// closure itself.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using durations::kCon;
using durations::kManner;
using durations::kSon;
using durations::kSonority;
using durations::kStop;
using durations::kVoiced;
using durations::kVoicing;
using durations::scan_after;
using durations::scan_before;
using durations::scan_before_point;
using durations::scan_self;
using durations::set_cons_dur;
using durations::set_cons_dur_to;
using durations::stress_not_primary;
using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using scan_steps::scan_right_from;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kFricative = value_of(Stream::phone, "manner_of_artic", "fric");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kNameI = phone("i");
constexpr std::uint8_t kNameY = phone("y");
constexpr std::uint8_t kNameW = phone("w");
constexpr std::uint8_t kNameD = phone("d");

// ---- voiceless_stop_dur -------------------------------------------------------

// voiceless_stop_dur: Q, where the patterns anchored at trans_phone_start
// begin.
constexpr auto kVoicelessFrame = frame(kPointer);
constexpr Local kVoicelessQ = kVoicelessFrame[0];

// The closure's rows at labels 1 to 10, the first that holds gives its
// length; nothing after the stop, among others, gives 95 (11). The
// boundary tests and the saved places resume at the next row too.
// judgement: voiceless_stop_dur negated elements are plain reads (phone_tests.h)
constexpr Label kBeforeWordEnd = 2;
constexpr Label kBeforeStop = 3;
constexpr Label kAfterFricative = 6;
constexpr Label kAfterObstruent = 7;
constexpr Label kVoicelessElsewhere = 11;
constexpr Label kPhraseFinal = 12;
constexpr Label kVoicelessDone = 13;
constexpr ListRule kVoicelessRules[] = {
    // After the silence that opens a phrase: a bare closure.
    {[](RuleBody& b) { return scan_before(b) && b.test_synch(kBeforeWordEnd, 1, c::boundary_streams_a) == 0; },
     &set_cons_dur_to<5>},
    // The last phone of a word.
    {[](RuleBody& b) { return scan_after(b) && b.test_synch(kBeforeStop, 1, c::boundary_streams_b) == 0; },
     &set_cons_dur_to<15>},
    // Before another stop, its closure is short.
    {[](RuleBody& b) { return scan_after(b) && has(b, kManner, kStop) && !has(b, kManner, kNasal) && passes(b); },
     &set_cons_dur_to<35>},
    // After m, n or N (nasals are not son).
    {[](RuleBody& b) {
         return scan_before(b) && has(b, kManner, kNasal) && !has(b, kSonority, kSon) && passes(b);
     },
     &set_cons_dur_to<50>},
    // Neither the phone before nor the stop has primary stress.
    {[](RuleBody& b) {
         if (!scan_before(b)) return false;
         b.savescptr(kAfterFricative, kVoicelessQ);
         return stress_not_primary(b) && passes(b) && scan_right_from(b, Stream::phone, kVoicelessQ) &&
                stress_not_primary(b) && passes(b);
     },
     &set_cons_dur_to<60>},
    // A t after a fricative ("esta").
    {[](RuleBody& b) {
         if (!scan_before(b)) return false;
         b.savescptr(kAfterObstruent, kVoicelessQ);
         return has(b, kManner, kFricative) && passes(b) && scan_right_from(b, Stream::phone, kVoicelessQ) &&
                named_by(b, c::cons_row_t);
     },
     &set_cons_dur_to<70>},
    // After a consonant that is not son.
    {[](RuleBody& b) { return scan_before(b) && is_obstruent(b) && passes(b); }, &set_cons_dur_to<80>},
    {[](RuleBody& b) { return scan_after(b) && has_and_passes(b, kClass, kCon); }, &set_cons_dur_to<80>},
    // Before the stressed vowel: the longest closure.
    {[](RuleBody& b) { return scan_after(b) && has(b, kClass, kVowel) && stress_is(b, 1) && passes(b); },
     &set_cons_dur_to<100>},
    {[](RuleBody& b) { return scan_after(b) && stress_not_primary(b) && passes(b); }, &set_cons_dur_to<80>},
};
constexpr RuleList kVoicelessList = rule_list(1, kVoicelessRules, kPhraseFinal, kVoicelessElsewhere, nullptr);

std::int32_t voiceless_stop_dur_steps(RuleBody& b) {
    b.pointer_local(kVoicelessQ);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kVoicelessList)) continue;
        switch (step) {
            case kVoicelessElsewhere:  // Nothing after the stop, among others.
                set_cons_dur(b, 95);
                step = kPhraseFinal;
                break;
            case kPhraseFinal:  // A syllable that ends the intonation phrase
                                // lengthens the closure by a fifth.
                b.lpta_loadpn(g::trans_point);
                b.lpta_ctxtr(Stream::syllable);
                b.rpta_loadpn(g::inton_phr_end);
                if (b.compare_ptas() == 0 && b.testeq() == 0) {
                    b.move_f(g::cons_dur,
                             fixed_div(fixed_mul(b.read_fixed(g::cons_dur), fixed_from_int(12)), fixed_from_int(10)));
                }
                step = kVoicelessDone;
                break;
            case kVoicelessDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- voiced_stop_dur ----------------------------------------------------------

// The closure's rows at labels 1 to 4, the first that holds gives its
// length; else 40 (5). The boundary test resumes at the next row too.
constexpr Label kVoicedAfterNasal = 2;
constexpr Label kVoicedElsewhere = 5;
constexpr Label kVoicedDone = 6;
constexpr ListRule kVoicedRules[] = {
    // The last phone of a word.
    {[](RuleBody& b) { return scan_after(b) && b.test_synch(kVoicedAfterNasal, 1, c::boundary_streams_b) == 0; },
     &set_cons_dur_to<10>},
    // "tambor", "onda".
    {[](RuleBody& b) { return scan_before(b) && has_and_passes(b, kManner, kNasal); }, &set_cons_dur_to<10>},
    {[](RuleBody& b) { return scan_before(b) && has(b, kVoicing, kVoiced) && has_and_passes(b, kManner, kStop); },
     &set_cons_dur_to<20>},
    // The d of an unstressed broken affricate (d Z).
    {[](RuleBody& b) {
         return scan_after(b) && named_by(b, c::cons_row_postalveolar_z) && scan_self(b) && stress_not_primary(b) &&
                passes(b);
     },
     &set_cons_dur_to<30>},
};
constexpr RuleList kVoicedList = rule_list(1, kVoicedRules, kVoicedDone, kVoicedElsewhere, nullptr);

std::int32_t voiced_stop_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kVoicedList)) continue;
        switch (step) {
            case kVoicedElsewhere:
                set_cons_dur(b, 40);
                step = kVoicedDone;
                break;
            case kVoicedDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_p_dur_steps(RuleBody& b) {
    b.no_fence();
    b.call<"voiceless_stop_dur">();
    b.move_i(g::burst_dur, 10);
    return b.succeed();
}

std::int32_t por_ph_b_dur_steps(RuleBody& b) {
    b.no_fence();
    b.call<"voiced_stop_dur">();
    b.move_i(g::burst_dur, 5);
    return b.succeed();
}

std::int32_t por_ph_t_dur_steps(RuleBody& b) {
    constexpr Label kBeforeS = 2;
    constexpr Label kNotAfterObstruent = 3;
    constexpr Label kOther = 4;
    constexpr Label kDone = 5;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The t of a broken affricate (t S)?
                b.move_i(g::burst_dur, 10);
                b.starttest(kOther);
                step = scan_after(b) && named_by(b, c::cons_row_postalveolar_s) ? kBeforeS : b.backtrack();
                break;
            case kBeforeS:  // Its closure is short, shorter after an
                            // obstruent, and never lengthened at a phrase end.
                b.move_i(g::burst_dur, 5);
                b.starttest(kNotAfterObstruent);
                if (!scan_before(b) || !is_obstruent(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 20);
                step = kDone;
                break;
            case kNotAfterObstruent:
                set_cons_dur(b, 35);
                step = kDone;
                break;
            case kOther:
                b.call<"voiceless_stop_dur">();
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// por_ph_k_dur: Q, the position after the k.
constexpr auto kStopKFrame = frame(kPointer);

std::int32_t por_ph_k_dur_steps(RuleBody& b) {
    constexpr Local kQ = kStopKFrame[0];
    constexpr Label kBeforeFricative = 2;
    constexpr Label kBurst = 3;
    constexpr Label kBeforeY = 4;
    constexpr Label kBeforeW = 5;
    constexpr Label kLongBurst = 6;
    constexpr Label kPlainBurst = 7;
    constexpr Label kDone = 8;
    b.pointer_local(kQ);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a stop or a fricative the k is not released.
                b.call<"voiceless_stop_dur">();
                b.starttest(kBurst);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kBeforeFricative);
                step = has_and_passes(b, kManner, kStop) ? kDone : b.backtrack();
                break;
            case kBeforeFricative:
                step = has_and_passes(b, kManner, kFricative) ? kDone : b.backtrack();
                break;
            case kBurst:  // A stressed k before i, y or w: the longer burst.
                b.starttest(kPlainBurst);
                if (!scan_before_point(b)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kPlainBurst, kQ);
                if (!stress_is(b, 1) || !passes(b) || !scan_right_from(b, Stream::phone, kQ)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kBeforeY);
                step = named(b, kNameI) && passes(b) ? kLongBurst : b.backtrack();
                break;
            case kBeforeY:
                b.bspush_ca_scan(kBeforeW);
                step = named(b, kNameY) && passes(b) ? kLongBurst : b.backtrack();
                break;
            case kBeforeW:
                step = named(b, kNameW) && passes(b) ? kLongBurst : b.backtrack();
                break;
            case kLongBurst:
                b.move_i(g::burst_dur, 25);
                step = kDone;
                break;
            case kPlainBurst:  // Also with no phone after the k.
                b.move_i(g::burst_dur, 20);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_d_dur_steps(RuleBody& b) {
    constexpr Label kNotBeforeTap = 2;
    constexpr Label kPlainBurst = 3;
    constexpr Label kDone = 4;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before the tap ("pedra") the release is longer.
                b.call<"voiced_stop_dur">();
                b.starttest(kNotBeforeTap);
                if (!scan_after(b) || !named_by(b, c::cons_row_tap)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_dur, 13);
                step = kDone;
                break;
            case kNotBeforeTap:  // A d before d is not released.
                b.starttest(kPlainBurst);
                step = scan_after(b) && named(b, kNameD) && passes(b) ? kDone : b.backtrack();
                break;
            case kPlainBurst:  // Also with no phone after the d.
                b.move_i(g::burst_dur, 10);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_g_dur_steps(RuleBody& b) {
    constexpr Label kBeforeConsonant = 2;
    constexpr Label kPlainBurst = 3;
    constexpr Label kDone = 4;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a high vowel the release is longer.
                b.call<"voiced_stop_dur">();
                b.starttest(kBeforeConsonant);
                if (!scan_after(b) || !has(b, kClass, kVowel) || !has_and_passes(b, kPlace, place("high"))) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_dur, 20);
                step = kDone;
                break;
            case kBeforeConsonant:
                b.starttest(kPlainBurst);
                if (!scan_after(b) || !has_and_passes(b, kClass, kCon)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_dur, 10);
                step = kDone;
                break;
            case kPlainBurst:  // Also with no phone after the g.
                b.move_i(g::burst_dur, 15);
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

LORVANA_RULE_BODY(BodyOf<body_shape("voiceless_stop_dur", kVoicelessFrame), &voiceless_stop_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("voiced_stop_dur", kNoLocals), &voiced_stop_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_p_dur", kNoLocals), &por_ph_p_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_t_dur", kNoLocals), &por_ph_t_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_k_dur", kStopKFrame), &por_ph_k_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_b_dur", kNoLocals), &por_ph_b_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_d_dur", kNoLocals), &por_ph_d_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_g_dur", kNoLocals), &por_ph_g_dur_steps>)

}  // namespace lorvana
