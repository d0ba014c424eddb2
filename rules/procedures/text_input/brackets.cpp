// Parentheses and brackets (rule module f61_18): an opening parenthesis
// may end a phrase and a closing one usually breaks as a comma, while a
// parenthesis in quotes or inside a word is spoken by its name; brackets
// are mostly silent, a closing one inside a word goes so that the word
// reads whole, and a lone one is named; whether a stretch is bracketed;
// and a one-letter ending in parentheses joins the word before it.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::takes;
using scan_steps::unit_has;
using text_input::enclosed_by;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");
constexpr std::uint8_t kSpaceName = value_of(Stream::inp, "name", " ");
constexpr std::uint8_t kApostropheName = value_of(Stream::inp, "name", "'");

constexpr Constant kOpening = constant::text_input::opening_parenthesis;
constexpr Constant kClosing = constant::text_input::closing_parenthesis;
constexpr Constant kOpener2 = constant::text_input::bracket_opener_2;
constexpr Constant kCloser2 = constant::text_input::bracket_closer_2;
constexpr Constant kOpener4 = constant::text_input::bracket_opener_4;
constexpr Constant kCloser4 = constant::text_input::bracket_closer_4;

// A label for a place kept from the scan: keep_scan_place leaves no way
// back to it.
constexpr Label kKept = 1;

// Matches quote mark 1 or the apostrophe at the scan, in that order.
bool take_straight_quote(RuleBody& b) {
    using namespace constant::text_input;
    return b.test_string_s(Stream::inp, 1, quote_mark_1) == 0 || b.test_string_s(Stream::inp, 1, apostrophe) == 0;
}

// parenthesis: the token, its end (out), and the place past a quote next
// to the parenthesis (after it for an opening one, before it for a
// closing one).
constexpr auto kParenthesisFrame = frame(kPointer, kPointer, kPointer);
// bracket: the token, its end (out), and the edges of a closer to delete.
constexpr auto kBracketFrame = frame(kPointer, kPointer, kPointer, kPointer);
// in_brackets: the two places.
constexpr auto kInBracketsFrame = frame(kPointer, kPointer);
// process_final_parenthetical: the word's start (not read), its end (in
// and out), and the places after the opening parenthesis, the ending and
// the closing parenthesis.
constexpr auto kParentheticalFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t parenthesis_steps(RuleBody& b) {
    constexpr Local kTok = kParenthesisFrame[0];     // parameter 1
    constexpr Local kTokEnd = kParenthesisFrame[1];  // parameter 2 (out)
    constexpr Local kQuoted = kParenthesisFrame[2];  // past a quote mark beside it
    constexpr Label kOpeningRun = 2;
    constexpr Label kEmptyPair = 3;
    constexpr Label kOpeningQuoted = 4;
    constexpr Label kQuoteOpensWord = 5;
    constexpr Label kOpeningBreak = 6;
    constexpr Label kClosingMark = 7;
    constexpr Label kClosingQuoted = 8;
    constexpr Label kQuoteClosesWord = 9;
    constexpr Label kInsideWord = 10;
    constexpr Label kClosers = 11;
    constexpr Label kMarkAfter = 12;
    constexpr Label kSentenceEnd = 13;
    constexpr Label kCommaBreak = 14;
    constexpr Label kNamed = 15;
    constexpr Label kDone = 16;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kQuoted);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // An opening parenthesis (step 7 when not)...
                if (!string_after(b, Stream::inp, kTok, kOpening)) {
                    step = kClosingMark;
                    break;
                }
                keep_scan_place(b, kKept, kTokEnd);
                step = kOpeningRun;
                break;
            case kOpeningRun:  // ...with every one after it.
                if (b.test_string_s(Stream::inp, 1, kOpening) == 0) {
                    keep_scan_place(b, kKept, kTokEnd);
                    break;
                }
                step = kEmptyPair;
                break;
            case kEmptyPair:  // "()" right after a word, as in a function's
                              // name, is taken silently, both together.
                if (scan_left_from(b, Stream::inp, kTok) && boundary_at_scan(b, constant::text_input::boundary_streams) &&
                    scan_right_from(b, Stream::inp, kTok) &&
                    b.test_string_s(Stream::inp, 2, constant::text_input::parenthesis_pair) == 0) {
                    keep_scan_place(b, kKept, kTokEnd);
                    step = kDone;
                    break;
                }
                step = kOpeningQuoted;
                break;
            case kOpeningQuoted:  // In quotes it is named...
                if (b.call<"in_quotes">(kTok, kTokEnd) != 0) {
                    step = kOpeningBreak;
                    break;
                }
                if (scan_right_from(b, Stream::inp, kTokEnd) && take_straight_quote(b)) {
                    keep_scan_place(b, kKept, kQuoted);
                    step = kQuoteOpensWord;
                    break;
                }
                step = kNamed;
                break;
            case kQuoteOpensWord:  // ...unless the quote after it opens a word
                                   // instead of closing the stretch.
                step = b.call<"end_of_word">(kQuoted) != 0 ? kOpeningBreak : kNamed;
                break;
            case kOpeningBreak:  // It ends the phrase before it, unless a phrase
                                 // boundary already stands there.
                b.lpta_loadp(kTok);
                if (b.lpta_tstctxtl(Stream::word) != 0 || b.setscan_l(Stream::inton_phr) != 0) {
                    b.call<"build_phrase_final_structure">(kTokEnd);
                }
                step = kDone;
                break;
            case kClosingMark:  // Otherwise a closing parenthesis, or the procedure fails.
                if (!string_after(b, Stream::inp, kTok, kClosing)) return b.fail();
                keep_scan_place(b, kKept, kTokEnd);
                step = kClosingQuoted;
                break;
            case kClosingQuoted:  // In quotes it is named...
                if (b.call<"in_quotes">(kTok, kTokEnd) != 0) {
                    step = kInsideWord;
                    break;
                }
                if (scan_left_from(b, Stream::inp, kTok) && take_straight_quote(b)) {
                    keep_scan_place(b, kKept, kQuoted);
                    step = kQuoteClosesWord;
                    break;
                }
                step = kNamed;
                break;
            case kQuoteClosesWord:  // ...unless the quote before it closes a word
                                    // instead of opening the stretch.
                step = b.call<"beg_of_word">(kQuoted) != 0 ? kInsideWord : kNamed;
                break;
            case kInsideWord:  // Inside a word it is named.
                step = b.call<"end_of_word">(kTokEnd) != 0 ? kNamed : kClosers;
                break;
            case kClosers:  // The quotes and brackets that close with it go with it.
                b.call<"skip_delimiters">(kTokEnd);
                step = kMarkAfter;
                break;
            case kMarkAfter:  // A mark after it, or the end of the input, makes
                              // the break: nothing more here.
                if ((scan_right_from(b, Stream::inp, kTokEnd) && takes(b, Stream::inp, kCharacterType, kPunct)) ||
                    (scan_right_from(b, Stream::inp, kTokEnd) && scan_is_at(b, global::text::input_end))) {
                    step = kDone;
                    break;
                }
                step = kSentenceEnd;
                break;
            case kSentenceEnd:  // So does a sentence end there.
                step = b.call<"end_of_sentence">(kTokEnd) == 0 ? kDone : kCommaBreak;
                break;
            case kCommaBreak:  // Otherwise the parenthesis breaks as a comma.
                b.copyvar(global::text::phrase_type, global::text::phr_type_comma);
                step = kDone;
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

std::int32_t bracket_steps(RuleBody& b) {
    constexpr Local kTok = kBracketFrame[0];     // parameter 1
    constexpr Local kTokEnd = kBracketFrame[1];  // parameter 2 (out)
    constexpr Local kA = kBracketFrame[2];       // before the closer to delete
    constexpr Local kB = kBracketFrame[3];       // after it
    constexpr Label kSilent = 2;
    constexpr Label kLessThan = 3;
    constexpr Label kOpenerRun = 4;
    constexpr Label kCloserSearch = 5;
    constexpr Label kNotCloser = 6;
    constexpr Label kWordAfter = 7;
    constexpr Label kGreaterThan = 8;
    constexpr Label kCloserRun = 9;
    constexpr Label kNamed = 10;
    constexpr Label kDone = 11;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kA);
    b.pointer_local(kB);
    b.no_fence();
    using namespace constant::text_input;
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // An opening square bracket is silent; the closing one after
                     // a letter between two letters goes, and the letters join.
                if (!string_after(b, Stream::inp, kTok, kOpener2)) {
                    step = kSilent;
                    break;
                }
                keep_scan_place(b, kKept, kTokEnd);
                if (scan_right_from(b, Stream::inp, kTokEnd) && takes(b, Stream::inp, kCharacterType, kLetter)) {
                    keep_scan_place(b, kKept, kA);
                    if (b.test_string_s(Stream::inp, 1, kCloser2) == 0) {
                        keep_scan_place(b, kKept, kB);
                        if (takes(b, Stream::inp, kCharacterType, kLetter)) b.call<"delete_inp_from_left">(kA, kB);
                    }
                }
                step = kDone;
                break;
            case kSilent:  // The closing square bracket and both braces are silent.
                if (scan_right_from(b, Stream::inp, kTok) &&
                    (b.test_string_s(Stream::inp, 1, kCloser2) == 0 ||
                     b.test_string_s(Stream::inp, 1, bracket_closer_3) == 0 ||
                     b.test_string_s(Stream::inp, 1, bracket_opener_3) == 0)) {
                    keep_scan_place(b, kKept, kTokEnd);
                    step = kDone;
                    break;
                }
                step = kLessThan;
                break;
            case kLessThan:  // "<" (step 8 when not): between numbers it is named.
                if (!string_after(b, Stream::inp, kTok, kOpener4)) {
                    step = kGreaterThan;
                    break;
                }
                keep_scan_place(b, kKept, kTokEnd);
                if (b.read(global::text::prev_token_class) == b.read(global::text::token_class_number) &&
                    scan_right_from(b, Stream::inp, kTokEnd) && takes(b, Stream::inp, kCharacterType, kDigit)) {
                    step = kNamed;
                    break;
                }
                if (string_after(b, Stream::inp, kTokEnd, kOpener4)) {
                    keep_scan_place(b, kKept, kTokEnd);
                    step = kOpenerRun;
                    break;
                }
                step = scan_right_from(b, Stream::inp, kTokEnd) ? kCloserSearch : kWordAfter;
                break;
            case kOpenerRun:  // A run of them is silent.
                if (b.test_string_s(Stream::inp, 1, kOpener4) == 0) {
                    keep_scan_place(b, kKept, kTokEnd);
                    break;
                }
                step = kDone;
                break;
            case kCloserSearch:  // A tag written without spaces loses its ">", and
                                 // the word in it reads whole: pass a unit that
                                 // is no space, then look for the closer.
                if (!unit_has(b, Stream::inp, kName, kSpaceName) && passes(b)) {
                    keep_scan_place(b, kKept, kA);
                    step = kNotCloser;
                    break;
                }
                step = kWordAfter;
                break;
            case kNotCloser:
                if (b.test_string_s(Stream::inp, 1, kCloser4) == 0) {
                    keep_scan_place(b, kKept, kB);
                    b.call<"delete_inp_from_left">(kA, kB);
                    step = kDone;
                    break;
                }
                scan_right_from(b, Stream::inp, kA);
                step = kCloserSearch;
                break;
            case kWordAfter:  // Before a word or a number it says nothing; anywhere
                              // else it is named.
                if ((scan_right_from(b, Stream::inp, kTokEnd) && unit_has(b, Stream::inp, kCharacterType, kLetter) &&
                     !unit_has(b, Stream::inp, kName, kApostropheName) && passes(b)) ||
                    (scan_right_from(b, Stream::inp, kTokEnd) && takes(b, Stream::inp, kCharacterType, kDigit))) {
                    step = kDone;
                    break;
                }
                step = kNamed;
                break;
            case kGreaterThan:  // ">", or the procedure fails: alone it is named...
                if (!string_after(b, Stream::inp, kTok, kCloser4)) return b.fail();
                keep_scan_place(b, kKept, kTokEnd);
                if (b.test_string_s(Stream::inp, 1, kCloser4) != 0) {
                    step = kNamed;
                    break;
                }
                keep_scan_place(b, kKept, kTokEnd);
                step = kCloserRun;
                break;
            case kCloserRun:  // ...and a run of them, taken whole, only where the
                              // input starts.
                if (b.test_string_s(Stream::inp, 1, kCloser4) == 0) {
                    keep_scan_place(b, kKept, kTokEnd);
                    break;
                }
                step = scan_left_from(b, Stream::inp, kTok) && scan_is_at(b, global::text::input_start) ? kNamed : kDone;
                break;
            case kNamed:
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

std::int32_t in_brackets_steps(RuleBody& b) {
    constexpr Local kLeft = kInBracketsFrame[0];   // parameter 1
    constexpr Local kRight = kInBracketsFrame[1];  // parameter 2
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.no_fence();
    using namespace constant::text_input;
    if (enclosed_by(b, kLeft, kRight, kOpening, kClosing) || enclosed_by(b, kLeft, kRight, kOpener2, kCloser2) ||
        enclosed_by(b, kLeft, kRight, bracket_opener_3, bracket_closer_3)) {
        return b.succeed();
    }
    return b.fail();
}

std::int32_t process_final_parenthetical_steps(RuleBody& b) {
    constexpr Local kStart = kParentheticalFrame[0];  // parameter 1, not read
    constexpr Local kEnd = kParentheticalFrame[1];    // parameter 2 (in and out)
    constexpr Local kA = kParentheticalFrame[2];      // after the opening parenthesis
    constexpr Local kB = kParentheticalFrame[3];      // after the ending
    constexpr Local kC = kParentheticalFrame[4];      // after the closing parenthesis
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kA);
    b.pointer_local(kB);
    b.pointer_local(kC);
    b.no_fence();
    // The ending in parentheses right after the word...
    if (!string_after(b, Stream::inp, kEnd, kOpening)) return b.fail();
    keep_scan_place(b, kKept, kA);
    if (b.test_string_s(Stream::inp, 1, constant::text_input::enclosed_ending) != 0) return b.fail();
    keep_scan_place(b, kKept, kB);
    if (b.test_string_s(Stream::inp, 1, kClosing) != 0) return b.fail();
    keep_scan_place(b, kKept, kC);
    // ...that ends a word: "aluno(s)" is read "alunos".
    if (b.call<"end_of_word">(kC) != 0) return b.succeed();
    b.call<"delete_inp_from_right">(kEnd, kA);
    b.call<"delete_inp_from_left">(kB, kC);
    b.copyvar(kEnd, kC);
    // An apostrophe after it goes with the word.
    if (string_after(b, Stream::inp, kEnd, constant::text_input::apostrophe)) keep_scan_place(b, kKept, kEnd);
    b.write_back(kEnd, 2);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("parenthesis", kParenthesisFrame), &parenthesis_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("bracket", kBracketFrame), &bracket_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("in_brackets", kInBracketsFrame), &in_brackets_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("process_final_parenthetical", kParentheticalFrame), &process_final_parenthetical_steps>)

}  // namespace lorvana
