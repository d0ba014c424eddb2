// Number words agreeing with their context once a phrase is built (rule
// module f61_18, adjust_numbers): the number rules mark the words whose
// gender or ordinal form is still open in `word.reproc`; each run of
// consecutive words with one mark goes to the language hook that settles
// it. The marks stay; the hooks decide what to change.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;
using text_input::before_next_unit;

constexpr std::uint8_t kReproc = field_of(Stream::word, "reproc");
constexpr std::uint8_t kUnmarked = value_of(Stream::word, "reproc", "no");
constexpr std::uint8_t kGender = value_of(Stream::word, "reproc", "gendr");
constexpr std::uint8_t kOrdinal = value_of(Stream::word, "reproc", "numbr");
constexpr std::uint8_t kRoman = value_of(Stream::word, "reproc", "roman");

// adjust_numbers: the phrase's start and end; the walk's position and
// bound, the end of the run and where the walk goes on; the run's first word.
constexpr auto kAdjustNumbersFrame =
    frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, token_of(Stream::word));

std::int32_t adjust_numbers_steps(RuleBody& b) {
    constexpr Local kPhraseStart = kAdjustNumbersFrame[0];  // parameter 1
    constexpr Local kPhraseEnd = kAdjustNumbersFrame[1];    // parameter 2
    constexpr Local kAt = kAdjustNumbersFrame[2];           // the walk's position
    constexpr Local kStop = kAdjustNumbersFrame[3];         // where the walk stops
    constexpr Local kRunEnd = kAdjustNumbersFrame[4];       // the sync after the run
    constexpr Local kNext = kAdjustNumbersFrame[5];         // where the walk goes on after it
    constexpr Local kFirst = kAdjustNumbersFrame[6];        // the run's first word
    constexpr Label kLoopStart = 1;
    constexpr Label kLoopTest = 2;
    constexpr Label kRunStart = 3;
    constexpr Label kRunGoesOn = 4;
    constexpr Label kRunEnds = 5;
    constexpr Label kNextWord = 6;
    constexpr Label kDone = 7;
    b.bind(kPhraseStart, 1);
    b.bind(kPhraseEnd, 2);
    b.pointer_local(kAt);
    b.pointer_local(kStop);
    b.pointer_local(kRunEnd);
    b.pointer_local(kNext);
    b.token_local(kFirst);
    // In place of the text procedures' empty fence, the walk's own: its
    // scans stop at every phrase boundary, so a run never reaches into
    // the next phrase.
    b.fence(1, constant::text_input::number_run_fence);
    // The mark of the run's first word is `value`.
    auto run_marked = [&](std::uint8_t value) {
        b.npush_v(field(kFirst, kReproc));
        return b.ncompare_s(value) == 0 && b.testeq() == 0;
    };
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // A walk over the phrase's words.
                b.startloop(kDone);
                before_next_unit(b, Stream::word, kPhraseStart, kAt);
                before_next_unit(b, Stream::word, kPhraseEnd, kStop);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the end of the phrase.
                step = b.forall_to_test(kAt, kStop) != 0 ? b.backtrack() : kRunStart;
                break;
            case kRunStart:  // A marked word starts a run; an unmarked one
                             // only moves the walk on (step 6).
                b.bspush_ca(kNextWord);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::word) != 0 || b.testFldeq(Stream::word, kReproc, kUnmarked) == 0 ||
                    b.advance_tok() != 0 || b.savetok(kFirst) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kRunGoesOn;
                break;
            case kRunGoesOn:  // The next word joins the run while it carries
                              // the same mark. Only the newest place is kept
                              // to come back to (a run once begun always ends
                              // at its last place, and the walk never steps
                              // over its first word alone), so a long run of
                              // number words needs no more room on the
                              // backtracking stack.
                b.bsclear();
                b.bspush_ca_scan(kRunEnds);
                if (b.npush_fld(Stream::word, kReproc) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_v(field(kFirst, kReproc));
                step = b.if_testeq() == 0 && b.advance_tok() == 0 ? kRunGoesOn : b.backtrack();
                break;
            case kRunEnds:  // The run goes to the hook of its mark; the walk
                            // goes on after it, unless it ends the phrase.
                b.savescptr(kRunEnds, kRunEnd);
                if (run_marked(kGender)) {
                    b.call<"assign_gender_to_number">(kAt, kRunEnd);
                } else if (run_marked(kOrdinal)) {
                    b.call<"adjust_num_in_ordinal">(kRunEnd);
                } else if (run_marked(kRoman)) {
                    b.call<"assign_gend_to_roman_num">(kAt, kRunEnd);
                }
                if (same_place(b, kRunEnd, kPhraseEnd)) return b.succeed();
                before_next_unit(b, Stream::word, kRunEnd, kNext);
                if (b.forall_cont_from(kDone, kLoopStart, 0, kAt, kNext) == 2) {
                    b.backtrack();  // takes the loop's pending label: the walk goes on here
                }
                step = kLoopTest;
                break;
            case kNextWord:  // Over one word, while another lies before the end.
                step = b.forto_adv_upto_r(kDone, kLoopStart, kRunStart, Stream::word, kAt, kStop) == 2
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

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_numbers", kAdjustNumbersFrame), &adjust_numbers_steps>)

}  // namespace lorvana
