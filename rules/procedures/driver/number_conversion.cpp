// Rule module f61_22, the number and string conversion utilities: the
// numbers written in the text (in annotations and the like) read digit by
// digit, the rules' small integer arithmetic, and the copy of a stretch of
// the input.
#include <cstddef>
#include <cstdint>

#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using rule_lists::run_rule;

// The digits 0 to 9 as one-character strings, from the constant of 0 on.
// The inp value of the character 0; the digits follow in order.
constexpr std::int32_t kDigitZeroValue = 53;

// token_to_digit: the place, and the digit answered.
constexpr auto kTokenToDigitFrame = frame(kPointer, kShort);
// token_to_number: the token, the number answered, and the digit it is
// compared with.
constexpr auto kTokenToNumberFrame = frame(token_of(Stream::inp), kShort, token_of(Stream::inp));
// string_to_number and string_to_short: the first and last digit, the
// number answered (32 or 16 bits), the digit read, its place value, and
// the cursor.
constexpr auto kStringToNumberFrame = frame(kPointer, kPointer, kInt, kShort, kInt, kPointer);
constexpr auto kStringToShortFrame = frame(kPointer, kPointer, kShort, kShort, kInt, kPointer);
// strip_last_digit: the number, its last digit, and the divisor 10.
constexpr auto kStripLastDigitFrame = frame(kInt, kInt, kInt);
// modulus: dividend, divisor and remainder.
constexpr auto kModulusFrame = frame(kInt, kInt, kInt);
// absval: the value, the result, and the value at 32 bits.
constexpr auto kAbsvalFrame = frame(kShort, kShort, kInt);
// copy_string: the range, where the copy starts (out), the destination,
// the copies made, the loop's index and end, and the character copied.
constexpr auto kCopyStringFrame =
    frame(kPointer, kPointer, kPointer, kPointer, kShort, kPointer, kPointer, token_of(Stream::inp));

// string_to_number reads at 32 bits, string_to_short at 16.
enum class NumberWidth : std::uint8_t { Int32, Int16 };

// Local k of the frame of the procedure of that width.
template <NumberWidth Width>
consteval Local digits_local(std::size_t k) {
    return Width == NumberWidth::Int32 ? kStringToNumberFrame[k] : kStringToShortFrame[k];
}

template <NumberWidth Width>
std::int32_t digits_to_number_steps(RuleBody& b) {
    constexpr Local kFirst = digits_local<Width>(0);
    constexpr Local kLast = digits_local<Width>(1);
    constexpr Local kNumber = digits_local<Width>(2);
    constexpr Local kDigit = digits_local<Width>(3);
    constexpr Local kMultiplier = digits_local<Width>(4);
    constexpr Local kCursor = digits_local<Width>(5);
    constexpr Label kHead = 2;
    constexpr Label kNextDigit = 5;
    constexpr Label kDone = 7;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.bind(kNumber, 3);
    b.numeric_local(kDigit);
    b.numeric_local(kMultiplier);
    b.pointer_local(kCursor);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // From the last digit leftward, the units first.
                b.move_i(kNumber, 0);
                b.move_i(kMultiplier, 1);
                b.copyvar(kCursor, kLast);
                b.startloop(kDone);
                step = kHead;
                break;
            case kHead:  // Until the cursor reaches the first pointer.
                b.bspush_ca(kDone);
                b.lpta_loadpn(kCursor);
                b.rpta_loadpn(kFirst);
                step = b.compare_ptas() != 0 || b.testneq() != 0 ? b.backtrack() : 3;
                break;
            case 3: {  // The digit left of the cursor counts at its place; a
                       // character that is no digit repeats the digit before it.
                b.call<"token_to_digit">(kCursor, kDigit);
                const std::int64_t term = std::int64_t{b.read(kDigit)} * b.read(kMultiplier);
                if (Width == NumberWidth::Int32) {
                    b.assign(kNumber, static_cast<std::int32_t>(static_cast<std::uint32_t>(b.read(kNumber)) +
                                                                static_cast<std::uint32_t>(term)));
                } else {
                    const auto part = static_cast<std::int16_t>(static_cast<std::uint16_t>(term));
                    b.assign(kNumber, static_cast<std::int16_t>(static_cast<std::uint16_t>(b.read(kNumber) + part)));
                }
                b.assign(kMultiplier, static_cast<std::int32_t>(static_cast<std::uint32_t>(b.read(kMultiplier)) * 10u));
                step = 4;
                break;
            }
            case 4:  // One character to the left. A cursor that cannot move
                     // never meets the first pointer (it lay right of the
                     // last): the number has no value.
                b.lpta_loadp(kCursor);
                if (b.setscan_l(Stream::inp) != 0 || b.advance_tok() != 0) return b.fail();
                step = kNextDigit;
                break;
            case kNextDigit:
                b.savescptr(kNextDigit, kCursor);
                step = 6;
                break;
            case 6:  // Round again.
                step = b.while_iterate(kHead, kHead) == 2 ? b.backtrack() : kHead;
                break;
            case kDone:  // The first pointer is reached: the number.
                b.write_back(kNumber, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// token_to_digit's rules, one per digit in order: is the character left
// of the place the digit K? Then the digit answered is K.
constexpr Local kDigitPlace = kTokenToDigitFrame[0];  // parameter 1
constexpr Local kDigitFound = kTokenToDigitFrame[1];  // parameter 2 (out)

bool scan_left_of_digit_place(RuleBody& b) { return scan_steps::scan_left_from(b, Stream::inp, kDigitPlace); }
template <std::int16_t K>
bool digit_is(RuleBody& b) {
    const Constant digit{static_cast<std::uint16_t>(constant::number_conversion::digit_zero.index + K)};
    return b.test_string_s(Stream::inp, 1, digit) == 0;
}
template <std::int16_t K>
void answer_digit(RuleBody& b) {
    b.move_i(kDigitFound, K);
}

constexpr ListRule kDigitRules[] = {
    {&digit_is<0>, &answer_digit<0>}, {&digit_is<1>, &answer_digit<1>}, {&digit_is<2>, &answer_digit<2>},
    {&digit_is<3>, &answer_digit<3>}, {&digit_is<4>, &answer_digit<4>}, {&digit_is<5>, &answer_digit<5>},
    {&digit_is<6>, &answer_digit<6>}, {&digit_is<7>, &answer_digit<7>}, {&digit_is<8>, &answer_digit<8>},
    {&digit_is<9>, &answer_digit<9>},
};
constexpr Label kNoDigit = 11;
constexpr Label kDigitAnswered = 12;
// Rule k at label k + 1; each starts its own scan left of the place.
constexpr RuleList kDigits = rule_list(1, kDigitRules, kDigitAnswered, kNoDigit, &scan_left_of_digit_place);

std::int32_t token_to_digit_steps(RuleBody& b) {
    b.bind(kDigitPlace, 1);
    b.bind(kDigitFound, 2);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kDigits)) continue;
        switch (step) {
            case kDigitAnswered:
                b.write_back(kDigitFound, 2);
                return b.succeed();
            default:  // kNoDigit: the character is no digit.
                return b.fail_at(step, kNoDigit);
        }
    }
}

std::int32_t token_to_number_steps(RuleBody& b) {
    constexpr Local kToken = kTokenToNumberFrame[0];
    constexpr Local kNumber = kTokenToNumberFrame[1];
    constexpr Local kDigitToken = kTokenToNumberFrame[2];
    constexpr Label kNoDigit = 11;
    b.bind(kToken, 1);
    b.bind(kNumber, 2);
    b.token_local(kDigitToken);
    b.no_fence();
    // Step k + 1 compares the token with the character k as the input
    // would hold it, field by field.
    for (Label step = 1;;) {
        if (step < 1 || step > 10) return b.fail_at(step, kNoDigit);
        const std::int16_t k = static_cast<std::int16_t>(step - 1);
        b.starttest(k == 9 ? kNoDigit : static_cast<Label>(step + 1));
        b.settvar_s(kDigitToken, kDigitZeroValue + k);
        if (b.testeq_tvars(kDigitToken, kToken) != 0) {
            step = b.backtrack();
            continue;
        }
        b.move_i(kNumber, k);
        b.write_back(kNumber, 2);
        return b.succeed();
    }
}

std::int32_t string_to_number_steps(RuleBody& b) { return digits_to_number_steps<NumberWidth::Int32>(b); }
std::int32_t string_to_short_steps(RuleBody& b) { return digits_to_number_steps<NumberWidth::Int16>(b); }

std::int32_t strip_last_digit_steps(RuleBody& b) {
    constexpr Local kNumber = kStripLastDigitFrame[0];
    constexpr Local kDigit = kStripLastDigitFrame[1];
    constexpr Local kTen = kStripLastDigitFrame[2];
    constexpr Label kDivide = 2;
    b.bind(kNumber, 1);
    b.bind(kDigit, 2);
    b.numeric_local(kTen);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The last digit, with the sign of the number.
                b.starttest(kDivide);
                b.move_i(kTen, 10);
                step = b.call<"modulus">(kNumber, kTen, kDigit) != 0 ? b.backtrack() : kDivide;
                break;
            case kDivide:  // The digits before it (the quotient truncated toward zero).
                b.assign(kNumber, b.read(kNumber) / 10);
                b.write_back(kNumber, 1);
                b.write_back(kDigit, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t modulus_steps(RuleBody& b) {
    constexpr Local kDividend = kModulusFrame[0];
    constexpr Local kDivisor = kModulusFrame[1];
    constexpr Local kRemainder = kModulusFrame[2];
    b.bind(kDividend, 1);
    b.bind(kDivisor, 2);
    b.bind(kRemainder, 3);
    b.no_fence();
    // The remainder takes the dividend's sign; a divisor of 0 leaves 0.
    b.modulo(kDividend, kDivisor, kRemainder);
    b.write_back(kRemainder, 3);
    return b.succeed();
}

std::int32_t absval_steps(RuleBody& b) {
    constexpr Local kValue = kAbsvalFrame[0];
    constexpr Local kResult = kAbsvalFrame[1];
    constexpr Local kWide = kAbsvalFrame[2];
    b.bind(kValue, 1);
    b.bind(kResult, 2);
    b.numeric_local(kWide);
    b.no_fence();
    // Negated at 32 bits, then taken back to 16: -32768 stays itself.
    b.copyvar(kWide, kValue);
    if (b.test_var_lt(kValue, 0) == 0) b.assign(kWide, -b.read(kValue));
    b.assign(kResult, static_cast<std::int16_t>(static_cast<std::uint16_t>(b.read(kWide))));
    b.write_back(kResult, 2);
    return b.succeed();
}

std::int32_t copy_string_steps(RuleBody& b) {
    constexpr Local kFirst = kCopyStringFrame[0];
    constexpr Local kLast = kCopyStringFrame[1];
    constexpr Local kCopyStart = kCopyStringFrame[2];
    constexpr Local kDestination = kCopyStringFrame[3];
    constexpr Local kCopies = kCopyStringFrame[4];
    constexpr Local kIndex = kCopyStringFrame[5];
    constexpr Local kEnd = kCopyStringFrame[6];
    constexpr Local kCharacter = kCopyStringFrame[7];
    constexpr Label kBody = 2;
    constexpr Label kNext = 3;
    constexpr Label kCopyStartSaved = 5;
    constexpr Label kDone = 6;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.bind(kCopyStart, 3);
    b.bind(kDestination, 4);
    b.numeric_local(kCopies);
    b.pointer_local(kIndex);
    b.pointer_local(kEnd);
    b.token_local(kCharacter);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The range, as places of the input; an empty range copies nothing.
                b.startloop(kDone);
                b.lpta_loadpn(kFirst);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kIndex);
                b.lpta_loadpn(kLast);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kEnd);
                step = b.forall_to_test(kIndex, kEnd) != 0 ? b.backtrack() : kBody;
                break;
            case kBody:  // The character right of the index ...
                b.bspush_ca(kNext);
                b.lpta_loadp(kIndex);
                if (b.setscan_r(Stream::inp) != 0 || b.advance_tok() != 0 || b.savetok(kCharacter) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 4;
                break;
            case 4:  // ... copied just before the destination, after the copies so far.
                b.assign(kCopies, b.read(kCopies) + 1);
                b.rpta_loadp(kDestination);
                b.insert_lv(Stream::inp, kCharacter, 0);
                if (b.test_var_eq(kCopies, 1) != 0) {
                    step = kNext;
                    break;
                }
                // The first copy: the copy starts just before it.
                b.starttest_l(kNext);
                b.starttest_e(kNext);
                b.lpta_loadp(kDestination);
                step = b.setscan_l(Stream::inp) != 0 || b.advance_tok() != 0 ? b.backtrack() : kCopyStartSaved;
                break;
            case kCopyStartSaved:
                b.savescptr(kCopyStartSaved, kCopyStart);
                step = kNext;
                break;
            case kNext:  // The next character, up to the end of the range.
                if (b.forto_adv_upto_r(kDone, kBody, kBody, Stream::inp, kIndex, kEnd) == 2) {
                    step = b.backtrack();
                    break;
                }
                step = kDone;
                break;
            case kDone:
                b.write_back(kCopyStart, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("token_to_digit", kTokenToDigitFrame), &token_to_digit_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("token_to_number", kTokenToNumberFrame), &token_to_number_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("string_to_number", kStringToNumberFrame), &string_to_number_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("string_to_short", kStringToShortFrame), &string_to_short_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("strip_last_digit", kStripLastDigitFrame), &strip_last_digit_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("modulus", kModulusFrame), &modulus_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("absval", kAbsvalFrame), &absval_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("copy_string", kCopyStringFrame), &copy_string_steps>)

}  // namespace lorvana
