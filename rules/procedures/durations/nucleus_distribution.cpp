// The acoustic nucleus and the distribution of the nucleus duration. A
// vowel is heard from the voiced transition into it to the transition out
// of it, so the nucleus duration is fitted into that stretch: the vowel's
// steady Ms unit takes what the transitions leave, and when they already
// take too much they are squeezed first. Two vowels in a row share the
// transition between them, each nucleus taking half of it.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::kFixedOne;
using fixed_point::to_cell;

constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kPhoneTransition = field_of(Stream::phone, "transition");
constexpr std::uint8_t kVoicingTransition = value_of(Stream::phone, "transition", "tvoic");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kMsName = field_of(Stream::Ms, "name");

constexpr std::int32_t kHundred = 100 * kFixedOne;

// ---- find_acoustic_nuc() ------------------------------------------------------

constexpr auto kFindAcousticNucFrame = frame(kPointer, kShort, kShort);

std::int32_t find_acoustic_nuc_steps(RuleBody& b) {
    constexpr Local kQ = kFindAcousticNucFrame[0];
    constexpr Local kGap = kFindAcousticNucFrame[1];
    constexpr Local kHalf = kFindAcousticNucFrame[2];
    constexpr Label kStartSearch = 2;
    constexpr Label kStartHead = 3;
    constexpr Label kStartTry = 4;
    constexpr Label kEndSearch = 5;
    constexpr Label kEndHead = 6;
    constexpr Label kEndTry = 7;
    constexpr Label kJoin = 8;
    constexpr Label kNoJoin = 9;
    constexpr Label kRate = 10;
    b.pointer_local(kQ);
    b.numeric_local(kGap);
    b.numeric_local(kHalf);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // After a vowel that ended inside the transition into
                     // this one, the nucleus starts where that one ended.
                if (b.read(global::durations::vowel_join) != 0) {
                    b.copyvar(global::durations::acnuc_start, global::durations::prev_acnuc_end);
                    b.move_i(global::durations::vowel_join, 0);
                    step = kEndSearch;
                    break;
                }
                b.copyvar(global::durations::acnuc_start, global::durations::nuc_start);
                step = kStartSearch;
                break;
            case kStartSearch:  // Leftward from the vowel, across the gap of
                                // the transition into it: the place after a
                                // phone with a voiced transition.
                b.starttest(kEndSearch);
                b.lpta_loadp(global::durations::nuc_start);
                step = b.setscan_l(Stream::phone) != 0 ? b.backtrack() : kStartHead;
                break;
            case kStartHead:  // One scan step across the gap before the
                              // vowel; with a phone right there the scan
                              // stays and that phone is the one tried.
                b.advanc();
                step = kStartTry;
                break;
            case kStartTry:  // Not here: the scan alternative steps one
                             // more gap left and never crosses a phone, so
                             // only the phone before the vowel is tried.
                b.savescptr(kStartTry, kQ);
                if (b.testFldeq(Stream::phone, kPhoneTransition, kVoicingTransition) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::durations::acnuc_start, kQ);
                step = kEndSearch;
                break;
            case kEndSearch:  // The end: leftward from the end of the
                              // nucleus, across gaps only, its last phone
                              // with a voiced transition after it; the
                              // transition's end is the end.
                b.copyvar(global::durations::acnuc_end, global::durations::nuc_end);
                b.starttest(kRate);
                b.lpta_loadp(global::durations::nuc_end);
                step = b.setscan_l(Stream::phone) != 0 ? b.backtrack() : kEndHead;
                break;
            case kEndHead:
                b.advanc();
                step = kEndTry;
                break;
            case kEndTry:  // Position after position by gap steps, which
                           // stop at the nucleus's last phone: a voiced
                           // transition into the vowel never ends it.
                b.savescptr(kEndTry, kQ);
                if (b.testFldeq(Stream::phone, kPhoneTransition, kVoicingTransition) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                // Where the transition after that phone ends; with none,
                // the search goes on further left.
                b.lpta_loadp(kQ);
                if (b.setscan_r(Stream::phone) != 0 || b.advanc() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kJoin, global::durations::trans_end);
                step = kJoin;
                break;
            case kJoin:  // A vowel follows: this nucleus ends halfway through
                         // the transition, and the next one starts there.
                b.starttest(kNoJoin);
                b.lpta_loadp(global::durations::nuc_end);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kPhoneClass, kVowel) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(global::durations::vowel_join, 1);
                b.lpta_rpta_loadp(global::durations::acnuc_end, global::durations::trans_end);
                b.dur_expr(Stream::Ms, kGap);
                if (b.read(kGap) > 1) {
                    b.assign(kHalf, b.read(kGap) / 2);
                    b.lpta_loadp(global::durations::nuc_end);
                    b.lpta_loadv(Stream::Ms, kHalf);
                    b.lpta_storep(global::durations::acnuc_end);
                }
                step = kRate;
                break;
            case kNoJoin:  // Otherwise the whole transition belongs to it.
                b.copyvar(global::durations::acnuc_end, global::durations::trans_end);
                step = kRate;
                break;
            case kRate:  // A word-final unit left unscaled at a change of rate
                         // gets the next word's rate now.
                if (b.read(global::durations::rate_change_pending) == 1) b.call<"scale_word_final_trans">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- distribute_nucdur() ------------------------------------------------------

constexpr auto kDistributeNucdurFrame = frame(kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort, kFixed);

std::int32_t distribute_nucdur_steps(RuleBody& b) {
    constexpr Local kC = kDistributeNucdurFrame[0];  // ms before the vowel
    constexpr Local kD = kDistributeNucdurFrame[1];  // ms after the nucleus
    constexpr Local kB = kDistributeNucdurFrame[2];  // ms the stretch holds
    constexpr Local kI = kDistributeNucdurFrame[3];
    constexpr Local kJ = kDistributeNucdurFrame[4];
    constexpr Local kG = kDistributeNucdurFrame[5];  // ms the steady part leaves
    constexpr Local kE = kDistributeNucdurFrame[6];  // the steady part
    constexpr Local kH = kDistributeNucdurFrame[7];  // the shortest steady part
    constexpr Local kF = kDistributeNucdurFrame[8];  // percent of the stretch kept
    constexpr Label kSqueeze = 8;
    constexpr Label kFill = 9;
    constexpr Label kMinimums = 10;
    for (const Local slot : {kC, kD, kB, kI, kJ, kG, kE, kH, kF}) b.numeric_local(slot);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // judgement: distribute_nucdur fails at once without a
                     // nucleus (a vowelless syllable), instead of working from
                     // positions another syllable left behind.
                if (place_tests::is_null(b, global::durations::nuc_start)) return b.fail();
                b.move_i(kF, 0);
                b.copyvar(kH, global::durations::min_seg_dur);
                step = 2;
                break;
            case 2:  // The transitions inside the acoustic nucleus, before
                     // the vowel and after the nucleus.
                b.lpta_rpta_loadp(global::durations::acnuc_start, global::durations::nuc_start);
                b.dur_expr(Stream::Ms, kC);
                b.lpta_rpta_loadp(global::durations::nuc_end, global::durations::acnuc_end);
                b.dur_expr(Stream::Ms, kD);
                step = 3;
                break;
            case 3:  // The non-vowel phones of the nucleus get their own
                     // durations first.
                b.call<"which_get_non_vowels">();
                step = 4;
                break;
            case 4:  // Where the vowel ends.
                b.lpta_loadp(global::durations::nuc_start);
                if (b.setscan_r(Stream::phone) == 0 && b.advance_tok() == 0) {
                    b.savescptr(5, global::durations::trans_point);
                }
                step = 5;
                break;
            case 5:  // The time the acoustic nucleus already holds.
                b.lpta_rpta_loadp(global::durations::acnuc_start, global::durations::acnuc_end);
                b.dur_expr(Stream::Ms, kB);
                step = 6;
                break;
            case 6:  // Focus and the word's rate.
                b.call<"stretch_focus">(global::durations::nuc_dur);
                b.move_f(global::durations::nuc_dur,
                         fixed_div(fixed_mul(b.read_fixed(global::durations::nuc_dur),
                                             b.read_fixed(global::durations::word_rate)),
                                   kHundred));
                step = b.read_fixed(global::durations::nuc_dur) < fixed_from_int(b.read(kB)) ? kSqueeze : kFill;
                break;
            case kSqueeze: {  // The units there take more than the nucleus
                              // may have: shrink them in proportion to the
                              // nucleus, then by the steady part's share.
                b.move_f(kF, fixed_div(fixed_mul(b.read_fixed(global::durations::nuc_dur), kHundred),
                                       fixed_from_int(b.read(kB))));
                const std::int32_t kept = fixed_div(fixed_mul(b.read_fixed(kF), fixed_from_int(b.read(kB))), kHundred);
                b.move_f(kI, to_cell(std::int64_t{kept} + 1));
                b.lpta_rpta_loadp(global::durations::acnuc_start, global::durations::acnuc_end);
                if (b.dur_ass61(Stream::Ms, kI, 0) != 0) {
                    step = kFill;
                    break;
                }
                b.lpta_rpta_loadp(global::durations::acnuc_start, global::durations::acnuc_end);
                b.dur_expr(Stream::Ms, kJ);
                // judgement: distribute_nucdur keeps the second total at 0 or
                // more: at the fastest rates the rescaled units can hold less
                // than the steady part, and no unit may turn negative.
                b.assign(kI, b.read(kJ) > b.read(kH) ? b.read(kJ) - b.read(kH) : 0);
                b.lpta_rpta_loadp(global::durations::acnuc_start, global::durations::acnuc_end);
                if (b.dur_ass61(Stream::Ms, kI, 0) != 0) {
                    step = kFill;
                    break;
                }
                b.lpta_rpta_loadp(global::durations::nuc_start, global::durations::trans_point);
                step = b.insert_2ptv(Stream::Ms, kH, 0) == 0 ? kMinimums : kFill;
                break;
            }
            case kFill:  // The steady part takes what the transitions and
                         // any units inside the nucleus leave.
                b.lpta_loadp(global::durations::nuc_start);
                if (b.setscan_r(Stream::Ms) == 0) {
                    b.lpta_loadp(global::durations::nuc_end);
                    if (b.test_ptr() == 0) {
                        b.assign(kG, b.read(kC) + b.read(kD));
                    } else {
                        b.lpta_rpta_loadp(global::durations::nuc_start, global::durations::nuc_end);
                        b.dur_expr(Stream::Ms, kI);
                        b.assign(kG, b.read(kC) + b.read(kI) + b.read(kD));
                    }
                } else {
                    b.lpta_rpta_loadp(global::durations::nuc_start, global::durations::nuc_end);
                    b.dur_expr(Stream::Ms, kI);
                    b.assign(kG, b.read(kC) + b.read(kI) + b.read(kD));
                }
                b.move_f(kE, to_cell(std::int64_t{b.read_fixed(global::durations::nuc_dur)} -
                                     fixed_from_int(b.read(kG)) + 1));
                b.lpta_rpta_loadp(global::durations::nuc_start, global::durations::trans_point);
                if (b.insert_2ptv(Stream::Ms, kE, 0) != 0) return b.fail();
                step = kMinimums;
                break;
            case kMinimums:
                b.call<"apply_min_durs">(global::durations::acnuc_start, global::durations::acnuc_end);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- apply_min_durs(from, to) --------------------------------------------------

constexpr auto kApplyMinDursFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort);

std::int32_t apply_min_durs_steps(RuleBody& b) {
    constexpr Local kFrom = kApplyMinDursFrame[0];
    constexpr Local kTo = kApplyMinDursFrame[1];
    constexpr Local kCursor = kApplyMinDursFrame[2];  // before the unit looked at
    constexpr Local kBound = kApplyMinDursFrame[3];
    constexpr Local kUnitEnd = kApplyMinDursFrame[4];
    constexpr Local kMinimum = kApplyMinDursFrame[5];
    constexpr Label kLoopStart = 1;
    constexpr Label kUnitHead = 2;
    constexpr Label kLengthen = 3;
    constexpr Label kResume = 4;
    constexpr Label kNextUnit = 5;
    constexpr Label kExit = 6;
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.pointer_local(kCursor);
    b.pointer_local(kBound);
    b.pointer_local(kUnitEnd);
    b.numeric_local(kMinimum);
    b.no_fence();
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // A walk over the Ms units of the stretch.
                b.startloop(kExit);
                b.lpta_loadpn(kFrom);
                b.lpta_mover(Stream::Ms);
                b.lpta_storep(kCursor);
                b.lpta_loadpn(kTo);
                b.lpta_mover(Stream::Ms);
                b.lpta_storep(kBound);
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kUnitHead;
                break;
            case kUnitHead:  // Is the unit shorter than the shortest segment?
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::Ms) != 0) {
                    step = kNextUnit;
                    break;
                }
                b.npush_v(global::durations::min_seg_dur);
                if (b.npush_fld(Stream::Ms, kMsName) != 0 || b.if_testlt() != 0 || b.advance_tok() != 0) {
                    step = kNextUnit;
                    break;
                }
                b.savescptr(kNextUnit, kUnitEnd);
                step = kLengthen;
                break;
            case kLengthen:  // At a phone boundary a transition may be as
                             // short as 1 ms; inside a phone a unit takes at
                             // least the shortest segment.
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::phone) == 0 && b.advanc() == 0) {
                    b.copyvar(kMinimum, global::durations::min_trans_dur);
                } else {
                    b.copyvar(kMinimum, global::durations::min_seg_dur);
                }
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::Ms) != 0) {
                    step = kNextUnit;
                    break;
                }
                b.npush_v(kMinimum);
                if (b.npush_fld(Stream::Ms, kMsName) != 0 || b.if_testlt() != 0) {
                    step = kNextUnit;
                    break;
                }
                // The extra unit goes beside the short one, at the end of
                // its stretch: an insertion over the stretch itself would
                // take the short unit's place.
                b.rpta_loadp(kUnitEnd);
                b.insert_lv(Stream::Ms, kMinimum, 0);
                // Go on after the short unit, past the one just added.
                b.copyvar(kCursor, kUnitEnd);
                step = kResume;
                break;
            case kResume:
                b.lpta_loadpn(kCursor);
                b.lpta_mover(Stream::Ms);
                b.lpta_storep(kCursor);
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kUnitHead;
                break;
            case kNextUnit:
                step = b.forto_adv_upto_r(kExit, kLoopStart, kUnitHead, Stream::Ms, kCursor, kBound) == 2
                           ? b.backtrack()
                           : kExit;
                break;
            case kExit:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("find_acoustic_nuc", kFindAcousticNucFrame), &find_acoustic_nuc_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("distribute_nucdur", kDistributeNucdurFrame), &distribute_nucdur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_min_durs", kApplyMinDursFrame), &apply_min_durs_steps>)

}  // namespace lorvana
