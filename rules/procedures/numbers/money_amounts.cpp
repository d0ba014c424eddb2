// Rule module f61_35, amounts of money: por_monetary_exp tells the
// currency by its sign (R$, US$, CR$, Cr$, Cz$, CZ$) and reads the amount
// after it; convert_por_monetary_exp reads an amount, either digits and a
// scale word the text writes (R$ 2,5 milhões, R$ 10 mil) or an ordinary
// amount with its cents (R$ 1.500,00, R$ -10, R$ 0,50), with the unit and
// cents words of the currency; assign_gender_to_currency says the number
// in the currency's gender (duas libras).
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
namespace kn = constant::numbers;
using number_words::digit;
using number_words::digit_at_scan;
using number_words::put_before;
using number_words::put_between;
using number_words::takes_digit;
using number_words::Word;
using place_tests::different_places;
using place_tests::is_null;
using place_tests::same_place;
using place_tests::same_value;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::string_after;

// The marks of an amount.
constexpr Constant kSeparator = constant::text_input::space_tested;    // R$ 5, 1 500
constexpr Constant kGroupSeparator = constant::text_input::period;     // 1.500
constexpr Constant kDecimalSeparator = constant::text_input::comma;    // 1,50
constexpr Constant kPrefixMark = constant::word_classes::hyphen;       // -10
constexpr Constant kZeroCents = constant::annotations::emphasis_code;  // "00"
constexpr Word kMinus{kn::minus_word, 6};
constexpr Word kZero{constant::dictionaries::name_zero, 4};
constexpr Word kAnd{kn::and_joined, 3};
constexpr Word kScaleOf{constant::dictionaries::of_before_pound, 4};
constexpr Word kTensOfCents{kn::typed_zero, 2};

// Does `text` stand at the scan? The scan then steps past it.
bool string_next(RuleBody& b, Constant text, std::uint8_t length = 1) {
    return b.test_string_s(Stream::inp, length, text) == 0;
}

// ---- assign_gender_to_currency ----------------------------------------------

constexpr auto kGenderFrame = frame(kShort);

std::int32_t assign_gender_to_currency_steps(RuleBody& b) {
    constexpr Local kKind = kGenderFrame[0];  // parameter 1
    b.bind(kKind, 1);
    b.no_fence();
    // The pound is feminine (duas libras); the others are masculine.
    b.copyvar(gm::number_gender, gm::masculine_gender);
    if (same_value(b, kKind, gm::currency_kind_4)) b.copyvar(gm::number_gender, gm::feminine_gender);
    return b.succeed();
}

// ---- por_monetary_exp --------------------------------------------------------

// The token's start and end (both in-out), the places after sign 1, sign
// 2 and the sign of the cruzeiro, the currency kind and the spare word.
constexpr auto kSignFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort, kShort);

std::int32_t por_monetary_exp_steps(RuleBody& b) {
    constexpr Local kStart = kSignFrame[0];  // parameter 1 (in-out)
    constexpr Local kEnd = kSignFrame[1];    // parameter 2 (in-out)
    constexpr Local kReal = kSignFrame[2];   // after R
    constexpr Local kUs = kSignFrame[3];     // after US
    constexpr Local kCruzeiro = kSignFrame[4];  // after the R or r of CR, Cr
    constexpr Local kKind = kSignFrame[5];
    constexpr Local kSpare = kSignFrame[6];
    constexpr Label kRealSign = 2;
    constexpr Label kRealKept = 3;
    constexpr Label kUsSign = 4;
    constexpr Label kUsKept = 5;
    constexpr Label kPrefix = 6;
    constexpr Label kCruzeiroR = 7;
    constexpr Label kCruzeiroRKept = 8;
    constexpr Label kCruzeiroSmallR = 9;
    constexpr Label kCruzeiroSmallRKept = 10;
    constexpr Label kCruzadoZ = 11;
    constexpr Label kCruzadoCapitalZ = 12;
    constexpr Label kSignEnd = 13;
    constexpr Label kAmountStart = 14;
    constexpr Label kAmount = 15;
    constexpr Label kNoSign = 16;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kReal);
    b.pointer_local(kUs);
    b.pointer_local(kCruzeiro);
    b.numeric_local(kKind);
    b.numeric_local(kSpare);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A test that fails the procedure; the token from its start.
                b.starttest(kNoSign);
                step = scan_right_from(b, Stream::inp, kStart) ? kRealSign : b.backtrack();
                break;
            case kRealSign:  // R, US, or C with R, r, z or Z ...
                b.bspush_ca_scan(kUsSign);
                step = string_next(b, constant::text_input::upper_r) ? kRealKept : b.backtrack();
                break;
            case kRealKept:
                b.savescptr(kRealKept, kReal);
                step = kSignEnd;
                break;
            case kUsSign:
                b.bspush_ca_scan(kPrefix);
                step = string_next(b, kn::sign_us, 2) ? kUsKept : b.backtrack();
                break;
            case kUsKept:
                b.savescptr(kUsKept, kUs);
                step = kSignEnd;
                break;
            case kPrefix:
                step = string_next(b, constant::text_input::upper_c) ? kCruzeiroR : b.backtrack();
                break;
            case kCruzeiroR:
                b.bspush_ca_scan(kCruzeiroSmallR);
                step = string_next(b, constant::text_input::upper_r) ? kCruzeiroRKept : b.backtrack();
                break;
            case kCruzeiroRKept:
                b.savescptr(kCruzeiroRKept, kCruzeiro);
                step = kSignEnd;
                break;
            case kCruzeiroSmallR:
                b.bspush_ca_scan(kCruzadoZ);
                step = string_next(b, constant::phonology::r) ? kCruzeiroSmallRKept : b.backtrack();
                break;
            case kCruzeiroSmallRKept:
                b.savescptr(kCruzeiroSmallRKept, kCruzeiro);
                step = kSignEnd;
                break;
            case kCruzadoZ:
                b.bspush_ca_scan(kCruzadoCapitalZ);
                step = string_next(b, constant::phonology::z) ? kSignEnd : b.backtrack();
                break;
            case kCruzadoCapitalZ:
                step = string_next(b, constant::text_input::upper_z) ? kSignEnd : b.backtrack();
                break;
            case kSignEnd:  // ... and the $ after it.
                step = string_next(b, constant::text_input::dollar_sign) ? kAmountStart : b.backtrack();
                break;
            case kAmountStart:
                b.savescptr(kAmountStart, kStart);
                step = kAmount;
                break;
            case kAmount:  // The kind the sign names; the amount after it.
                if (!is_null(b, kReal)) {
                    b.copyvar(kKind, gm::currency_kind_8);
                } else if (!is_null(b, kUs)) {
                    b.copyvar(kKind, gm::currency_kind_1);
                } else if (!is_null(b, kCruzeiro)) {
                    b.copyvar(kKind, gm::currency_kind_9);
                } else {
                    b.copyvar(kKind, gm::currency_kind_10);
                }
                b.move_i(kSpare, 0);
                if (b.call<"convert_por_monetary_exp">(kStart, kEnd, kKind, kSpare) != 0) return b.fail();
                b.write_back(kStart, 1);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step, kNoSign);
        }
    }
}

// ---- convert_por_monetary_exp ------------------------------------------------

// The amount's start and end (in-out), the currency kind and the spare
// word; then the places an amount is read by: after its second and third
// integer digit, after the integer part, before the decimal separator and
// after the decimals, after a thousand word, where the digits begin (after
// a minus) and where the cents begin; the leading digits tried before the
// groups, and whether the integer part was said.
constexpr auto kAmountFrame = frame(kPointer, kPointer, kShort, kShort, kPointer, kPointer, kPointer, kPointer,
                                    kPointer, kPointer, kPointer, kPointer, kShort, kShort);
constexpr Local kStart = kAmountFrame[0];      // parameter 1
constexpr Local kEnd = kAmountFrame[1];        // parameter 2 (in-out)
constexpr Local kKind = kAmountFrame[2];       // parameter 3
constexpr Local kSpare = kAmountFrame[3];      // parameter 4, kept and never read
constexpr Local kTwo = kAmountFrame[4];
constexpr Local kThree = kAmountFrame[5];
constexpr Local kIntEnd = kAmountFrame[6];
constexpr Local kPoint = kAmountFrame[7];
constexpr Local kDecEnd = kAmountFrame[8];
constexpr Local kThousand = kAmountFrame[9];
constexpr Local kDigits = kAmountFrame[10];
constexpr Local kCents = kAmountFrame[11];
constexpr Local kLeading = kAmountFrame[12];
constexpr Local kSaid = kAmountFrame[13];

// Reading A: digits, perhaps decimals, and a scale word.
constexpr Label kScaled = 1;
constexpr Label kScaledStart = 2;
constexpr Label kScaledSecond = 3;
constexpr Label kScaledThird = 4;
constexpr Label kScaledIntEnd = 6;
constexpr Label kScaledPoint = 7;
constexpr Label kScaledDecimals = 8;
constexpr Label kScaledDecEnd = 9;
constexpr Label kScaledSeparators = 10;
constexpr Label kScalePrefix = 11;  // 11, 12, 13: m, b, tr
constexpr Label kScaleStem = 14;
constexpr Label kScaleEndPlural = 15;
constexpr Label kScaleThousand = 16;
constexpr Label kScaleThousandKept = 17;
constexpr Label kScaledEnd = 18;
constexpr Label kScaledSay = 19;
// Reading B: an ordinary amount.
constexpr Label kPlain = 30;
constexpr Label kPlainStart = 31;
constexpr Label kPlainDigits = 32;
constexpr Label kPlainGroups = 33;
constexpr Label kSpacedGroup = 34;
constexpr Label kPointedGroups = 35;
constexpr Label kPointedGroup = 36;
constexpr Label kPointedDigits = 37;
constexpr Label kMoreLeading = 38;
constexpr Label kPlainIntEnd = 39;
constexpr Label kPlainCents = 40;
constexpr Label kPlainEnd = 42;
constexpr Label kPlainSay = 43;
constexpr Label kZeroRun = 44;
constexpr Label kIntegerSaid = 45;
constexpr Label kCentsSaid = 46;
constexpr Label kFinish = 47;
constexpr Label kNoAmount = 48;

constexpr Constant kScalePrefixes[3] = {constant::phonology::m, constant::phonology::b, kn::scale_prefix_tr};
constexpr std::uint8_t kScalePrefixLengths[3] = {1, 1, 2};

// Do three digits follow the scan?
bool group_of_three(RuleBody& b) { return takes_digit(b) && takes_digit(b) && takes_digit(b); }

// Reading A, its pattern: label `step` of the scale word's prefixes.
Label scale_prefix(RuleBody& b, Label step) {
    const int k = step - kScalePrefix;
    if (k < 2) b.bspush_ca_scan(static_cast<Label>(step + 1));
    return string_next(b, kScalePrefixes[k], kScalePrefixLengths[k]) ? kScaleStem : b.backtrack();
}

// Reading A, said: the digits as a number, the decimals, the scale word
// as written, "de" after a million word, and the unit.
void say_scaled(RuleBody& b) {
    b.copyvar(gm::number_kind, gm::money_kind);
    b.call<"assign_gender_to_currency">(kKind);
    if (!is_null(b, kThree)) {
        b.call<"convert_por_hundreds">(kStart, kIntEnd);
    } else if (!is_null(b, kTwo)) {
        b.call<"convert_por_double">(kStart, kIntEnd);
    } else {
        b.call<"convert_por_single_digit">(kStart, kIntEnd);
    }
    if (!is_null(b, kPoint)) b.call<"add_por_point_digits">(kPoint, kDecEnd);
    if (is_null(b, kThousand)) put_before(b, kEnd, kScaleOf);
    b.call<"add_por_currency_units">(kEnd, kKind);
}

// Reading B: is the integer part the digit 1 alone?
bool integer_is_one(RuleBody& b) {
    return string_after(b, Stream::inp, kDigits, digit(1)) && scan_is_at(b, kIntEnd);
}

// Reading B: no cents, or cents 00.
bool no_cents_said(RuleBody& b) {
    return same_place(b, kIntEnd, kEnd) || string_after(b, Stream::inp, kCents, kZeroCents, 2);
}

// Reading B, the cents when there are some: 00 says nothing after an
// integer part said; other cents are said with their word, after "e" in
// place of the comma when the integer part was said.
void say_cents(RuleBody& b) {
    const bool integer_said = b.test_var_eq(kSaid, 1) == 0;
    if (string_after(b, Stream::inp, kCents, kZeroCents, 2)) {
        if (integer_said) return;
        put_between(b, kCents, kEnd, kZero);
        b.call<"add_por_subunits">(kEnd, kKind);
        return;
    }
    if (string_after(b, Stream::inp, kCents, kn::one_cent, 2)) b.move_i(gm::money_singular, 1);
    b.call<"convert_por_double">(kCents, kEnd);
    b.call<"add_por_subunits">(kEnd, kKind);
    if (integer_said) put_between(b, kIntEnd, kCents, kAnd);
    b.move_i(gm::money_singular, 0);
}

std::int32_t convert_por_monetary_exp_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kKind, 3);
    b.bind(kSpare, 4);
    b.pointer_local(kTwo);
    b.pointer_local(kThree);
    b.pointer_local(kIntEnd);
    b.pointer_local(kPoint);
    b.pointer_local(kDecEnd);
    b.pointer_local(kThousand);
    b.pointer_local(kDigits);
    b.pointer_local(kCents);
    b.numeric_local(kLeading);
    b.numeric_local(kSaid);
    b.no_fence();
    for (Label step = kScaled;;) {
        if (step >= kScalePrefix && step < kScalePrefix + 3) {
            step = scale_prefix(b, step);
            continue;
        }
        switch (step) {
            // ---- reading A ----
            case kScaled:  // A test that goes on at reading B; perhaps a space.
                b.starttest(kPlain);
                if (!scan_right_from(b, Stream::inp, kStart)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kScaledStart);
                step = string_next(b, kSeparator) ? kScaledStart : b.backtrack();
                break;
            case kScaledStart:  // One to three digits, the most first.
                b.savescptr(kScaledStart, kStart);
                if (!takes_digit(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kScaledIntEnd);
                step = takes_digit(b) ? kScaledSecond : b.backtrack();
                break;
            case kScaledSecond:
                b.savescptr(kScaledSecond, kTwo);
                b.bspush_ca_scan(kScaledIntEnd);
                step = takes_digit(b) ? kScaledThird : b.backtrack();
                break;
            case kScaledThird:
                b.savescptr(kScaledThird, kThree);
                step = kScaledIntEnd;
                break;
            case kScaledIntEnd:  // Perhaps the decimal separator and its digits.
                b.savescptr(kScaledIntEnd, kIntEnd);
                b.bspush_ca_scan(kScaledDecEnd);
                step = kScaledPoint;
                break;
            case kScaledPoint:
                b.savescptr(kScaledPoint, kPoint);
                step = string_next(b, kDecimalSeparator) && takes_digit(b) ? kScaledDecimals : b.backtrack();
                break;
            case kScaledDecimals:  // As many digits as there are.
                b.bspush_ca_scan(kScaledDecEnd);
                step = takes_digit(b) ? kScaledDecimals : b.backtrack();
                break;
            case kScaledDecEnd:  // At least one space before the scale word.
                b.savescptr(kScaledDecEnd, kDecEnd);
                step = string_next(b, kSeparator) ? kScaledSeparators : b.backtrack();
                break;
            case kScaledSeparators:
                b.bspush_ca_scan(kScaleThousand);
                b.bspush_ca_scan(kScalePrefix);
                step = string_next(b, kSeparator) ? kScaledSeparators : b.backtrack();
                break;
            case kScaleStem:  // milhão, bilhões, trilhão ...
                if (!string_next(b, kn::scale_stem, 3)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kScaleEndPlural);
                step = string_next(b, kn::scale_end_singular, 2) ? kScaledEnd : b.backtrack();
                break;
            case kScaleEndPlural:
                step = string_next(b, kn::scale_end_plural, 3) ? kScaledEnd : b.backtrack();
                break;
            case kScaleThousand:  // ... or mil, tried last.
                step = string_next(b, kn::scale_thousand, 3) ? kScaleThousandKept : b.backtrack();
                break;
            case kScaleThousandKept:
                b.savescptr(kScaleThousandKept, kThousand);
                step = kScaledEnd;
                break;
            case kScaledEnd:  // The scale word ends the word.
                b.savescptr(kScaledEnd, kEnd);
                step = b.call<"end_of_word">(kEnd) == 0 ? kScaledSay : b.backtrack();
                break;
            case kScaledSay:
                say_scaled(b);
                step = kFinish;
                break;

            // ---- reading B ----
            case kPlain:  // A test that fails the procedure; perhaps a space,
                          // perhaps a minus.
                b.starttest(kNoAmount);
                if (!scan_right_from(b, Stream::inp, kStart)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kPlainStart);
                step = string_next(b, kSeparator) ? kPlainStart : b.backtrack();
                break;
            case kPlainStart:
                b.savescptr(kPlainStart, kStart);
                b.bspush_ca_scan(kPlainDigits);
                step = string_next(b, kPrefixMark) ? kPlainDigits : b.backtrack();
                break;
            case kPlainDigits:  // The integer part: a digit first.
                b.savescptr(kPlainDigits, kDigits);
                b.move_i(kLeading, 1);
                step = takes_digit(b) ? kPlainGroups : b.backtrack();
                break;
            case kPlainGroups:  // Groups of three after a space, or after a
                                // period or nothing, or none; failing all,
                                // one more leading digit, up to three.
                if (b.test_var_lt(kLeading, 3) == 0) b.bspush_ca_scan(kMoreLeading);
                b.bspush_ca_scan(kPointedGroups);
                step = string_next(b, kSeparator) && group_of_three(b) ? kSpacedGroup : b.backtrack();
                break;
            case kSpacedGroup:
                b.bspush_ca_scan(kPlainIntEnd);
                step = string_next(b, kSeparator) && group_of_three(b) ? kSpacedGroup : b.backtrack();
                break;
            case kPointedGroups:
                b.bspush_ca_scan(kPlainIntEnd);
                step = kPointedGroup;
                break;
            case kPointedGroup:
                b.bspush_ca_scan(kPointedDigits);
                step = string_next(b, kGroupSeparator) ? kPointedDigits : b.backtrack();
                break;
            case kPointedDigits:
                if (!group_of_three(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kPlainIntEnd);
                step = kPointedGroup;
                break;
            case kMoreLeading:
                b.assign(kLeading, b.read(kLeading) + 1);
                step = takes_digit(b) ? kPlainGroups : b.backtrack();
                break;
            case kPlainIntEnd:  // Perhaps the comma and its cents.
                b.savescptr(kPlainIntEnd, kIntEnd);
                b.bspush_ca_scan(kPlainEnd);
                step = string_next(b, kDecimalSeparator) ? kPlainCents : b.backtrack();
                break;
            case kPlainCents:  // Two digits; one alone is the tens of the cents.
                b.savescptr(kPlainCents, kCents);
                if (!takes_digit(b)) {
                    step = b.backtrack();
                    break;
                }
                // judgement: convert_por_monetary_exp one digit after the comma is tens of cents (R$ 2,5: dois reais e cinqüenta centavos), its 0 written once the amount ends its word; the amount ended before the comma and the digit was read as a number of its own
                if (digit_at_scan(b)) passes(b);
                step = kPlainEnd;
                break;
            case kPlainEnd:  // No digit right after the amount, which ends
                             // the word, or there is none at all.
                b.savescptr(kPlainEnd, kEnd);
                if (digit_at_scan(b)) {
                    step = b.backtrack();
                    break;
                }
                if (b.call<"end_of_word">(kEnd) != 0) return b.fail();
                step = kPlainSay;
                break;
            case kPlainSay:  // The second digit of the cents, when only one
                             // is written; the minus.
                if (!is_null(b, kCents) && scan_right_from(b, Stream::inp, kCents) && passes(b) &&
                    scan_is_at(b, kEnd)) {
                    put_before(b, kEnd, kTensOfCents);
                }
                b.copyvar(gm::number_kind, gm::money_kind);
                b.call<"assign_gender_to_currency">(kKind);
                if (different_places(b, kStart, kDigits)) put_between(b, kStart, kDigits, kMinus);
                step = scan_right_from(b, Stream::inp, kDigits) ? kZeroRun : kIntegerSaid;
                break;
            case kZeroRun:  // Over the zeros of the integer part.
                if (takes_digit(b, 0)) break;
                if (!scan_is_at(b, kIntEnd)) {
                    step = kIntegerSaid;
                    break;
                }
                // Zeros only: "zero" and the plural unit when no cents are
                // said, else nothing for them.
                b.move_i(kSaid, 0);
                if (no_cents_said(b)) {
                    if (!put_between(b, kDigits, kIntEnd, kZero)) {
                        step = b.backtrack();
                        break;
                    }
                    b.call<"add_por_currency_units">(kIntEnd, kKind);
                    b.move_i(kSaid, 1);
                }
                step = kCentsSaid;
                break;
            case kIntegerSaid:  // The integer part as a number, and its unit,
                                // in the singular for 1 alone.
                if (integer_is_one(b)) b.move_i(gm::money_singular, 1);
                b.call<"convert_digits">(kDigits, kIntEnd);
                b.call<"add_por_currency_units">(kIntEnd, kKind);
                b.move_i(kSaid, 1);
                step = kCentsSaid;
                break;
            case kCentsSaid:
                b.move_i(gm::money_singular, 0);
                if (!is_null(b, kCents)) say_cents(b);
                step = kFinish;
                break;

            case kFinish:  // An amount was read.
                b.copyvar(gm::last_token_kind, gm::number_token_kind);
                b.move_i(gm::number_gender, 0);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step, kNoAmount);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("assign_gender_to_currency", kGenderFrame), &assign_gender_to_currency_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_monetary_exp", kSignFrame), &por_monetary_exp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_monetary_exp", kAmountFrame), &convert_por_monetary_exp_steps>)

}  // namespace lorvana
