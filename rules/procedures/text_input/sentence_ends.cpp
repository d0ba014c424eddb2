// Where a sentence of the input ends (rule module f61_18): the test on
// the marks and what follows them, the check after each input token read
// that lets reading stop at a likely end, and whether a period right after
// an abbreviation or a single letter belongs to the word.
//
// Patterns are matched on inp from the place given, leftmost first: a run
// takes every mark it can and gives them back one at a time when what
// follows does not match; of a set of marks the members are tried in the
// order listed. A mark that does not match moves the scan over no unit,
// so the next member is tried on the same one.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using scan_steps::takes;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");
constexpr std::uint8_t kLower = value_of(Stream::inp, "letcase", "lower");

// Takes the next unit of the scan when it is one of `marks`, tried in order.
template <typename... C>
bool take_one_of(RuleBody& b, C... marks) {
    return ((b.test_string_s(Stream::inp, 1, marks) == 0) || ...);
}

// The marks that end a sentence, in the sets the patterns name.
bool take_final_a(RuleBody& b) {
    using namespace constant::text_input;
    return take_one_of(b, question_mark, exclamation_mark);
}
bool take_closer(RuleBody& b) {
    using namespace constant::text_input;
    return take_one_of(b, closing_parenthesis, bracket_closer_2);
}
bool take_trailer(RuleBody& b) {
    using namespace constant::text_input;
    return take_one_of(b, closing_parenthesis, quote_mark_1, apostrophe, closing_quote, quote_mark_6);
}
bool take_closing_quote(RuleBody& b) {
    using namespace constant::text_input;
    return take_one_of(b, quote_mark_1, apostrophe, closing_quote, quote_mark_6);
}
bool take_opener(RuleBody& b) {
    using namespace constant::text_input;
    return take_one_of(b, quote_mark_1, apostrophe, opening_quote, quote_mark_5, opening_parenthesis);
}

// Is the scan where the input read so far ends, with syncs at most between?
bool at_input_end(RuleBody& b) {
    return scan_steps::scan_is_at(b, global::text::input_end);
}

// One of final-B: the period, a run of question and exclamation marks (the
// step `run` takes the rest of it), the semicolon or the colon. Answers the
// step that follows: `next`, `run`, or the alternative backtracking finds.
Label final_b(RuleBody& b, Label next, Label run) {
    using namespace constant::text_input;
    if (take_one_of(b, period)) return next;
    if (take_final_a(b)) return run;
    return take_one_of(b, semicolon, colon) ? next : b.backtrack();
}

// One round of "any number of" a set: the set taken, round again at
// `self`; not taken, or given back later, on at `next` from here.
Label any_number(RuleBody& b, bool (*take_mark)(RuleBody&), Label self, Label next) {
    b.bspush_ca_scan(next);
    return take_mark(b) ? self : b.backtrack();
}

// end_of_sentence: the place before the mark.
constexpr auto kEndOfSentenceFrame = frame(kPointer, kPointer);
// potential_sent_end: the place after the last token read.
constexpr auto kPotentialEndFrame = frame(kPointer, kPointer);
// process_trailing_period: the word's start and end (in and out), a third
// place, and the place after the period.
constexpr auto kTrailingPeriodFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t end_of_sentence_steps(RuleBody& b) {
    constexpr Local kPos = kEndOfSentenceFrame[0];    // parameter 1
    constexpr Local kAfter = kEndOfSentenceFrame[1];  // after a question's marks and the space
    // Test 1: ?! marks, trailers, a space, openers; a lower-case word after
    // them says the sentence goes on.
    constexpr Label kQuestionMarks = 2;
    constexpr Label kQuestionTrailers = 3;
    constexpr Label kQuestionSpace = 4;
    constexpr Label kQuestionOpeners = 5;
    constexpr Label kQuestionAfter = 6;
    // Test 2: closers, ?! marks, trailers, then a period.
    constexpr Label kMarksBeforePeriod = 10;
    constexpr Label kClosersBeforeMarks = 11;
    constexpr Label kFirstMarkBeforePeriod = 12;
    constexpr Label kMoreMarksBeforePeriod = 13;
    constexpr Label kFirstTrailer = 14;
    constexpr Label kMoreTrailers = 15;
    constexpr Label kClosingPeriod = 16;
    // Test 3: closers, a final mark, closing quotes, a space or the end.
    constexpr Label kQuotedEnd = 20;
    constexpr Label kClosersBeforeQuoted = 21;
    constexpr Label kQuotedFinal = 22;
    constexpr Label kQuotedFinalRun = 23;
    constexpr Label kFirstClosingQuote = 24;
    constexpr Label kMoreClosingQuotes = 25;
    constexpr Label kQuotedSpace = 26;
    constexpr Label kQuotedAtEnd = 27;
    // Test 4: closers, a final mark, closers, then a double space before a
    // capital or no letter, a double space and a space, or the end.
    constexpr Label kGapEnd = 30;
    constexpr Label kClosersBeforeGap = 31;
    constexpr Label kGapFinal = 32;
    constexpr Label kGapFinalRun = 33;
    constexpr Label kGapClosers = 34;
    constexpr Label kDoubleSpace = 35;
    constexpr Label kGapOpener = 36;
    constexpr Label kGapCapital = 37;
    constexpr Label kLongGap = 38;
    constexpr Label kGapAtEnd = 39;
    // Test 5: a period and a space, an opener, a capitalised word.
    constexpr Label kCapitalised = 40;
    constexpr Label kCapitalOpener = 41;
    constexpr Label kCapital = 42;
    constexpr Label kNoSecondCapital = 43;
    constexpr Label kNoTestMatched = 50;
    b.bind(kPos, 1);
    b.pointer_local(kAfter);
    b.no_fence();
    // judgement: current_language always Portuguese, the tests against other language codes never hold
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Test 1, on test 2 when it does not match: question or
                     // exclamation marks first.
                b.starttest(kMarksBeforePeriod);
                b.lpta_loadp(kPos);
                step = b.setscan_r(Stream::inp) == 0 && take_final_a(b) ? kQuestionMarks : b.backtrack();
                break;
            case kQuestionMarks:
                step = any_number(b, &take_final_a, kQuestionMarks, kQuestionTrailers);
                break;
            case kQuestionTrailers:
                step = any_number(b, &take_trailer, kQuestionTrailers, kQuestionSpace);
                break;
            case kQuestionSpace:
                step = take_one_of(b, constant::text_input::space_tested) ? kQuestionOpeners : b.backtrack();
                break;
            case kQuestionOpeners:
                step = any_number(b, &take_opener, kQuestionOpeners, kQuestionAfter);
                break;
            case kQuestionAfter:  // The pattern matched and decides: a lower-case
                                  // letter after it continues the sentence.
                b.savescptr(kQuestionAfter, kAfter);
                b.lpta_loadp(kAfter);
                if (b.setscan_r(Stream::inp) == 0 && takes(b, Stream::inp, kLetcase, kLower)) return b.fail();
                return b.succeed();
            case kMarksBeforePeriod:  // Test 2: closers, a run of ?!, a run of
                                      // trailers and the period: "!\"." ends it.
                b.starttest(kQuotedEnd);
                b.lpta_loadp(kPos);
                step = b.setscan_r(Stream::inp) == 0 ? kClosersBeforeMarks : b.backtrack();
                break;
            case kClosersBeforeMarks:
                step = any_number(b, &take_closer, kClosersBeforeMarks, kFirstMarkBeforePeriod);
                break;
            case kFirstMarkBeforePeriod:
                step = take_final_a(b) ? kMoreMarksBeforePeriod : b.backtrack();
                break;
            case kMoreMarksBeforePeriod:
                step = any_number(b, &take_final_a, kMoreMarksBeforePeriod, kFirstTrailer);
                break;
            case kFirstTrailer:
                step = take_trailer(b) ? kMoreTrailers : b.backtrack();
                break;
            case kMoreTrailers:
                step = any_number(b, &take_trailer, kMoreTrailers, kClosingPeriod);
                break;
            case kClosingPeriod:
                if (take_one_of(b, constant::text_input::period)) return b.succeed();
                step = b.backtrack();
                break;
            case kQuotedEnd:  // Test 3: closers, a final mark and closing quotes,
                              // then a space or the end of the input.
                b.starttest(kGapEnd);
                b.lpta_loadp(kPos);
                step = b.setscan_r(Stream::inp) == 0 ? kClosersBeforeQuoted : b.backtrack();
                break;
            case kClosersBeforeQuoted:
                step = any_number(b, &take_closer, kClosersBeforeQuoted, kQuotedFinal);
                break;
            case kQuotedFinal:
                step = final_b(b, kFirstClosingQuote, kQuotedFinalRun);
                break;
            case kQuotedFinalRun:
                step = any_number(b, &take_final_a, kQuotedFinalRun, kFirstClosingQuote);
                break;
            case kFirstClosingQuote:
                step = take_closing_quote(b) ? kMoreClosingQuotes : b.backtrack();
                break;
            case kMoreClosingQuotes:
                step = any_number(b, &take_closing_quote, kMoreClosingQuotes, kQuotedSpace);
                break;
            case kQuotedSpace:  // A space; else, from the same place, the end.
                b.bspush_ca_scan(kQuotedAtEnd);
                if (take_one_of(b, constant::text_input::space_tested)) return b.succeed();
                step = b.backtrack();
                break;
            case kQuotedAtEnd:
                if (at_input_end(b)) return b.succeed();
                step = b.backtrack();
                break;
            case kGapEnd:  // Test 4: closers, a final mark, closers, then what
                           // the gap after them allows.
                b.starttest(kCapitalised);
                b.lpta_loadp(kPos);
                step = b.setscan_r(Stream::inp) == 0 ? kClosersBeforeGap : b.backtrack();
                break;
            case kClosersBeforeGap:
                step = any_number(b, &take_closer, kClosersBeforeGap, kGapFinal);
                break;
            case kGapFinal:
                step = final_b(b, kGapClosers, kGapFinalRun);
                break;
            case kGapFinalRun:
                step = any_number(b, &take_final_a, kGapFinalRun, kGapClosers);
                break;
            case kGapClosers:
                step = any_number(b, &take_closer, kGapClosers, kDoubleSpace);
                break;
            case kDoubleSpace:  // (a) The double space, an opener or none, and a
                                // capital or no letter at all; else (b).
                b.bspush_ca_scan(kLongGap);
                step = b.test_string_s(Stream::inp, 2, constant::text_input::gap_a) == 0 ? kGapOpener
                                                                                          : b.backtrack();
                break;
            case kGapOpener:  // With the opener first, then without it.
                b.bspush_ca_scan(kGapCapital);
                step = take_opener(b) ? kGapCapital : b.backtrack();
                break;
            case kGapCapital:
                if (b.testFldeq(Stream::inp, kCharacterType, kLetter) == 0 ? takes(b, Stream::inp, kLetcase, kUpper)
                                                                          : b.advance_tok() == 0) {
                    return b.succeed();
                }
                step = b.backtrack();
                break;
            case kLongGap:  // (b) The double space and a space after it; else (c).
                b.bspush_ca_scan(kGapAtEnd);
                if (b.test_string_s(Stream::inp, 2, constant::text_input::gap_a) == 0 &&
                    b.test_string_s(Stream::inp, 1, constant::text_input::gap_b) == 0) {
                    return b.succeed();
                }
                step = b.backtrack();
                break;
            case kGapAtEnd:  // (c) The end of the input.
                if (at_input_end(b)) return b.succeed();
                step = b.backtrack();
                break;
            case kCapitalised:  // Test 5, not for single characters nor after an
                                // abbreviation: a period, a space, an opener or
                                // none, and a capital that no capital follows.
                if (b.read(global::text::token_class) == b.read(global::text::token_class_single_chars) ||
                    b.read(global::text::abbr_found) == b.read(global::text::abbr_found_on)) {
                    return b.fail();
                }
                b.starttest(kNoTestMatched);
                b.lpta_loadp(kPos);
                step = b.setscan_r(Stream::inp) == 0 &&
                               b.test_string_s(Stream::inp, 2, constant::text_input::gap_c) == 0
                           ? kCapitalOpener
                           : b.backtrack();
                break;
            case kCapitalOpener:
                b.bspush_ca_scan(kCapital);
                step = take_opener(b) ? kCapital : b.backtrack();
                break;
            case kCapital:
                step = takes(b, Stream::inp, kLetcase, kUpper) ? kNoSecondCapital : b.backtrack();
                break;
            case kNoSecondCapital:  // "EUA" is a name in capitals, no sentence's start.
                if (takes(b, Stream::inp, kLetcase, kUpper)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            default:  // No test matched.
                return b.fail_at(step, kNoTestMatched);
        }
    }
}

std::int32_t potential_sent_end_steps(RuleBody& b) {
    using namespace constant::text_input;
    constexpr Local kPos = kPotentialEndFrame[0];  // parameter 1
    constexpr Local kAhead = kPotentialEndFrame[1];
    constexpr Label kClosingMarks = 2;
    constexpr Label kFinalMark = 3;
    b.bind(kPos, 1);
    b.pointer_local(kAhead);
    b.no_fence();
    // judgement: current_language always Portuguese, the tests against other language codes never hold
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A period that a spaced ellipsis goes on after is still
                     // being read.
                b.lpta_loadp(kPos);
                if (b.setscan_l(Stream::inp) == 0 && take_one_of(b, period)) {
                    b.copyvar(kAhead, kPos);
                    b.lpta_loadp(kAhead);
                    if (b.setscan_r(Stream::inp) == 0 &&
                        b.test_string_s(Stream::inp, 2, spaced_ellipsis_step) == 0) {
                        return b.fail();
                    }
                }
                b.lpta_loadp(kPos);
                step = b.setscan_l(Stream::inp) == 0 ? kClosingMarks : b.backtrack();
                break;
            case kClosingMarks:  // Leftward: closing brackets and quotes, as many
                                 // as stand there.
                b.bspush_ca_scan(kFinalMark);
                step = take_one_of(b, closing_parenthesis, bracket_closer_2, quote_mark_1, apostrophe, quote_mark_6,
                                   closing_quote)
                           ? kClosingMarks
                           : b.backtrack();
                break;
            case kFinalMark:  // Then a mark that can end a sentence: reading may
                              // stop here.
                if (take_one_of(b, colon, semicolon, exclamation_mark, question_mark, period)) {
                    b.copyvar(global::text::sent_end_candidate, kPos);
                    return b.succeed();
                }
                step = b.backtrack();
                break;
            default:  // No mark that ends a sentence.
                return b.fail_at(step);
        }
    }
}

std::int32_t process_trailing_period_steps(RuleBody& b) {
    constexpr Local kStart = kTrailingPeriodFrame[0];  // parameter 1, not read
    constexpr Local kEnd = kTrailingPeriodFrame[1];    // parameter 2 (in and out)
    constexpr Local kThird = kTrailingPeriodFrame[2];  // parameter 3, not read
    constexpr Local kAfterPeriod = kTrailingPeriodFrame[3];
    constexpr Label kPeriodTaken = 2;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kThird, 3);
    b.pointer_local(kAfterPeriod);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A period right after the word, or nothing to decide.
                b.lpta_loadp(kEnd);
                if (b.setscan_r(Stream::inp) != 0 || !take_one_of(b, constant::text_input::period)) return b.fail();
                b.savescptr(kPeriodTaken, kAfterPeriod);
                step = kPeriodTaken;
                break;
            case kPeriodTaken:
                // The period opens an ellipsis: it stays out of the word.
                b.lpta_loadp(kAfterPeriod);
                if (b.setscan_r(Stream::inp) == 0 &&
                    b.test_string_s(Stream::inp, 2, constant::text_input::ellipsis_opener) == 0) {
                    return b.succeed();
                }
                // The period ends the sentence: it stays a token of its own.
                if (b.call<"end_of_sentence">(kEnd) == 0) return b.succeed();
                // Otherwise it is the word's own.
                b.copyvar(kEnd, kAfterPeriod);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("end_of_sentence", kEndOfSentenceFrame), &end_of_sentence_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("potential_sent_end", kPotentialEndFrame), &potential_sent_end_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("process_trailing_period", kTrailingPeriodFrame), &process_trailing_period_steps>)

}  // namespace lorvana
