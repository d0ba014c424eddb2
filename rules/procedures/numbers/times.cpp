// Rule module f61_35, a time of day written with digits: hours and minutes
// with a colon (14:30), or hours with the mark h and optional minutes and
// their mark (21h, 9h15, 10h30min). Whole hours say the hour word (dez
// horas, uma hora); other minutes follow the hours after "e" (nove e
// quinze), and 30 is "meia" (quatorze e meia). The marks after the minutes
// are deleted.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
namespace kn = constant::numbers;
using number_words::digit_at_scan;
using number_words::lone_or_after_zero;
using number_words::put_before;
using number_words::put_between;
using number_words::takes_digit;
using number_words::Word;
using place_tests::different_places;
using place_tests::is_null;
using scan_steps::scan_right_from;
using scan_steps::string_after;

constexpr Constant kSeparator = constant::text_input::colon;    // 14:30
constexpr Constant kHourMark = constant::phonology::h;          // 21h
constexpr Constant kMinuteMark = constant::phonology::m;        // 10h30m
constexpr Constant kZeroMinutes = constant::annotations::emphasis_code;  // "00"
constexpr Word kHalfHour{kn::half_hour_word, 4};
constexpr Word kAnd{kn::and_joined, 3};
constexpr Word kHourWord{kn::hour_word, 5};
constexpr Word kPlural{kn::plural_ending, 2};

// convert_por_time: the token's start and end (in-out), where the hours,
// the minutes' start and the minutes end, and whether the hour is one.
constexpr auto kTimeFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort);
constexpr Local kStart = kTimeFrame[0];         // parameter 1
constexpr Local kEnd = kTimeFrame[1];           // parameter 2 (in-out)
constexpr Local kHoursEnd = kTimeFrame[2];      // after the hour digits
constexpr Local kMinutesStart = kTimeFrame[3];  // after the colon or the hour mark
constexpr Local kMinutesEnd = kTimeFrame[4];    // after the two minute digits
constexpr Local kOneHour = kTimeFrame[5];       // 1 when the hour digits are 1 or 01

// The digit d, then any digit.
bool digit_then_any(RuleBody& b, int d) { return takes_digit(b, d) && takes_digit(b); }

std::int32_t convert_por_time_steps(RuleBody& b) {
    constexpr Label kHoursZero = 2;
    constexpr Label kHoursOne = 3;
    constexpr Label kHoursTwo = 4;
    constexpr Label kHoursSingle = 5;
    constexpr Label kHoursRead = 6;
    constexpr Label kColonMinutes = 7;
    constexpr Label kColonMinutesEnd = 8;
    constexpr Label kMarkForm = 9;
    constexpr Label kMarkMinutes = 10;
    constexpr Label kMarkMinutesEnd = 11;
    constexpr Label kMinuteRest = 12;
    constexpr Label kTimeEnd = 13;
    constexpr Label kSay = 14;
    constexpr Label kMinutes = 15;
    constexpr Label kWholeHours = 16;
    constexpr Label kNoTime = 17;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kHoursEnd);
    b.pointer_local(kMinutesStart);
    b.pointer_local(kMinutesEnd);
    b.numeric_local(kOneHour);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A test that fails the procedure; the digits from the start.
                b.starttest(kNoTime);
                step = scan_right_from(b, Stream::inp, kStart) ? kHoursZero : b.backtrack();
                break;
            case kHoursZero:  // The hours: 0, 1 or 2 and a digit, or one digit.
                b.bspush_ca_scan(kHoursOne);
                step = digit_then_any(b, 0) ? kHoursRead : b.backtrack();
                break;
            case kHoursOne:
                b.bspush_ca_scan(kHoursTwo);
                step = digit_then_any(b, 1) ? kHoursRead : b.backtrack();
                break;
            case kHoursTwo:
                b.bspush_ca_scan(kHoursSingle);
                step = digit_then_any(b, 2) ? kHoursRead : b.backtrack();
                break;
            case kHoursSingle:
                step = takes_digit(b) ? kHoursRead : b.backtrack();
                break;
            case kHoursRead:  // After them, the colon and exactly two digits ...
                b.savescptr(kHoursRead, kHoursEnd);
                b.bspush_ca_scan(kMarkForm);
                step = b.test_string_s(Stream::inp, 1, kSeparator) == 0 ? kColonMinutes : b.backtrack();
                break;
            case kColonMinutes:
                b.savescptr(kColonMinutes, kMinutesStart);
                step = takes_digit(b) && takes_digit(b) ? kColonMinutesEnd : b.backtrack();
                break;
            case kColonMinutesEnd:  // ... no third one, and perhaps the hour mark;
                b.savescptr(kColonMinutesEnd, kMinutesEnd);
                if (digit_at_scan(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kTimeEnd);
                step = b.test_string_s(Stream::inp, 1, kHourMark) == 0 ? kTimeEnd : b.backtrack();
                break;
            case kMarkForm:  // ... or the hour mark, perhaps two digits after
                             // it, the minute mark and its rest.
                step = b.test_string_s(Stream::inp, 1, kHourMark) == 0 ? kMarkMinutes : b.backtrack();
                break;
            case kMarkMinutes:
                b.savescptr(kMarkMinutes, kMinutesStart);
                b.bspush_ca_scan(kTimeEnd);
                step = takes_digit(b) && takes_digit(b) ? kMarkMinutesEnd : b.backtrack();
                break;
            case kMarkMinutesEnd:
                b.savescptr(kMarkMinutesEnd, kMinutesEnd);
                b.bspush_ca_scan(kTimeEnd);
                step = b.test_string_s(Stream::inp, 1, kMinuteMark) == 0 ? kMinuteRest : b.backtrack();
                break;
            case kMinuteRest:
                b.bspush_ca_scan(kTimeEnd);
                step = b.test_string_s(Stream::inp, 2, kn::minute_mark_rest) == 0 ? kTimeEnd : b.backtrack();
                break;
            case kTimeEnd:  // The time ends the word, or it is none at all.
                b.savescptr(kTimeEnd, kEnd);
                if (b.call<"end_of_word">(kEnd) != 0) return b.fail();
                step = kSay;
                break;
            case kSay:  // The hours, feminine (uma, vinte e uma); then minutes
                        // other than 00, or the hour word.
                // judgement: convert_por_time the hour word is singular for the hour digits 1 and 01, told before they are read: the leftward test for uma also held after vinte e uma
                b.assign(kOneHour, lone_or_after_zero(b, kStart, kHoursEnd, 1) ? 1 : 0);
                b.copyvar(gm::number_kind, gm::time_kind);
                b.call<"convert_1_or_2_digits">(kStart, kHoursEnd);
                step = !is_null(b, kMinutesEnd) && !string_after(b, Stream::inp, kMinutesStart, kZeroMinutes, 2)
                           ? kMinutes
                           : kWholeHours;
                break;
            case kMinutes:  // The minutes, masculine; 30 is meia. "e" takes the
                            // place of the colon or the hour mark, and the
                            // marks after the minutes go.
                b.copyvar(gm::number_kind, gm::time_minutes_kind);
                if (!(string_after(b, Stream::inp, kMinutesStart, kn::half_hour_digits, 2) &&
                      put_between(b, kMinutesStart, kMinutesEnd, kHalfHour))) {
                    b.call<"convert_por_double">(kMinutesStart, kMinutesEnd);
                }
                if (!put_between(b, kHoursEnd, kMinutesStart, kAnd)) {
                    step = b.backtrack();
                    break;
                }
                if (different_places(b, kMinutesEnd, kEnd)) b.call<"delete_inp_from_left">(kMinutesEnd, kEnd);
                b.write_back(kEnd, 2);
                return b.succeed();
            case kWholeHours:  // The hour word takes the place of what follows
                               // the hours, in the plural but after one.
                if (!put_between(b, kHoursEnd, kEnd, kHourWord)) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_var_eq(kOneHour, 1) != 0) put_before(b, kEnd, kPlural);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step, kNoTime);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_time", kTimeFrame), &convert_por_time_steps>)

}  // namespace lorvana
