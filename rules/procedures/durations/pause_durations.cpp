// Rule module f61_04, the pause durations. Pauses are phones `#` of their
// own between words: an ordinary pause lasts what its `duration` says; a
// voice-change pause (manner VC) lasts 50 ms alone, pads a shorter pause
// just before it to 25 ms, and is removed when another pause follows it or
// the pause before it already lasted 25 ms. The acoustic rules also ask
// here where the transition out of a pause ends.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kDuration = field_of(Stream::phone, "duration");
constexpr std::uint8_t kVoiceChange = value_of(Stream::phone, "manner_of_artic", "VC");
constexpr std::uint8_t kAspirationPause = value_of(Stream::phone, "manner_of_artic", "AP");

// insert_pause_durs: the length to insert and the length inserted last
// (ms); the walk's place and bound; the pause's edges; where a following
// pause begins and ends; the pause phone and the following one; where the
// walk resumes after a deletion.
constexpr auto kPauseDursFrame = frame(kShort, kShort, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer,
                                       token_of(Stream::phone), token_of(Stream::phone), kPointer);
// delete_voice_change_pause: the pause's edges.
constexpr auto kDeletePauseFrame = frame(kPointer, kPointer);
// set_end_of_pause_trans: where the pause ends, and the answer.
constexpr auto kPauseTransFrame = frame(kPointer, kPointer);

// Does the token cell hold a phone of this manner? A read of the copy only.
bool manner_is(RuleBody& b, Local phone, std::uint8_t manner) {
    b.npush_v(field(phone, kManner));
    b.ncompare_s(manner);
    return b.testeq() == 0;
}

std::int32_t insert_pause_durs_steps(RuleBody& b) {
    constexpr Local kA = kPauseDursFrame[0];           // the length to insert
    constexpr Local kB = kPauseDursFrame[1];           // the length inserted last in this walk
    constexpr Local kAt = kPauseDursFrame[2];          // before the phone the walk stands at
    constexpr Local kBound = kPauseDursFrame[3];       // before the next word's first phone
    constexpr Local kPauseStart = kPauseDursFrame[4];
    constexpr Local kPauseEnd = kPauseDursFrame[5];
    constexpr Local kNextStart = kPauseDursFrame[6];   // before a following pause
    constexpr Local kNextEnd = kPauseDursFrame[7];     // after it
    constexpr Local kPause = kPauseDursFrame[8];
    constexpr Local kNext = kPauseDursFrame[9];
    constexpr Local kResume = kPauseDursFrame[10];
    constexpr Label kLoopStart = 2;
    constexpr Label kLoopTest = 3;
    constexpr Label kLoopHead = 4;
    constexpr Label kTimed = 5;
    constexpr Label kUntimed = 6;
    constexpr Label kFollowSearch = 7;
    constexpr Label kFollowTry = 8;
    constexpr Label kFollowAtEnd = 9;
    constexpr Label kFollowFound = 10;
    constexpr Label kNoFollowing = 11;
    constexpr Label kInsert = 12;
    constexpr Label kDelete = 13;
    constexpr Label kNextUnit = 14;
    constexpr Label kDone = 15;
    b.numeric_local(kA);
    b.numeric_local(kB);
    b.pointer_local(kAt);
    b.pointer_local(kBound);
    b.pointer_local(kPauseStart);
    b.pointer_local(kPauseEnd);
    b.pointer_local(kNextStart);
    b.pointer_local(kNextEnd);
    b.token_local(kPause);
    b.token_local(kNext);
    b.pointer_local(kResume);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Only the last syllable of a word that a pause follows.
                if (b.test_var_eq(global::durations::syll_pause_flag, 0) == 0) return b.fail();
                step = kLoopStart;
                break;
            case kLoopStart:  // A walk over the phones from the word's end up to
                              // the first phone of the next word.
                b.move_i(kA, 0);
                b.move_i(kB, 0);
                b.startloop(kDone);
                b.lpta_loadp(global::durations::syll_word_end);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kAt);
                b.lpta_loadp(global::durations::syll_word_end);
                b.lpta_mover(Stream::word);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kBound);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the next word.
                step = b.forall_to_test(kAt, kBound) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // A pause phone here? If not, on to the next phone.
                b.starttest(kNextUnit);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::phone) != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::durations::pause_phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savetok(kPause);
                b.savescptr(kNextUnit, kPauseEnd);
                b.copyvar(kPauseStart, kAt);
                step = kTimed;
                break;
            case kTimed:  // A pause that a unit already times is left as it is.
                b.move_i(kA, 0);
                b.starttest(kUntimed);
                b.lpta_loadp(kPauseStart);
                if (b.setscan_r(Stream::Ms) != 0 || b.advanc() == 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kNextUnit;
                break;
            case kUntimed:  // An ordinary pause lasts what its phone says.
                if (manner_is(b, kPause, kVoiceChange)) {
                    step = kFollowSearch;
                    break;
                }
                b.copyvar(kA, field(kPause, kDuration));
                step = kInsert;
                break;
            case kFollowSearch:  // A voice-change pause: does another pause follow
                                 // it? Tried further into the gap first, at
                                 // its own end last.
                b.starttest(kNoFollowing);
                b.lpta_loadp(kPauseEnd);
                if (b.setscan_r(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kFollowAtEnd);
                step = b.advanc() == 0 ? kFollowTry : b.backtrack();
                break;
            case kFollowTry:  // One place of the gap after another.
                b.savescptr(kFollowTry, kNextStart);
                step = b.test_string_s(Stream::phone, 1, constant::durations::pause_phone) != 0 ? b.backtrack()
                                                                                                : kFollowFound;
                break;
            case kFollowAtEnd:  // The pause's own end.
                b.copyvar(kNextStart, kPauseEnd);
                step = b.test_string_s(Stream::phone, 1, constant::durations::pause_phone) != 0 ? b.backtrack()
                                                                                                : kFollowFound;
                break;
            case kFollowFound:  // The following pause stands for this one: the
                                // voice-change pause goes, and a following
                                // pause that is neither AP nor 25 ms long is
                                // made 25 ms long. (The match stepped over
                                // the following pause, so it can be stepped
                                // over.)
                b.savetok(kNext);
                b.savescptr(kFollowFound, kNextEnd);
                if (!manner_is(b, kNext, kAspirationPause)) {
                    b.npush_v(global::pause_dur_25);
                    b.npush_v(field(kNext, kDuration));
                    if (b.if_testge() != 0) {
                        b.lpta_rpta_loadp(kNextStart, kNextEnd);
                        b.mark_v(Stream::phone, kDuration, global::pause_dur_25, 0);
                    }
                }
                step = kDelete;
                break;
            case kNoFollowing:  // No pause follows: 50 ms alone, or padding a
                                // shorter pause just timed up to 25 ms; after
                                // a pause of 25 ms or more it goes.
                if (b.read(kB) == 0) {
                    b.copyvar(kA, global::pause_dur_50);
                } else if (b.read(kB) < b.read(global::pause_dur_25)) {
                    b.assign(kA, b.read(global::pause_dur_25) - b.read(kB));
                } else {
                    step = kDelete;
                    break;
                }
                step = kInsert;
                break;
            case kInsert:  // One unit over the pause phone; a pause it cannot
                           // be put over stays without time.
                b.call<"insert_dur">(kA, kPauseStart, kPauseEnd, global::durations::seg_kind);
                b.copyvar(kB, kA);
                step = kNextUnit;
                break;
            case kDelete:  // The voice-change pause goes; the walk goes on right
                           // of where it ended, with the last length kept.
                b.call<"delete_voice_change_pause">(kPauseStart, kPauseEnd);
                b.lpta_loadp(kPauseEnd);
                b.lpta_ctxtr(Stream::phone);
                b.lpta_storep(kResume);
                if (b.forall_cont_from(kDone, kLoopStart, 0, kAt, kResume) == 2) {
                    b.backtrack();  // takes the loop's pending label: the walk goes on here
                }
                step = kLoopTest;
                break;
            case kNextUnit:  // Over one phone, while another follows before the
                             // next word.
                step = b.forto_adv_upto_r(kDone, kLoopStart, kLoopHead, Stream::phone, kAt, kBound) == 2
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

std::int32_t delete_voice_change_pause_steps(RuleBody& b) {
    constexpr Local kFrom = kDeletePauseFrame[0];
    constexpr Local kTo = kDeletePauseFrame[1];
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.no_fence();
    // The pause phone and the boundary where it began.
    b.call<"delete_phone_from_left">(kFrom, kTo);
    // The boundary where it ended goes too, unless a phone begins right
    // there and needs it.
    b.lpta_loadp(kTo);
    bool keep = false;
    if (b.setscan_r(Stream::phone) == 0 && b.advanc() != 0) keep = b.advance_tok() == 0;
    if (!keep) {
        b.lpta_loadp(kTo);
        b.delete_1pt(Stream::phone);
    }
    return b.succeed();
}

std::int32_t set_end_of_pause_trans_steps(RuleBody& b) {
    constexpr Local kFrom = kPauseTransFrame[0];
    constexpr Local kEnd = kPauseTransFrame[1];
    constexpr Label kNotAtLimit = 2;
    constexpr Label kAnswer = 3;
    b.bind(kFrom, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // At the sentence's end the transition ends where the pause does.
                b.starttest(kNotAtLimit);
                if (!place_tests::same_place(b, kFrom, global::durations::sent_limit)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kEnd, kFrom);
                step = kAnswer;
                break;
            case kNotAtLimit:  // Elsewhere one step further on in the gap, when
                               // there is one; else the answer stays.
                b.starttest(kAnswer);
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::phone) != 0 || b.advanc() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kAnswer, kEnd);
                step = kAnswer;
                break;
            case kAnswer:
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("insert_pause_durs", kPauseDursFrame), &insert_pause_durs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("delete_voice_change_pause", kDeletePauseFrame), &delete_voice_change_pause_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_end_of_pause_trans", kPauseTransFrame), &set_end_of_pause_trans_steps>)

}  // namespace lorvana
