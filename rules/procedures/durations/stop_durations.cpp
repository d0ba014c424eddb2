// Rule module f61_25, the stops. A stop is a closure, whose length the stop
// procedure leaves in `cons_dur`, and a release burst of `burst_dur` whole
// ms (0: none). The closures come from two decision lists over the stop's
// neighbours, its stress and the boundaries around it; each stop adds its
// own burst rule, and `t` before `S` (the broken affricate) sets its short
// closure itself.
#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using durations::fixed_div;
using durations::fixed_mul;
using durations::kFixedOne;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
constexpr std::uint8_t kStress = field_of(Stream::phone, "stress");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kFricative = value_of(Stream::phone, "manner_of_artic", "fric");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kNameI = value_of(Stream::phone, "name", "i");
constexpr std::uint8_t kNameY = value_of(Stream::phone, "name", "y");
constexpr std::uint8_t kNameW = value_of(Stream::phone, "name", "w");
constexpr std::uint8_t kNameD = value_of(Stream::phone, "name", "d");

constexpr std::int32_t ms(std::int32_t whole) { return static_cast<std::int32_t>(whole * kFixedOne); }

// A fresh scan of the phones: rightward from a position (the phone after
// it) or leftward (the phone before it).
bool scan_after(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    return b.setscan_r(Stream::phone) == 0;
}
bool scan_before(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    return b.setscan_l(Stream::phone) == 0;
}
// The unit at the scan has the value; a read only.
bool has(RuleBody& b, std::uint8_t field, std::uint8_t value) { return b.testFldeq(Stream::phone, field, value) == 0; }
// ... and the scan steps over it.
bool over(RuleBody& b) { return b.advance_tok() == 0; }
// The unit at the scan is one phone of the string.
bool is_string(RuleBody& b, Constant string) { return b.test_string_s(Stream::phone, 1, string) == 0; }
// The stress of the unit at the scan against primary stress.
bool primary(RuleBody& b) { return b.npush_fld(Stream::phone, kStress) == 0 && b.npush_i(1) == 0 && b.if_testeq() == 0; }
bool not_primary(RuleBody& b) {
    return b.npush_fld(Stream::phone, kStress) == 0 && b.npush_i(1) == 0 && b.if_testneq() == 0;
}
// judgement: voiceless_stop_dur the negated feature tests ("is not son",
// "is not nas") read the same unit's field with no scan step, so they are
// plain reads rather than an alternatives block that cuts the case; the
// outcome is the same.
bool obstruent(RuleBody& b) { return has(b, kClass, kConsonant) && !has(b, kSonority, kSonorant); }

// voiceless_stop_dur: Q, where the patterns anchored at trans_phone_start
// begin.
constexpr auto kVoicelessFrame = frame(kPointer);

std::int32_t voiceless_stop_dur_steps(RuleBody& b) {
    constexpr Local kQ = kVoicelessFrame[0];
    constexpr Label kBeforeWordEnd = 2;
    constexpr Label kBeforeStop = 3;
    constexpr Label kAfterNasal = 4;
    constexpr Label kUnstressedPair = 5;
    constexpr Label kAfterFricative = 6;
    constexpr Label kAfterObstruent = 7;
    constexpr Label kBeforeConsonant = 8;
    constexpr Label kBeforeStressed = 9;
    constexpr Label kBeforeUnstressed = 10;
    constexpr Label kElsewhere = 11;
    constexpr Label kPhraseFinal = 12;
    constexpr Label kDone = 13;
    b.pointer_local(kQ);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // After the silence that opens a phrase: a bare closure.
                b.starttest(kBeforeWordEnd);
                if (!scan_before(b, g::trans_phone_start) ||
                    b.test_synch(kBeforeWordEnd, 1, c::boundary_streams_a) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(5));
                step = kPhraseFinal;
                break;
            case kBeforeWordEnd:  // The last phone of a word.
                b.starttest(kBeforeStop);
                if (!scan_after(b, g::trans_point) || b.test_synch(kBeforeStop, 1, c::boundary_streams_b) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(15));
                step = kPhraseFinal;
                break;
            case kBeforeStop:  // Before another stop, its closure is short.
                b.starttest(kAfterNasal);
                if (!scan_after(b, g::trans_point) || !has(b, kManner, kStop) || has(b, kManner, kNasal) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(35));
                step = kPhraseFinal;
                break;
            case kAfterNasal:  // After m, n or N (nasals are not son).
                b.starttest(kUnstressedPair);
                if (!scan_before(b, g::trans_phone_start) || !has(b, kManner, kNasal) || has(b, kSonority, kSonorant) ||
                    !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(50));
                step = kPhraseFinal;
                break;
            case kUnstressedPair:  // Neither the phone before nor the stop has
                                   // primary stress.
                b.starttest(kAfterFricative);
                if (!scan_before(b, g::trans_phone_start)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kAfterFricative, kQ);
                if (!not_primary(b) || !over(b) || !scan_after(b, kQ) || !not_primary(b) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(60));
                step = kPhraseFinal;
                break;
            case kAfterFricative:  // A t after a fricative ("esta").
                b.starttest(kAfterObstruent);
                if (!scan_before(b, g::trans_phone_start)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kAfterObstruent, kQ);
                if (!has(b, kManner, kFricative) || !over(b) || !scan_after(b, kQ) || !is_string(b, c::cons_row_t)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(70));
                step = kPhraseFinal;
                break;
            case kAfterObstruent:  // After a consonant that is not son.
                b.starttest(kBeforeConsonant);
                if (!scan_before(b, g::trans_phone_start) || !obstruent(b) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(80));
                step = kPhraseFinal;
                break;
            case kBeforeConsonant:
                b.starttest(kBeforeStressed);
                if (!scan_after(b, g::trans_point) || !has(b, kClass, kConsonant) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(80));
                step = kPhraseFinal;
                break;
            case kBeforeStressed:  // Before the stressed vowel: the longest closure.
                b.starttest(kBeforeUnstressed);
                if (!scan_after(b, g::trans_point) || !has(b, kClass, kVowel) || !primary(b) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(100));
                step = kPhraseFinal;
                break;
            case kBeforeUnstressed:
                b.starttest(kElsewhere);
                if (!scan_after(b, g::trans_point) || !not_primary(b) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(80));
                step = kPhraseFinal;
                break;
            case kElsewhere:  // Nothing after the stop, among others.
                b.move_f(g::cons_dur, ms(95));
                step = kPhraseFinal;
                break;
            case kPhraseFinal:  // A syllable that ends the intonation phrase
                                // lengthens the closure by a fifth.
                b.lpta_loadpn(g::trans_point);
                b.lpta_ctxtr(Stream::syllable);
                b.rpta_loadpn(g::inton_phr_end);
                if (b.compare_ptas() == 0 && b.testeq() == 0) {
                    b.move_f(g::cons_dur, fixed_div(fixed_mul(b.read_fixed(g::cons_dur), ms(12)), ms(10)));
                }
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t voiced_stop_dur_steps(RuleBody& b) {
    constexpr Label kAfterNasal = 2;
    constexpr Label kAfterVoicedStop = 3;
    constexpr Label kBeforeZ = 4;
    constexpr Label kElsewhere = 5;
    constexpr Label kDone = 6;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The last phone of a word.
                b.starttest(kAfterNasal);
                if (!scan_after(b, g::trans_point) || b.test_synch(kAfterNasal, 1, c::boundary_streams_b) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(10));
                step = kDone;
                break;
            case kAfterNasal:  // "tambor", "onda".
                b.starttest(kAfterVoicedStop);
                if (!scan_before(b, g::trans_phone_start) || !has(b, kManner, kNasal) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(10));
                step = kDone;
                break;
            case kAfterVoicedStop:
                b.starttest(kBeforeZ);
                if (!scan_before(b, g::trans_phone_start) || !has(b, kVoicing, kVoiced) || !has(b, kManner, kStop) ||
                    !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(20));
                step = kDone;
                break;
            case kBeforeZ:  // The d of an unstressed broken affricate (d Z).
                b.starttest(kElsewhere);
                if (!scan_after(b, g::trans_point) || !is_string(b, c::cons_row_postalveolar_z) ||
                    !scan_after(b, g::trans_phone_start) || !not_primary(b) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(30));
                step = kDone;
                break;
            case kElsewhere:
                b.move_f(g::cons_dur, ms(40));
                step = kDone;
                break;
            case kDone:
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
                step = scan_after(b, g::trans_point) && is_string(b, c::cons_row_postalveolar_s) ? kBeforeS
                                                                                                 : b.backtrack();
                break;
            case kBeforeS:  // Its closure is short, shorter after an
                            // obstruent, and never lengthened at a phrase end.
                b.move_i(g::burst_dur, 5);
                b.starttest(kNotAfterObstruent);
                if (!scan_before(b, g::trans_phone_start) || !obstruent(b) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(g::cons_dur, ms(20));
                step = kDone;
                break;
            case kNotAfterObstruent:
                b.move_f(g::cons_dur, ms(35));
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
                if (!scan_after(b, g::trans_point)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kBeforeFricative);
                step = has(b, kManner, kStop) && over(b) ? kDone : b.backtrack();
                break;
            case kBeforeFricative:
                step = has(b, kManner, kFricative) && over(b) ? kDone : b.backtrack();
                break;
            case kBurst:  // A stressed k before i, y or w: the longer burst.
                b.starttest(kPlainBurst);
                if (!scan_before(b, g::trans_point)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kPlainBurst, kQ);
                if (!primary(b) || !over(b) || !scan_after(b, kQ)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kBeforeY);
                step = has(b, kName, kNameI) && over(b) ? kLongBurst : b.backtrack();
                break;
            case kBeforeY:
                b.bspush_ca_scan(kBeforeW);
                step = has(b, kName, kNameY) && over(b) ? kLongBurst : b.backtrack();
                break;
            case kBeforeW:
                step = has(b, kName, kNameW) && over(b) ? kLongBurst : b.backtrack();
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
                if (!scan_after(b, g::trans_point) || !is_string(b, c::cons_row_tap)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_dur, 13);
                step = kDone;
                break;
            case kNotBeforeTap:  // A d before d is not released.
                b.starttest(kPlainBurst);
                step = scan_after(b, g::trans_point) && has(b, kName, kNameD) && over(b) ? kDone : b.backtrack();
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
                if (!scan_after(b, g::trans_point) || !has(b, kClass, kVowel) || !has(b, kPlace, kHigh) || !over(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_dur, 20);
                step = kDone;
                break;
            case kBeforeConsonant:
                b.starttest(kPlainBurst);
                if (!scan_after(b, g::trans_point) || !has(b, kClass, kConsonant) || !over(b)) {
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
