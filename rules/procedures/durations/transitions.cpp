// Rule module f61_04, the transitions: the movement from one phone to the
// next is timed as an `Ms` unit of its own, from the end of the phone
// (`trans_point`) to `trans_end`. A stop also gets a burst unit at the end of
// its closure, and the transitions at a word's end are rescaled when the
// next word is spoken at another rate. A sentence opens with a pause, so
// that its first sound rises out of silence.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::different_places;
using place_tests::same_place;

constexpr std::uint8_t kPhoneDuration = field_of(Stream::phone, "duration");
constexpr std::uint8_t kPausePhone = value_of(Stream::phone, "name", "#");

// insert_transitions: where the walk starts and ends, its last phone
// place, and the length the hook gives; the pause that opens a sentence,
// its edges and its length.
constexpr auto kInsertTransitionsFrame =
    frame(kPointer, kPointer, kPointer, kShort, token_of(Stream::phone), kPointer, kPointer, kShort);

std::int32_t insert_transitions_steps(RuleBody& b) {
    constexpr Local kFrom = kInsertTransitionsFrame[0];
    constexpr Local kTo = kInsertTransitionsFrame[1];
    constexpr Local kLoopEnd = kInsertTransitionsFrame[2];
    constexpr Local kTransDur = kInsertTransitionsFrame[3];
    constexpr Local kPause = kInsertTransitionsFrame[4];
    constexpr Local kPauseStart = kInsertTransitionsFrame[5];
    constexpr Local kPauseEnd = kInsertTransitionsFrame[6];
    constexpr Local kPauseLength = kInsertTransitionsFrame[7];
    constexpr Label kPastSyllable = 2;
    constexpr Label kWalkStart = 3;
    constexpr Label kLoopTest = 4;
    constexpr Label kPhone = 5;
    constexpr Label kPhoneEnd = 6;
    constexpr Label kTransEnd = 7;
    constexpr Label kOpenTransition = 8;
    constexpr Label kTime = 9;
    constexpr Label kNextPhone = 10;
    constexpr Label kDone = 11;
    constexpr Label kFirstSyllable = 12;
    b.pointer_local(kFrom);
    b.pointer_local(kTo);
    b.pointer_local(kLoopEnd);
    b.numeric_local(kTransDur);
    b.token_local(kPause);
    b.pointer_local(kPauseStart);
    b.pointer_local(kPauseEnd);
    b.numeric_local(kPauseLength);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The syllable; one that is not the sentence's last also
                     // covers the gap after it.
                b.move_i(kTransDur, 0);
                b.copyvar(kFrom, global::durations::syll_start);
                b.copyvar(kTo, global::durations::syll_end);
                b.starttest(kFirstSyllable);
                if (same_place(b, global::durations::syll_end, global::durations::sent_end)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(global::durations::syll_end);
                step = b.setscan_r(Stream::syllable) != 0 || b.advanc() != 0 ? b.backtrack() : kPastSyllable;
                break;
            case kPastSyllable:
                b.savescptr(kPastSyllable, kTo);
                step = kFirstSyllable;
                break;
            case kFirstSyllable:  // The sentence's first syllable also covers what precedes it.
                if (!same_place(b, global::durations::syll_start, global::durations::sent_start)) {
                    step = kWalkStart;
                    break;
                }
                b.copyvar(kFrom, global::durations::structure_start);
                // judgement: insert_transitions no rule gives a sentence the pause that opens
                // it, so its first sound would start at full voicing on the first sample, a
                // click. A sentence that no pause opens gets one here, before the walk gives
                // it its transition: a pause phone and an Ms unit of the shorter pause length,
                // 25 ms (silence enough for the first sound to rise from, and no more delay
                // before it), up to the first phone, from a place of its own (as a pause
                // after a word has one), where handle_pause finds it. That place is opened
                // right before the first phone, after anything that precedes it (a word
                // with no phone, as a lone apostrophe is), so every stream meets the
                // pause's two edges in their order.
                b.starttest(kWalkStart);
                b.lpta_loadp(global::durations::structure_start);
                if (b.setscan_r(Stream::phone) != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::durations::pause_phone) == 0) {
                    step = b.backtrack();  // no phone, or a pause opens it already
                    break;
                }
                b.lpta_loadp(global::durations::structure_start);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kPauseEnd);
                if (same_place(b, kPauseEnd, global::durations::structure_start)) {
                    step = b.backtrack();  // no room before the first phone
                    break;
                }
                b.rpta_loadp(kPauseEnd);
                b.insert_l(Stream::phone, 1, constant::durations::no_transition_phone, 0);
                b.lpta_storep(kPauseStart);
                b.settvar_s(kPause, kPausePhone);
                b.copyvar(field(kPause, kPhoneDuration), global::pause_dur_25);
                b.lpta_rpta_loadp(kPauseStart, kPauseEnd);
                b.insert_2ptv(Stream::phone, kPause, 0);
                b.copyvar(kPauseLength, global::pause_dur_25);
                b.call<"insert_dur">(kPauseLength, kPauseStart, kPauseEnd, global::durations::seg_kind);
                step = kWalkStart;
                break;
            case kWalkStart:
                b.startloop(kDone);
                b.lpta_loadp(kFrom);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(global::durations::trans_phone_start);
                b.lpta_loadp(kTo);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kLoopEnd);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(global::durations::trans_phone_start, kLoopEnd) != 0 ? b.backtrack() : kPhone;
                break;
            case kPhone:  // Over the phone; one that cannot be passed has no transition.
                b.bspush_ca(kNextPhone);
                b.lpta_loadp(global::durations::trans_phone_start);
                step = b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0 ? b.backtrack() : kPhoneEnd;
                break;
            case kPhoneEnd:  // The transition starts where the phone ends ...
                b.savescptr(kPhoneEnd, global::durations::trans_point);
                b.bspush_ca(kOpenTransition);
                b.lpta_loadp(global::durations::trans_point);
                step = b.setscan_r(Stream::phone) != 0 || b.advanc() != 0 ? b.backtrack() : kTransEnd;
                break;
            case kTransEnd:  // ... and ends at the next sync mark of the gap,
                b.savescptr(kTransEnd, global::durations::trans_end);
                step = kTime;
                break;
            case kOpenTransition: {  // ... or, when the gap has no other, at one made for it.
                // judgement: insert_transitions the structure's last position has no room right
                // of it (insert_r would abort the rules): its phone gets no transition.
                b.lpta_loadp(global::durations::trans_point);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = kNextPhone;
                    break;
                }
                // judgement: insert_transitions the string is empty: insert_r only opens the
                // transition's end, no phone is appended (one would follow almost every phone).
                b.lpta_loadp(global::durations::trans_point);
                b.insert_r(Stream::phone, 1, constant::durations::no_transition_phone, 0);
                b.rpta_storep(global::durations::trans_end);
                if (same_place(b, global::durations::trans_point, global::durations::syll_end)) {
                    b.lpta_rpta_loadp(global::durations::trans_point, global::durations::trans_end);
                    b.proj_r(Stream::syllable);
                }
                step = kTime;
                break;
            }
            case kTime:  // Its length, from the language; the last one stands when none is given.
                b.call<"get_trans_dur">(kTransDur);
                b.call<"insert_dur">(kTransDur, global::durations::trans_point, global::durations::trans_end,
                                     global::durations::trans_kind);
                step = kNextPhone;
                break;
            case kNextPhone:
                step = b.forto_adv_upto_r(kDone, kWalkStart, kPhone, Stream::phone, global::durations::trans_phone_start,
                                          kLoopEnd) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t insert_burst_dur_steps(RuleBody& b) {
    b.no_fence();
    // A placeholder unit at the end of the closure marks where the burst starts.
    b.rpta_loadp(global::durations::trans_point);
    b.insert_l(Stream::Ms, 3, constant::durations::burst_placeholder, 0);
    b.lpta_storep(global::durations::burst_start);
    b.call<"insert_dur">(global::durations::burst_dur, global::durations::burst_start, global::durations::trans_point,
                         global::durations::burst_kind);
    // The stop keeps its burst length.
    b.lpta_rpta_loadp(global::durations::trans_phone_start, global::durations::trans_point);
    if (b.mark_v(Stream::phone, kPhoneDuration, global::durations::burst_dur, 0) != 0) return b.fail();
    return b.succeed();
}

constexpr auto kPauseTransFrame = frame(kShort);

std::int32_t get_pause_trans_dur_steps(RuleBody& b) {
    constexpr Local kDur = kPauseTransFrame[0];
    b.bind(kDur, 1);
    b.no_fence();
    // A transition into or out of a pause is always the shortest.
    b.move_i(kDur, 1);
    b.write_back(kDur, 1);
    return b.succeed();
}

// scale_transdur: the stretch, the percentage, the new and the old length.
constexpr auto kScaleTransdurFrame = frame(kPointer, kPointer, kShort, kShort, kShort);

std::int32_t scale_transdur_steps(RuleBody& b) {
    constexpr Local kFrom = kScaleTransdurFrame[0];
    constexpr Local kTo = kScaleTransdurFrame[1];
    constexpr Local kPercent = kScaleTransdurFrame[2];
    constexpr Local kNew = kScaleTransdurFrame[3];
    constexpr Local kOld = kScaleTransdurFrame[4];
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.bind(kPercent, 3);
    b.numeric_local(kNew);
    b.numeric_local(kOld);
    b.no_fence();
    b.lpta_rpta_loadp(kFrom, kTo);
    b.dur_expr(Stream::Ms, kOld);
    // percent * old / 100 in fixed point, then whole ms: a hair added and
    // cut toward zero, so 10.5 ms stays 10 (below zero not whole_of, which
    // adds the hair to the magnitude).
    const std::int32_t scaled = fixed_point::fixed_div(fixed_point::fixed_from_int(b.read(kPercent) * b.read(kOld)),
                                                       fixed_point::fixed_from_int(100));
    b.assign(kNew, fixed_point::fixed_to_int(scaled + 1));
    // A transition never vanishes.
    if (b.read(kNew) <= 0) b.assign(kNew, 1);
    b.lpta_rpta_loadp(kFrom, kTo);
    return b.dur_ass61(Stream::Ms, kNew, 0) == 0 ? b.succeed() : b.fail();
}

constexpr auto kScaleWordFinalFrame = frame(kPointer);

std::int32_t scale_word_final_trans_steps(RuleBody& b) {
    constexpr Local kAfter = kScaleWordFinalFrame[0];
    constexpr Label kAfterSaved = 2;
    constexpr Label kRescale = 3;
    b.pointer_local(kAfter);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Where the transition after the word ends.
                b.starttest(kRescale);
                b.lpta_loadp(global::durations::word_end);
                step = b.setscan_r(Stream::phone) != 0 || b.advanc() != 0 ? b.backtrack() : kAfterSaved;
                break;
            case kAfterSaved:
                b.savescptr(kAfterSaved, kAfter);
                step = kRescale;
                break;
            case kRescale:
                if (same_place(b, global::durations::word_end, global::durations::nuc_end)) {
                    // The word ends with its nucleus: the part of it left of the
                    // acoustic nucleus goes by this word's rate, the rest by the next.
                    if (different_places(b, global::durations::nuc_end, global::durations::acnuc_end)) {
                        b.call<"scale_transdur">(global::durations::nuc_end, global::durations::acnuc_end,
                                                 global::durations::word_rate);
                    }
                    if (different_places(b, global::durations::acnuc_end, global::durations::trans_end)) {
                        b.call<"scale_transdur">(global::durations::acnuc_end, kAfter,
                                                 global::durations::next_word_rate);
                    }
                } else {
                    b.call<"scale_transdur">(global::durations::word_end, kAfter, global::durations::next_word_rate);
                }
                b.move_i(global::durations::rate_change_pending, 0);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("insert_transitions", kInsertTransitionsFrame), &insert_transitions_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_burst_dur", kNoLocals), &insert_burst_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_pause_trans_dur", kPauseTransFrame), &get_pause_trans_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("scale_transdur", kScaleTransdurFrame), &scale_transdur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("scale_word_final_trans", kScaleWordFinalFrame), &scale_word_final_trans_steps>)

}  // namespace lorvana
