// Marks read by name and the characters no other token procedure takes
// (rule module f61_18): a punctuation mark inside quotes or brackets, or
// inside a word, is spoken instead of making a phrase break; a token is
// spelled up to a final mark before a space; and the last token procedure
// drops the bullet, reads a currency sign with the amount after it as
// money, and has any other character named.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using scan_steps::scan_right_from;
using scan_steps::takes;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kLower = value_of(Stream::inp, "letcase", "lower");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");

constexpr Constant kSpace = constant::text_input::space_tested;

// A place stored from the scan that no later step takes back: the body
// never backtracks into it.
constexpr Label kKept = -1;

// Is the stretch from `from` to `to` exactly the one character `mark`?
bool only_mark_between(RuleBody& b, Var from, Var to, Constant mark) {
    if (!scan_right_from(b, Stream::inp, from) || b.test_string_s(Stream::inp, 1, mark) != 0) return false;
    b.lpta_loadp(to);
    return b.test_ptr() == 0;
}

// Is the stretch from `from` to `to` exactly one unit?
bool one_unit_between(RuleBody& b, Var from, Var to) {
    if (!scan_right_from(b, Stream::inp, from) || b.advance_tok() != 0) return false;
    b.lpta_loadp(to);
    return b.test_ptr() == 0;
}

// A period that starts letters read by name: one in lower case, or two
// capitals in a row.
bool period_before_spelled_letters(RuleBody& b, Var at) {
    using constant::text_input::period;
    if (scan_right_from(b, Stream::inp, at) && b.test_string_s(Stream::inp, 1, period) == 0 &&
        takes(b, Stream::inp, kLetcase, kLower)) {
        return true;
    }
    return scan_right_from(b, Stream::inp, at) && b.test_string_s(Stream::inp, 1, period) == 0 &&
           takes(b, Stream::inp, kLetcase, kUpper) && takes(b, Stream::inp, kLetcase, kUpper);
}

// Does a spelled run end at `at`: maybe one punctuation mark, then a space
// or the end of the input? The mark is tried present first. The end of the
// input is asked before the space, since a failed match moves the scan
// over the syncs before the next unit.
bool run_ends_at(RuleBody& b, Var at) {
    if (scan_right_from(b, Stream::inp, at) && takes(b, Stream::inp, kCharacterType, kPunct)) {
        b.lpta_loadp(global::text::input_end);
        if (b.test_ptr() == 0 || b.test_string_s(Stream::inp, 1, kSpace) == 0) return true;
    }
    if (!scan_right_from(b, Stream::inp, at)) return false;
    b.lpta_loadp(global::text::input_end);
    return b.test_ptr() == 0 || b.test_string_s(Stream::inp, 1, kSpace) == 0;
}

// read_punct_by_name: the mark's place and its end (in and out).
constexpr auto kReadPunctFrame = frame(kPointer, kPointer);
// single_chars_to_punct: the start, the end (in and out), and the place
// the search stands at.
constexpr auto kToPunctFrame = frame(kPointer, kPointer, kPointer);
// misc_chars: the token, its end (out), and the amount handed to the
// money reading.
constexpr auto kMiscCharsFrame = frame(kPointer, kPointer, kShort);

std::int32_t read_punct_by_name_steps(RuleBody& b) {
    constexpr Local kTok = kReadPunctFrame[0];     // parameter 1: before the mark
    constexpr Local kTokEnd = kReadPunctFrame[1];  // parameter 2 (in and out): after it
    constexpr Label kFurther = 2;
    constexpr Label kWordEnd = 3;
    constexpr Label kBefore = 4;
    constexpr Label kDigits = 5;
    constexpr Label kRunStart = 6;
    constexpr Label kLetterBefore = 7;
    constexpr Label kInWord = 8;
    constexpr Label kNotInWord = 9;
    constexpr Label kSpell = 10;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The punctuation that follows the mark joins it, all of it:
                     // the token's end moves only when a mark was passed.
                if (!scan_right_from(b, Stream::inp, kTokEnd) || !takes(b, Stream::inp, kCharacterType, kPunct)) {
                    step = kWordEnd;
                    break;
                }
                step = kFurther;
                break;
            case kFurther:  // Each further mark in turn; the end moves after the last.
                if (takes(b, Stream::inp, kCharacterType, kPunct)) break;
                b.savescptr(kKept, kTokEnd);
                step = kWordEnd;
                break;
            case kWordEnd:  // The marks end a word: they are named only as a
                            // lone mark in quotes, or inside brackets.
                if (b.call<"end_of_word">(kTokEnd) != 0) {
                    step = kBefore;
                    break;
                }
                if (one_unit_between(b, kTok, kTokEnd) && b.call<"in_quotes">(kTok, kTokEnd) == 0) {
                    step = kSpell;
                    break;
                }
                if (b.call<"in_brackets">(kTok, kTokEnd) == 0) {
                    step = kSpell;
                    break;
                }
                return b.fail();
            case kBefore:  // Something other than a word end follows. Is the mark
                           // inside a word: after a run of digits that starts at
                           // a word boundary, or after a letter (step 9 when
                           // neither)?
                b.starttest(kNotInWord);
                b.lpta_loadp(kTok);
                if (b.setscan_l(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kLetterBefore);
                step = takes(b, Stream::inp, kCharacterType, kDigit) ? kDigits : b.backtrack();
                break;
            case kDigits:  // As many digits as stand there, the longest run first;
                           // each round leaves the run so far to fall back on.
                b.bspush_ca_scan(kRunStart);
                step = takes(b, Stream::inp, kCharacterType, kDigit) ? kDigits : b.backtrack();
                break;
            case kRunStart:  // The run starts where a word does: a number.
                step = b.test_synch(kRunStart, 1, constant::text_input::boundary_streams) == 0 ? kInWord
                                                                                               : b.backtrack();
                break;
            case kLetterBefore:  // Or a letter right before the mark.
                step = b.testFldeq(Stream::inp, kCharacterType, kLetter) == 0 ? kInWord : b.backtrack();
                break;
            case kInWord:  // Inside a word a lone comma or semicolon stays
                           // punctuation; anything else is named.
                if (only_mark_between(b, kTok, kTokEnd, constant::text_input::comma) ||
                    only_mark_between(b, kTok, kTokEnd, constant::text_input::semicolon)) {
                    return b.fail();
                }
                step = kSpell;
                break;
            case kNotInWord:  // Not inside a word: a period is named before a
                              // lower-case letter or two capitals.
                if (!period_before_spelled_letters(b, kTok)) return b.fail();
                step = kSpell;
                break;
            case kSpell:  // The marks are spoken by their names.
                b.call<"single_chars">(kTok, kTokEnd);
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t single_chars_to_punct_steps(RuleBody& b) {
    constexpr Local kStart = kToPunctFrame[0];  // parameter 1
    constexpr Local kEnd = kToPunctFrame[1];    // parameter 2 (in and out)
    constexpr Local kAt = kToPunctFrame[2];     // the candidate end
    constexpr Label kGroup = 2;
    constexpr Label kSync = 3;
    constexpr Label kNextUnit = 4;
    constexpr Label kSpell = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kAt);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The first place from the start on where the run ends; with
                     // none found the end stays as it came.
                if (!scan_right_from(b, Stream::inp, kStart)) {
                    step = kSpell;
                    break;
                }
                b.bspush_ca(kSpell);
                step = kGroup;
                break;
            case kGroup:  // The syncs before the next character: when none of them
                          // qualifies, pass the character (step 4); at the end of
                          // the stream nothing qualified (step 5).
                b.bspush_ca_scan(kNextUnit);
                step = kSync;
                break;
            case kSync:  // Each sync of the group in turn.
                b.savescptr(kSync, kAt);
                if (run_ends_at(b, kAt)) {
                    b.bsclear();
                    b.copyvar(kEnd, kAt);
                    step = kSpell;
                    break;
                }
                step = b.backtrack();
                break;
            case kNextUnit:
                step = b.advance_tok() != 0 ? b.backtrack() : kGroup;
                break;
            case kSpell:  // Spelled character by character, as under spell mode 2;
                          // normal reading is in force afterwards, whatever was
                          // before.
                b.copyvar(global::text::spell_mode, global::text::spell_mode_2);
                b.call<"single_chars">(kStart, kEnd);
                b.copyvar(global::text::spell_mode, global::text::spell_mode_0);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// The amount after a currency sign, read as money in `currency`; without
// one the sign is named. `tokend` is the sync after the sign.
std::int32_t money_or_name(RuleBody& b, Local tok, Local tokend, Local amount, Var currency) {
    b.assign(amount, 0);
    if (b.call<"convert_monetary_exp">(tokend, tokend, currency, amount) != 0) b.call<"single_chars">(tok, tokend);
    b.write_back(tokend, 2);
    return b.succeed();
}

std::int32_t misc_chars_steps(RuleBody& b) {
    constexpr Local kTok = kMiscCharsFrame[0];     // parameter 1
    constexpr Local kTokEnd = kMiscCharsFrame[1];  // parameter 2 (out)
    constexpr Local kAmount = kMiscCharsFrame[2];  // handed to the money reading
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.numeric_local(kAmount);
    b.no_fence();
    using namespace constant::text_input;
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The bullet is layout: it is dropped unspoken.
                if (scan_right_from(b, Stream::inp, kTok) && b.test_string_s(Stream::inp, 1, silent_char) == 0) {
                    b.savescptr(kKept, kTokEnd);
                    b.write_back(kTokEnd, 2);
                    return b.succeed();
                }
                step = 2;
                break;
            case 2:  // The dollar: money in the default currency.
                if (scan_right_from(b, Stream::inp, kTok) && b.test_string_s(Stream::inp, 1, dollar_sign) == 0) {
                    b.savescptr(kKept, kTokEnd);
                    return money_or_name(b, kTok, kTokEnd, kAmount, global::text::default_currency);
                }
                step = 3;
                break;
            case 3:  // The euro.
                if (scan_right_from(b, Stream::inp, kTok) && b.test_string_s(Stream::inp, 1, euro_sign) == 0) {
                    b.savescptr(kKept, kTokEnd);
                    return money_or_name(b, kTok, kTokEnd, kAmount, global::text::currency_code_7);
                }
                step = 4;
                break;
            case 4:  // The pound (libra).
                if (scan_right_from(b, Stream::inp, kTok) && b.test_string_s(Stream::inp, 1, pound_sign) == 0) {
                    b.savescptr(kKept, kTokEnd);
                    return money_or_name(b, kTok, kTokEnd, kAmount, global::text::currency_code_4);
                }
                step = 5;
                break;
            case 5:  // Any other character is named. With none to pass, the
                     // end stays as it came.
                if (scan_right_from(b, Stream::inp, kTok) && b.advance_tok() == 0) b.savescptr(kKept, kTokEnd);
                b.call<"single_chars">(kTok, kTokEnd);
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("read_punct_by_name", kReadPunctFrame), &read_punct_by_name_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("single_chars_to_punct", kToPunctFrame), &single_chars_to_punct_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("misc_chars", kMiscCharsFrame), &misc_chars_steps>)

}  // namespace lorvana
