// Abbreviations and acronyms (rule module f61_18, the letter readings that
// letter_sequence tries before lower-casing): a run of letters with inner
// periods expanded from the user's abbreviation dictionary or the built-in
// one, a run of capitals spelled when the acronym test says it is no word,
// and the two small tests on what follows an abbreviation.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;
using scan_steps::takes;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");

constexpr Constant kPeriod = constant::text_input::period;
constexpr Constant kEllipsisOpener = constant::text_input::ellipsis_opener;
constexpr Constant kSpace = constant::text_input::space_tested;

// abbreviation: the token's start, its end (in and out), the third place
// handed on to process_trailing_period (in and out), and the end of the
// key with its final period.
constexpr auto kAbbreviationFrame = frame(kPointer, kPointer, kPointer, kPointer);
// acronym: the start, and the end (in and out).
constexpr auto kAcronymFrame = frame(kPointer, kPointer);
// ambig_abbr, abbr_before_num: the place after the word.
constexpr auto kPlaceFrame = frame(kPointer);

std::int32_t abbreviation_steps(RuleBody& b) {
    constexpr Local kTok = kAbbreviationFrame[0];      // parameter 1
    constexpr Local kTokend = kAbbreviationFrame[1];   // parameter 2 (in and out)
    constexpr Local kThird = kAbbreviationFrame[2];    // parameter 3 (in and out)
    constexpr Local kAbbrEnd = kAbbreviationFrame[3];  // after the final period, if any
    constexpr Label kLetters = 5;
    constexpr Label kPeriodGroup = 6;
    constexpr Label kRunEnd = 7;
    constexpr Label kWordEnds = 8;
    constexpr Label kUserKey = 9;
    constexpr Label kUserKeyWithPeriod = 10;
    constexpr Label kBuiltIn = 11;
    constexpr Label kExpanded = 12;
    b.bind(kTok, 1);
    b.bind(kTokend, 2);
    b.bind(kThird, 3);
    b.pointer_local(kAbbrEnd);
    b.no_fence();
    // judgement: current_language always Portuguese, the tests against other language codes never hold
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The abbreviation dictionaries are switched off.
                if (b.read(global::text::abbr_dict_on) == b.read(global::text::false_value)) return b.fail();
                step = 2;
                break;
            case 2:  // A path being read again is no abbreviation.
                if (b.read(global::text::reproc_kind) == b.read(global::text::reproc_kind_path)) return b.fail();
                step = 3;
                break;
            case 3:  // The token's length, for a caller that must find its end again.
                b.call<"count_chars">(kTok, kTokend, global::text::token_char_count);
                step = 4;
                break;
            case 4:  // The key starts with a letter.
                b.lpta_loadp(kTok);
                if (b.setscan_r(Stream::inp) != 0 || !takes(b, Stream::inp, kCharacterType, kLetter)) return b.fail();
                step = kLetters;
                break;
            case kLetters:  // As many letters as follow.
                step = takes(b, Stream::inp, kCharacterType, kLetter) ? kLetters : kPeriodGroup;
                break;
            case kPeriodGroup:  // A period with a letter after it carries the key
                                // on; without that letter, back before the period.
                b.bspush_ca_scan(kRunEnd);
                step = b.test_string_s(Stream::inp, 1, kPeriod) == 0 &&
                               b.testFldeq(Stream::inp, kCharacterType, kLetter) == 0
                           ? kLetters
                           : b.backtrack();
                break;
            case kRunEnd:  // The letters end here; a final period joins the
                           // key's longer form.
                b.savescptr(kRunEnd, kTokend);
                if (b.test_string_s(Stream::inp, 1, kPeriod) == 0) {
                    b.savescptr(kWordEnds, kAbbrEnd);
                } else {
                    b.copyvar(kAbbrEnd, kTokend);
                }
                step = kWordEnds;
                break;
            case kWordEnds:  // The key must end a word.
                if (b.call<"end_of_word">(kAbbrEnd) != 0) return b.fail();
                step = kUserKey;
                break;
            case kUserKey:  // The user's dictionary, the key without its period first.
                step = b.call<"user_abbr_dict">(kTok, kTokend) == 0 ? kExpanded : kUserKeyWithPeriod;
                break;
            case kUserKeyWithPeriod:  // Then the key with its final period.
                if (same_place(b, kTokend, kAbbrEnd)) {
                    step = kBuiltIn;
                    break;
                }
                if (b.call<"user_abbr_dict">(kTok, kAbbrEnd) == 0) {
                    // judgement: abbreviation the token ends after the expansion: the sync before the period went with the units replaced
                    b.copyvar(kTokend, kAbbrEnd);
                    step = kExpanded;
                    break;
                }
                // A rejected expansion put back over the whole key renews the
                // sync before the period: it is found again one unit left of
                // the end.
                if (b.read(global::text::user_dict_error_flag) == 1) {
                    b.lpta_loadp(kAbbrEnd);
                    if (b.setscan_l(Stream::inp) == 0 && b.advance_tok() == 0) b.savescptr(kBuiltIn, kTokend);
                }
                step = kBuiltIn;
                break;
            case kBuiltIn:  // Last, the built-in abbreviations.
                            // judgement: por_abbr is reached through the abbr hook
                if (b.call<"abbr">(kTok, kTokend, kAbbrEnd) != 0) return b.fail();
                step = kExpanded;
                break;
            case kExpanded:  // A period that belongs to the word goes with it.
                b.call<"process_trailing_period">(kTok, kTokend, kThird);
                b.copyvar(global::text::letter_seq_kind, global::text::letter_seq_kind_2);
                b.write_back(kTokend, 2);
                b.write_back(kThird, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t acronym_steps(RuleBody& b) {
    constexpr Local kStart = kAcronymFrame[0];  // parameter 1
    constexpr Local kEnd = kAcronymFrame[1];    // parameter 2 (in and out)
    constexpr Label kMoreCapitals = 2;
    constexpr Label kAtStart = 3;
    constexpr Label kSpelled = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Two capitals at least, leftward from the end.
                b.lpta_loadp(kEnd);
                if (b.setscan_l(Stream::inp) != 0 || !takes(b, Stream::inp, kLetcase, kUpper) ||
                    !takes(b, Stream::inp, kLetcase, kUpper)) {
                    return b.fail();
                }
                step = kMoreCapitals;
                break;
            case kMoreCapitals:  // Then as many as stand there, each given back in turn.
                b.bspush_ca_scan(kAtStart);
                step = takes(b, Stream::inp, kLetcase, kUpper) ? kMoreCapitals : b.backtrack();
                break;
            case kAtStart:  // The capitals reach the start exactly.
                b.lpta_loadp(kStart);
                step = b.test_ptr() == 0 ? kSpelled : b.backtrack();
                break;
            case kSpelled:  // Spelled when the language's test says they make no word.
                            // judgement: por_acrotest is reached through the acrotest hook
                if (b.call<"acrotest">(kStart, kEnd) != 0) return b.fail();
                b.copyvar(global::text::letter_seq_kind, global::text::letter_seq_kind_4);
                b.call<"spell_out_sequence">(kStart, kEnd);
                b.call<"set_letter_name_wordcats">();
                b.write_back(kEnd, 2);
                return b.succeed();
            default:  // No run of two capitals or more spans the token.
                return b.fail_at(step);
        }
    }
}

std::int32_t ambig_abbr_steps(RuleBody& b) {
    constexpr Local kEnd = kPlaceFrame[0];  // parameter 1
    b.bind(kEnd, 1);
    b.no_fence();
    // Nothing, or no period, follows.
    b.lpta_loadp(kEnd);
    if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, kPeriod) != 0) return b.succeed();
    // The period opens an ellipsis.
    if (b.test_string_s(Stream::inp, 2, kEllipsisOpener) == 0) return b.succeed();
    // The period ends the sentence.
    if (b.call<"end_of_sentence">(kEnd) == 0) return b.succeed();
    // Otherwise the period belongs to the word.
    // judgement: process_trailing_period is not called: this test answers what it would take
    return b.fail();
}

std::int32_t abbr_before_num_steps(RuleBody& b) {
    constexpr Local kAt = kPlaceFrame[0];  // parameter 1
    constexpr Label kMoreSpaces = 2;
    constexpr Label kDigitFollows = 3;
    b.bind(kAt, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The period, then a space at least.
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, kPeriod) != 0 ||
                    b.test_string_s(Stream::inp, 1, kSpace) != 0) {
                    return b.fail();
                }
                step = kMoreSpaces;
                break;
            case kMoreSpaces:  // All the spaces there are, none given back.
                b.bspush_ca_scan(kDigitFollows);
                step = b.test_string_s(Stream::inp, 1, kSpace) == 0 ? kMoreSpaces : b.backtrack();
                break;
            case kDigitFollows:  // And a digit after them.
                return takes(b, Stream::inp, kCharacterType, kDigit) ? b.succeed() : b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("abbreviation", kAbbreviationFrame), &abbreviation_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("acronym", kAcronymFrame), &acronym_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("ambig_abbr", kPlaceFrame), &ambig_abbr_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("abbr_before_num", kPlaceFrame), &abbr_before_num_steps>)

}  // namespace lorvana
