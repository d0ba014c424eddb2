// Looking at the text around a place (rule module f61_18, the neighbour
// tests): the word or token after it, the word before it, whether a hyphen
// or a number follows. They change nothing in the structure, answer by
// success or failure and hand places back through their out-parameters,
// which keep the caller's values when the test fails.
//
// Wherever a run of spaces is matched, every space is taken first and
// what follows is tried after the last one, then after one fewer, and so
// on down to one; a place taken from the scan is tried at each sync of
// its group in turn.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using text_input::unit_left_of;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
// The apostrophe counts as a letter: it is told apart by its name.
constexpr std::uint8_t kApostropheName = value_of(Stream::inp, "name", "'");
constexpr std::uint8_t kSpaceName = value_of(Stream::inp, "name", " ");

constexpr Constant kSpace = constant::text_input::space_tested;
constexpr Constant kHyphen = constant::word_classes::hyphen;

// Is the inp unit right before `at` an apostrophe?
bool apostrophe_before(RuleBody& b, Var at) {
    return scan_steps::scan_left_from(b, Stream::inp, at) &&
           scan_steps::unit_has(b, Stream::inp, kName, kApostropheName);
}

// One hyphen right after `at`, and no second one after it.
bool one_hyphen_after(RuleBody& b, Var at) {
    if (!scan_steps::scan_right_from(b, Stream::inp, at) || b.test_string_s(Stream::inp, 1, kHyphen) != 0) return false;
    return b.test_string_s(Stream::inp, 1, kHyphen) != 0;
}

// A leftward word scan from the sync right after the word unit before
// `from`: `from` taken left onto the word stream, then over the word
// syncs that follow that unit. False when any of it cannot be done.
bool scan_from_previous_word_end(RuleBody& b, Var from) {
    b.lpta_loadp(from);
    return b.lpta_tstctxtl(Stream::word) == 0 && b.lpta_tstmovel(Stream::word) == 0 &&
           b.setscan_l(Stream::word) == 0;
}

// find_next_word, find_next_token: from, then the start and end found (out).
constexpr auto kFindNextFrame = frame(kPointer, kPointer, kPointer);
// find_previous_word, find_prev_word_optional_comma: the start and end
// found (out), then from.
constexpr auto kFindPreviousFrame = frame(kPointer, kPointer, kPointer);
// followed_by_hyphen: the word's start and end.
constexpr auto kFollowedByHyphenFrame = frame(kPointer, kPointer);
// is_hyphenated_word: the place.
constexpr auto kIsHyphenatedWordFrame = frame(kPointer);
// precedes_number: from, then where the number starts (out).
constexpr auto kPrecedesNumberFrame = frame(kPointer, kPointer);

std::int32_t find_next_word_steps(RuleBody& b) {
    constexpr Local kFrom = kFindNextFrame[0];       // parameter 1
    constexpr Local kWordStart = kFindNextFrame[1];  // parameter 2 (out)
    constexpr Local kWordEnd = kFindNextFrame[2];    // parameter 3 (out)
    constexpr Label kMoreSpaces = 2;
    constexpr Label kWordBegins = 3;
    constexpr Label kLetters = 4;
    constexpr Label kRunEnd = 5;
    constexpr Label kWordEnds = 6;
    b.bind(kFrom, 1);
    b.bind(kWordStart, 2);
    b.bind(kWordEnd, 3);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // At least one space right after `from`.
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, kSpace) != 0) return b.fail();
                step = kMoreSpaces;
                break;
            case kMoreSpaces:  // The further spaces; the word is looked for
                               // after each of them, the last first.
                b.bspush_ca_scan(kWordBegins);
                step = b.test_string_s(Stream::inp, 1, kSpace) == 0 ? kMoreSpaces : b.backtrack();
                break;
            case kWordBegins:  // The word starts here, with a letter that is
                               // no apostrophe.
                b.savescptr(kWordBegins, kWordStart);
                if (b.testFldeq(Stream::inp, kCharacterType, kLetter) != 0 ||
                    b.testFldeq(Stream::inp, kName, kApostropheName) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = kLetters;
                break;
            case kLetters:  // Over the letters and apostrophes, as many as
                            // follow; each is given back in turn (step 5).
                b.bspush_ca_scan(kRunEnd);
                step = b.testFldeq(Stream::inp, kCharacterType, kLetter) == 0 && b.advance_tok() == 0
                           ? kLetters
                           : b.backtrack();
                break;
            case kRunEnd:  // The word ends after its last letter: apostrophes
                           // at the end of the run are given back.
                b.savescptr(kRunEnd, kWordEnd);
                step = apostrophe_before(b, kWordEnd) ? b.backtrack() : kWordEnds;
                break;
            case kWordEnds:  // And the word must end there.
                if (b.call<"end_of_word">(kWordEnd) != 0) return b.fail();
                b.write_back(kWordStart, 2);
                b.write_back(kWordEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t find_previous_word_steps(RuleBody& b) {
    constexpr Local kWordStart = kFindPreviousFrame[0];  // parameter 1 (out)
    constexpr Local kWordEnd = kFindPreviousFrame[1];    // parameter 2 (out)
    constexpr Local kFrom = kFindPreviousFrame[2];       // parameter 3
    constexpr Label kCommaTest = 2;
    constexpr Label kWordUnit = 3;
    constexpr Label kFound = 4;
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    b.bind(kFrom, 3);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // To the end of the word before `from`.
                if (!scan_from_previous_word_end(b, kFrom)) return b.fail();
                step = kCommaTest;
                break;
            case kCommaTest:  // A phrase boundary right at the word's end (a
                              // comma) stops the search; without one, go on
                              // with the scan where it stands.
                b.bspush_ca_scan(kWordUnit);
                if (b.test_synch(kWordUnit, 1, constant::text_input::previous_word_fence) == 0) return b.fail();
                step = b.backtrack();
                break;
            case kWordUnit:  // The word unit ends here and starts one unit to
                             // the left; with no unit there, the next sync
                             // of the place is tried as its end.
                b.savescptr(kWordUnit, kWordEnd);
                if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kFound, kWordStart);
                step = kFound;
                break;
            case kFound:
                b.write_back(kWordStart, 1);
                b.write_back(kWordEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t find_prev_word_optional_comma_steps(RuleBody& b) {
    constexpr Local kWordStart = kFindPreviousFrame[0];  // parameter 1 (out)
    constexpr Local kWordEnd = kFindPreviousFrame[1];    // parameter 2 (out)
    constexpr Local kFrom = kFindPreviousFrame[2];       // parameter 3
    constexpr Label kWordUnit = 2;
    constexpr Label kPhraseTest = 3;
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    b.bind(kFrom, 3);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // To the end of the word before `from`, a comma there
                     // or not.
                     // judgement: find_previous_word its first step is shared here, not called
                if (!scan_from_previous_word_end(b, kFrom)) return b.fail();
                step = kWordUnit;
                break;
            case kWordUnit:  // The word unit, as find_previous_word takes it.
                b.savescptr(kWordUnit, kWordEnd);
                if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kPhraseTest, kWordStart);
                step = kPhraseTest;
                break;
            case kPhraseTest:  // No intonational phrase may lie left of the
                               // word's end: a leftward scan there passes none.
                if (unit_left_of(b, kWordEnd, Stream::inton_phr)) return b.fail();
                b.write_back(kWordStart, 1);
                b.write_back(kWordEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t find_next_token_steps(RuleBody& b) {
    constexpr Local kFrom = kFindNextFrame[0];        // parameter 1
    constexpr Local kTokenStart = kFindNextFrame[1];  // parameter 2 (out)
    constexpr Local kTokenEnd = kFindNextFrame[2];    // parameter 3 (out)
    constexpr Label kMoreSpaces = 2;
    constexpr Label kTokenBegins = 3;
    constexpr Label kTokenUnits = 4;
    constexpr Label kTokenEnds = 5;
    b.bind(kFrom, 1);
    b.bind(kTokenStart, 2);
    b.bind(kTokenEnd, 3);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // At least one space right after `from`.
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, kSpace) != 0) return b.fail();
                step = kMoreSpaces;
                break;
            case kMoreSpaces:  // The further spaces, given back one at a time.
                b.bspush_ca_scan(kTokenBegins);
                step = b.test_string_s(Stream::inp, 1, kSpace) == 0 ? kMoreSpaces : b.backtrack();
                break;
            case kTokenBegins:  // The token starts here with a unit that is no space.
                b.savescptr(kTokenBegins, kTokenStart);
                if (b.testFldeq(Stream::inp, kName, kSpaceName) == 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kTokenUnits;
                break;
            case kTokenUnits:  // Then every unit up to the next space or the
                               // end of the input.
                b.bspush_ca_scan(kTokenEnds);
                step = b.testFldeq(Stream::inp, kName, kSpaceName) != 0 && b.advance_tok() == 0 ? kTokenUnits
                                                                                                  : b.backtrack();
                break;
            case kTokenEnds:
                b.savescptr(kTokenEnds, kTokenEnd);
                b.write_back(kTokenStart, 2);
                b.write_back(kTokenEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t followed_by_hyphen_steps(RuleBody& b) {
    constexpr Local kStart = kFollowedByHyphenFrame[0];  // parameter 1
    constexpr Local kEnd = kFollowedByHyphenFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // A single hyphen joins the word to the next one, and no hyphen joins
    // it to the one before.
    if (!one_hyphen_after(b, kEnd)) return b.fail();
    b.lpta_loadp(kStart);
    if (b.setscan_l(Stream::inp) == 0 && b.test_string_s(Stream::inp, 1, kHyphen) == 0) return b.fail();
    return b.succeed();
}

std::int32_t is_hyphenated_word_steps(RuleBody& b) {
    constexpr Local kAt = kIsHyphenatedWordFrame[0];  // parameter 1
    b.bind(kAt, 1);
    b.no_fence();
    return one_hyphen_after(b, kAt) ? b.succeed() : b.fail();
}

std::int32_t precedes_number_steps(RuleBody& b) {
    constexpr Local kFrom = kPrecedesNumberFrame[0];    // parameter 1
    constexpr Local kNumber = kPrecedesNumberFrame[1];  // parameter 2 (out)
    constexpr Label kLead = 2;
    constexpr Label kFirstSpace = 3;
    constexpr Label kMoreSpaces = 4;
    constexpr Label kNumberStarts = 5;
    b.bind(kFrom, 1);
    b.bind(kNumber, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::inp) != 0) return b.fail();
                step = kLead;
                break;
            case kLead:  // A colon may stand first: tried with it, then
                         // without it.
                b.bspush_ca_scan(kFirstSpace);
                step = b.test_string_s(Stream::inp, 1, constant::text_input::colon) == 0 ? kFirstSpace
                                                                                                : b.backtrack();
                break;
            case kFirstSpace:  // At least one space.
                step = b.test_string_s(Stream::inp, 1, kSpace) == 0 ? kMoreSpaces : b.backtrack();
                break;
            case kMoreSpaces:  // The further spaces, given back one at a time.
                b.bspush_ca_scan(kNumberStarts);
                step = b.test_string_s(Stream::inp, 1, kSpace) == 0 ? kMoreSpaces : b.backtrack();
                break;
            case kNumberStarts:  // The number starts here: a digit follows.
                b.savescptr(kNumberStarts, kNumber);
                if (b.testFldeq(Stream::inp, kCharacterType, kDigit) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.write_back(kNumber, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("find_next_word", kFindNextFrame), &find_next_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("find_previous_word", kFindPreviousFrame), &find_previous_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("find_prev_word_optional_comma", kFindPreviousFrame), &find_prev_word_optional_comma_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("find_next_token", kFindNextFrame), &find_next_token_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("followed_by_hyphen", kFollowedByHyphenFrame), &followed_by_hyphen_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_hyphenated_word", kIsHyphenatedWordFrame), &is_hyphenated_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("precedes_number", kPrecedesNumberFrame), &precedes_number_steps>)

}  // namespace lorvana
