// Rule module f61_35, a date written with digits, day, month and year with
// the same separator twice (25/12/2024, 7.9.22, 1-5-1990): the day as a
// number or, the first, as "primeiro", the month by its name, the year of
// two digits as a number and of four as a large number (vinte e cinco de
// dezembro de dois mil e vinte e quatro).
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
namespace kn = constant::numbers;
using number_words::lone_or_after_zero;
using number_words::put_between;
using number_words::takes_digit;
using number_words::Word;
using place_tests::is_null;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;

// The separators, in the order they are tried.
constexpr Constant kSeparators[3] = {constant::text_input::slash, constant::word_classes::hyphen,
                                     constant::text_input::period};
constexpr Word kFirstDay{kn::first_day, 8};
constexpr Word kOfDay{kn::of_day, 4};
constexpr Word kOfMonth{kn::of_month, 3};

// The month names, January first; the lengths are the names'.
constexpr Word kMonths[12] = {
    {kn::month_01, 7}, {kn::month_02, 9}, {kn::month_03, 5}, {kn::month_04, 5}, {kn::month_05, 4}, {kn::month_06, 5},
    {kn::month_07, 5}, {kn::month_08, 6}, {kn::month_09, 8}, {kn::month_10, 7}, {kn::month_11, 8}, {kn::month_12, 8},
};

// convert_por_date: the token's start and end (in-out), the places around
// the day, the month and the year, and the two separators.
constexpr auto kDateFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer,
                                  token_of(Stream::inp), token_of(Stream::inp));
constexpr Local kStart = kDateFrame[0];        // parameter 1
constexpr Local kEnd = kDateFrame[1];          // parameter 2 (in-out)
constexpr Local kDayEnd = kDateFrame[2];
constexpr Local kMonthStart = kDateFrame[3];   // after the first separator
constexpr Local kMonthEnd = kDateFrame[4];
constexpr Local kYearStart = kDateFrame[5];    // after the second separator
constexpr Local kCenturyEnd = kDateFrame[6];   // after the first two digits of a four-digit year
constexpr Local kFirstSeparator = kDateFrame[7];
constexpr Local kSecondSeparator = kDateFrame[8];

// Do the month digits spell month m (1 to 12)?
bool month_is(RuleBody& b, int m) {
    if (m < 10) return lone_or_after_zero(b, kMonthStart, kMonthEnd, m);
    return scan_right_from(b, Stream::inp, kMonthStart) && takes_digit(b, 1) && takes_digit(b, m - 10) &&
           scan_is_at(b, kMonthEnd);
}

std::int32_t convert_por_date_steps(RuleBody& b) {
    constexpr Label kDayTwo = 2;
    constexpr Label kDayOne = 3;
    constexpr Label kDayEnded = 4;
    constexpr Label kSeparator = 5;  // 5, 6, 7: the three separators
    constexpr Label kMonth = 8;
    constexpr Label kMonthTens = 9;
    constexpr Label kMonthZero = 10;
    constexpr Label kMonthSingle = 11;
    constexpr Label kMonthEnded = 12;
    constexpr Label kYear = 13;
    constexpr Label kCentury = 14;
    constexpr Label kYearTwo = 15;
    constexpr Label kYearEnded = 16;
    constexpr Label kSay = 17;
    constexpr Label kNoDate = 18;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kDayEnd);
    b.pointer_local(kMonthStart);
    b.pointer_local(kMonthEnd);
    b.pointer_local(kYearStart);
    b.pointer_local(kCenturyEnd);
    b.token_local(kFirstSeparator);
    b.token_local(kSecondSeparator);
    b.no_fence();
    for (Label step = 1;;) {
        if (step >= kSeparator && step < kSeparator + 3) {
            // The first separator, each tried in turn; the one met is kept.
            const int k = step - kSeparator;
            if (k < 2) b.bspush_ca_scan(static_cast<Label>(step + 1));
            if (b.test_string_s(Stream::inp, 1, kSeparators[k]) != 0) {
                step = b.backtrack();
                continue;
            }
            b.savetok(kFirstSeparator);
            step = kMonth;
            continue;
        }
        switch (step) {
            case 1:  // A test that fails the procedure; the digits from the start.
                b.starttest(kNoDate);
                step = scan_right_from(b, Stream::inp, kStart) ? kDayTwo : b.backtrack();
                break;
            case kDayTwo:  // The day: two digits, or one.
                b.bspush_ca_scan(kDayOne);
                step = takes_digit(b) && takes_digit(b) ? kDayEnded : b.backtrack();
                break;
            case kDayOne:
                step = takes_digit(b) ? kDayEnded : b.backtrack();
                break;
            case kDayEnded:
                b.savescptr(kDayEnded, kDayEnd);
                step = kSeparator;
                break;
            case kMonth:  // The month: 10, 11 or 12, 0 and a digit, or one digit.
                b.savescptr(kMonth, kMonthStart);
                b.bspush_ca_scan(kMonthZero);
                step = takes_digit(b, 1) ? kMonthTens : b.backtrack();
                break;
            case kMonthTens:
                step = takes_digit(b, 0) || takes_digit(b, 1) || takes_digit(b, 2) ? kMonthEnded : b.backtrack();
                break;
            case kMonthZero:
                b.bspush_ca_scan(kMonthSingle);
                step = takes_digit(b, 0) && takes_digit(b) ? kMonthEnded : b.backtrack();
                break;
            case kMonthSingle:
                step = takes_digit(b) ? kMonthEnded : b.backtrack();
                break;
            case kMonthEnded:  // The same separator again.
                b.savescptr(kMonthEnded, kMonthEnd);
                if (b.advance_tok() != 0 || b.savetok(kSecondSeparator) != 0 ||
                    b.testeq_tvars(kFirstSeparator, kSecondSeparator) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kYear;
                break;
            case kYear:  // The year: four digits, or two.
                b.savescptr(kYear, kYearStart);
                b.bspush_ca_scan(kYearTwo);
                step = takes_digit(b) && takes_digit(b) ? kCentury : b.backtrack();
                break;
            case kCentury:
                b.savescptr(kCentury, kCenturyEnd);
                step = takes_digit(b) && takes_digit(b) ? kYearEnded : b.backtrack();
                break;
            case kYearTwo:
                step = takes_digit(b) && takes_digit(b) ? kYearEnded : b.backtrack();
                break;
            case kYearEnded:  // The date ends the word.
                b.savescptr(kYearEnded, kEnd);
                step = b.call<"end_of_word">(kEnd) == 0 ? kSay : b.backtrack();
                break;
            case kSay: {  // The day, "de", the month, "de", the year.
                b.copyvar(gm::number_kind, gm::date_kind);
                if (!(lone_or_after_zero(b, kStart, kDayEnd, 1) && put_between(b, kStart, kDayEnd, kFirstDay))) {
                    b.call<"convert_1_or_2_digits">(kStart, kDayEnd);
                }
                if (!put_between(b, kDayEnd, kMonthStart, kOfDay)) {
                    step = b.backtrack();
                    break;
                }
                // judgement: convert_por_date the month is said by its name (dezembro); a month 0 or 00 keeps its number
                bool named = false;
                for (int m = 1; m <= 12 && !named; ++m) {
                    named = month_is(b, m) && put_between(b, kMonthStart, kMonthEnd, kMonths[m - 1]);
                }
                if (!named) b.call<"convert_1_or_2_digits">(kMonthStart, kMonthEnd);
                if (!put_between(b, kMonthEnd, kYearStart, kOfMonth)) {
                    step = b.backtrack();
                    break;
                }
                if (!is_null(b, kCenturyEnd)) {
                    // judgement: convert_por_date the whole count is four digits too, so that the year says its "e" (dois mil e vinte e quatro) whatever number came before
                    b.move_i(gm::digit_count, 4);
                    b.move_i(gm::total_digit_count, 4);
                    b.call<"convert_large_numbers">(kYearStart, kEnd);
                } else {
                    b.call<"convert_por_double">(kYearStart, kEnd);
                }
                b.write_back(kEnd, 2);
                return b.succeed();
            }
            default:
                return b.fail_at(step, kNoDate);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_date", kDateFrame), &convert_por_date_steps>)

}  // namespace lorvana
