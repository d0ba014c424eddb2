// Dashes and hyphens (rule module f61_18): a run of dashes is a long dash,
// a phrase boundary; a single dash is passed over inside a compound, breaks
// as a comma between spaces, or is spoken by its name (as a minus sign
// before a number); and a dash between two numbers is named in the way a
// range of numbers is read, the number after it set apart as a token of
// its own.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::different_places;
using place_tests::same_place;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::takes;
using text_input::token_separator_before;
using text_input::unit_ends_at;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");

constexpr Constant kHyphen = constant::word_classes::hyphen;
constexpr Constant kSpace = constant::text_input::space_tested;
constexpr Constant kQuote = constant::text_input::quote_mark_1;

// A label for a place kept from the scan: keep_scan_place leaves no way
// back to it.
constexpr Label kKept = 1;

// Takes one dash character at the scan, in the order they are tried;
// `em_dash` tells whether it was the em dash. A dash that does not match
// moves the scan over no unit, so the next is tried on the same one.
bool take_dash(RuleBody& b, bool& em_dash) {
    using namespace constant::text_input;
    em_dash = false;
    if (b.test_string_s(Stream::inp, 1, kHyphen) == 0) return true;
    if (b.test_string_s(Stream::inp, 1, dash_char_2) == 0) {
        em_dash = true;
        return true;
    }
    return b.test_string_s(Stream::inp, 1, dash_char_3) == 0 || b.test_string_s(Stream::inp, 1, dash_char_4) == 0;
}

// Does a space follow `at`, or does the input end there? The space is
// tried first; the scan starts from `at` again for the end, since a failed
// match moves it over the syncs before the next unit.
bool space_or_input_end(RuleBody& b, Var at) {
    if (string_after(b, Stream::inp, at, kSpace)) return true;
    return scan_right_from(b, Stream::inp, at) && scan_is_at(b, global::text::input_end);
}

// hyphen: the token, its end (out), and the place after an em dash.
constexpr auto kHyphenFrame = frame(kPointer, kPointer, kPointer);
// longdash: the dashes' start and end (in and out).
constexpr auto kLongDashFrame = frame(kPointer, kPointer);
// shortdash: the dash's start and end (in and out), and a place its tests
// keep.
constexpr auto kShortDashFrame = frame(kPointer, kPointer, kPointer);
// hyphen_between_nums: the number's start, its end (in and out: after the
// dash), and the places before the dash and after the digits that follow.
constexpr auto kBetweenNumsFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t hyphen_steps(RuleBody& b) {
    constexpr Local kTok = kHyphenFrame[0];     // parameter 1
    constexpr Local kTokEnd = kHyphenFrame[1];  // parameter 2 (out)
    constexpr Local kEmDash = kHyphenFrame[2];  // after an em dash of the run
    constexpr Label kRun = 2;
    constexpr Label kLong = 3;
    constexpr Label kSingle = 4;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kEmDash);
    b.no_fence();
    for (Label step = 1;;) {
        bool em_dash = false;
        switch (step) {
            case 1:  // A dash starts the token, or the procedure fails.
                if (!scan_right_from(b, Stream::inp, kTok) || !take_dash(b, em_dash)) return b.fail();
                if (em_dash) keep_scan_place(b, kKept, kEmDash);
                keep_scan_place(b, kKept, kTokEnd);
                step = kRun;
                break;
            case kRun:  // Every dash after it joins the run.
                if (take_dash(b, em_dash)) {
                    if (em_dash) keep_scan_place(b, kKept, kEmDash);
                    keep_scan_place(b, kKept, kTokEnd);
                    break;
                }
                step = kLong;
                break;
            case kLong:  // An em dash, or two dashes or more, make a long dash.
                if (different_places(b, kEmDash, global::text::null_ptr) ||
                    !(scan_right_from(b, Stream::inp, kTok) && passes(b) && scan_is_at(b, kTokEnd))) {
                    b.call<"longdash">(kTok, kTokEnd);
                    b.write_back(kTokEnd, 2);
                    return b.succeed();
                }
                step = kSingle;
                break;
            case kSingle:  // So does a single one with ">" after it, an arrow,
                           // which goes with it; any other is a short dash.
                if (string_after(b, Stream::inp, kTokEnd, constant::text_input::bracket_closer_4)) {
                    keep_scan_place(b, kKept, kTokEnd);
                    b.call<"longdash">(kTok, kTokEnd);
                } else {
                    b.call<"shortdash">(kTok, kTokEnd);
                }
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t longdash_steps(RuleBody& b) {
    constexpr Local kTok = kLongDashFrame[0];     // parameter 1
    constexpr Local kTokEnd = kLongDashFrame[1];  // parameter 2 (in and out)
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.no_fence();
    // Nothing after it, a mark right after it, or a phrase boundary right
    // before it: the long dash adds no break.
    if (!scan_right_from(b, Stream::inp, kTokEnd) || takes(b, Stream::inp, kCharacterType, kPunct)) {
        b.write_back(kTokEnd, 2);
        return b.succeed();
    }
    b.lpta_loadp(kTok);
    if (b.lpta_tstctxtl(Stream::word) == 0 && b.setscan_l(Stream::inton_phr) == 0) {
        b.write_back(kTokEnd, 2);
        return b.succeed();
    }
    // Otherwise it is a phrase boundary, the closing quotes and brackets
    // after it with it.
    b.copyvar(global::text::token_class, global::text::token_class_dash);
    b.call<"skip_delimiters">(kTokEnd);
    b.call<"build_phrase_final_structure">(kTokEnd);
    b.write_back(kTokEnd, 2);
    return b.succeed();
}

std::int32_t shortdash_steps(RuleBody& b) {
    constexpr Local kTok = kShortDashFrame[0];     // parameter 1
    constexpr Local kTokEnd = kShortDashFrame[1];  // parameter 2 (in and out)
    constexpr Local kP = kShortDashFrame[2];       // a place the tests keep
    constexpr Label kSpacedDigit = 2;
    constexpr Label kSpacedDigitRun = 3;
    constexpr Label kQuoted = 4;
    constexpr Label kNoWordBefore = 5;
    constexpr Label kBetweenSpaces = 6;
    constexpr Label kBeforeWord = 7;
    constexpr Label kSpacesBeforeWord = 8;
    constexpr Label kWordAfterSpaces = 9;
    constexpr Label kSilentDash = 10;
    constexpr Label kBeforeMark = 11;
    constexpr Label kSpacesBeforeMark = 12;
    constexpr Label kWordBeforeMark = 13;
    constexpr Label kBeforeQuote = 14;
    constexpr Label kNamed = 15;
    constexpr Label kDone = 16;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kP);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Right before a digit: a minus sign where no word ends right
                     // before it, named as one; after a word ("x-5") nothing.
                     // judgement: setscan_l the structure's first sync is a word boundary with no word before it, so a word must end at the dash: "-5" that opens the text keeps its minus
                if (scan_right_from(b, Stream::inp, kTokEnd) && takes(b, Stream::inp, kCharacterType, kDigit)) {
                    if (!unit_ends_at(b, kTok, Stream::word)) {
                        b.copyvar(global::text::number_kind, global::text::number_kind_dash);
                        step = kNamed;
                        break;
                    }
                    step = kDone;
                    break;
                }
                step = kSpacedDigit;
                break;
            case kSpacedDigit:  // Before spaces and a digit it is named.
                if (string_after(b, Stream::inp, kTokEnd, kSpace)) {
                    step = kSpacedDigitRun;
                    break;
                }
                step = kQuoted;
                break;
            case kSpacedDigitRun:
                if (b.test_string_s(Stream::inp, 1, kSpace) == 0) break;
                step = takes(b, Stream::inp, kCharacterType, kDigit) ? kNamed : kQuoted;
                break;
            case kQuoted:  // So it is in quotes.
                step = b.call<"in_quotes">(kTok, kTokEnd) == 0 ? kNamed : kNoWordBefore;
                break;
            case kNoWordBefore:  // No word before it since the input began: nothing.
                b.rpta_loadp(kTok);
                b.rpta_ctxtl(Stream::word);
                b.rpta_storep(kP);
                step = same_place(b, kP, global::text::input_start) ? kDone : kBetweenSpaces;
                break;
            case kBetweenSpaces:  // A lone dash between spaces (or before the end of
                                  // the input) is a pause, as a comma.
                if (scan_left_from(b, Stream::inp, kTok) && b.test_string_s(Stream::inp, 1, kSpace) == 0 &&
                    scan_right_from(b, Stream::inp, kTok) && passes(b) && scan_is_at(b, kTokEnd) &&
                    space_or_input_end(b, kTokEnd)) {
                    b.copyvar(global::text::token_class, global::text::token_class_dash);
                    b.copyvar(global::text::phrase_type, global::text::phr_type_comma);
                    step = kDone;
                    break;
                }
                step = kBeforeWord;
                break;
            case kBeforeWord:  // Before a word, maybe after spaces, or before the
                               // end of the input: nothing, as in a compound.
                if (!scan_right_from(b, Stream::inp, kTokEnd)) {
                    step = kSilentDash;
                    break;
                }
                b.copyvar(kP, kTokEnd);
                step = kSpacesBeforeWord;
                break;
            case kSpacesBeforeWord:  // Every space there, and no fewer.
                if (b.test_string_s(Stream::inp, 1, kSpace) == 0) {
                    keep_scan_place(b, kKept, kP);
                    break;
                }
                step = kWordAfterSpaces;
                break;
            case kWordAfterSpaces:
                if ((scan_right_from(b, Stream::inp, kP) && takes(b, Stream::inp, kCharacterType, kLetter)) ||
                    (scan_right_from(b, Stream::inp, kP) && scan_is_at(b, global::text::input_end))) {
                    step = kDone;
                    break;
                }
                step = kSilentDash;
                break;
            case kSilentDash:  // Nor before three periods.
                step = string_after(b, Stream::inp, kTokEnd, constant::text_input::silent_dash_string, 3) ? kDone
                                                                                                          : kBeforeMark;
                break;
            case kBeforeMark:  // Nor between a word and a mark that ends it: a
                               // mark, then a space or the end of the input...
                if (scan_right_from(b, Stream::inp, kTokEnd) && takes(b, Stream::inp, kCharacterType, kPunct)) {
                    keep_scan_place(b, kKept, kP);
                    if (space_or_input_end(b, kP) && scan_left_from(b, Stream::inp, kTokEnd) && passes(b)) {
                        step = kSpacesBeforeMark;
                        break;
                    }
                }
                step = kBeforeQuote;
                break;
            case kSpacesBeforeMark:  // ...and, before the dash, maybe spaces...
                if (b.test_string_s(Stream::inp, 1, kSpace) == 0) break;
                keep_scan_place(b, kKept, kP);
                step = kWordBeforeMark;
                break;
            case kWordBeforeMark:  // ...and a letter or a digit.
                if ((scan_left_from(b, Stream::inp, kP) && takes(b, Stream::inp, kCharacterType, kLetter)) ||
                    (scan_left_from(b, Stream::inp, kP) && takes(b, Stream::inp, kCharacterType, kDigit))) {
                    step = kDone;
                    break;
                }
                step = kBeforeQuote;
                break;
            case kBeforeQuote:  // Nor before a quote mark, maybe after a space.
                if ((scan_right_from(b, Stream::inp, kTokEnd) && b.test_string_s(Stream::inp, 1, kSpace) == 0 &&
                     b.test_string_s(Stream::inp, 1, kQuote) == 0) ||
                    string_after(b, Stream::inp, kTokEnd, kQuote)) {
                    step = kDone;
                    break;
                }
                step = kNamed;
                break;
            case kNamed:  // Spoken by its name.
                b.call<"single_chars">(kTok, kTokEnd);
                step = kDone;
                break;
            case kDone:
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t hyphen_between_nums_steps(RuleBody& b) {
    constexpr Local kTok = kBetweenNumsFrame[0];     // parameter 1: the number's start
    constexpr Local kTokEnd = kBetweenNumsFrame[1];  // parameter 2 (in and out)
    constexpr Local kP = kBetweenNumsFrame[2];       // before the dash
    constexpr Local kQ = kBetweenNumsFrame[3];       // after the digits after it
    constexpr Label kDigits = 2;
    constexpr Label kMoreDigits = 3;
    constexpr Label kYears = 4;
    constexpr Label kNamed = 5;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kP);
    b.pointer_local(kQ);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The hyphen right after the number...
                if (!string_after(b, Stream::inp, kTokEnd, kHyphen)) return b.fail();
                b.copyvar(kP, kTokEnd);
                keep_scan_place(b, kKept, kTokEnd);
                step = kDigits;
                break;
            case kDigits:  // ...and digits after it, all of them.
                if (!takes(b, Stream::inp, kCharacterType, kDigit)) return b.fail();
                keep_scan_place(b, kKept, kQ);
                step = kMoreDigits;
                break;
            case kMoreDigits:
                if (takes(b, Stream::inp, kCharacterType, kDigit)) {
                    keep_scan_place(b, kKept, kQ);
                    break;
                }
                step = kYears;
                break;
            case kYears:  // Four digits on both sides, the second number ending a
                          // word: a range of years. Otherwise the language's rules
                          // look at the words around the numbers.
                if (b.read(global::text::number_digit_count) == 4 && scan_right_from(b, Stream::inp, kTokEnd) &&
                    takes(b, Stream::inp, kCharacterType, kDigit) && takes(b, Stream::inp, kCharacterType, kDigit) &&
                    takes(b, Stream::inp, kCharacterType, kDigit) && takes(b, Stream::inp, kCharacterType, kDigit) &&
                    scan_is_at(b, kQ) && b.call<"end_of_word">(kQ) == 0) {
                    b.copyvar(global::text::hyphen_between_nums_flag, global::text::hyphen_between_nums_on);
                } else {
                    b.call<"lang_hyphen_between_nums">(kTok, kP, kTokEnd, kQ);
                }
                step = kNamed;
                break;
            case kNamed:  // The dash is named as the reading chosen asks; the
                          // number after it is a token of its own.
                b.call<"single_chars">(kP, kTokEnd);
                b.assign(global::text::hyphen_between_nums_flag, 0);
                token_separator_before(b, kTokEnd);
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("hyphen", kHyphenFrame), &hyphen_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("longdash", kLongDashFrame), &longdash_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("shortdash", kShortDashFrame), &shortdash_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("hyphen_between_nums", kBetweenNumsFrame), &hyphen_between_nums_steps>)

}  // namespace lorvana
