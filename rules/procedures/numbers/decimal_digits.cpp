// Rule module f61_35, the decimal part of a number: add_por_point_digits
// says the decimal comma and the digits after it, two digits as a number
// (três vírgula quatorze) and any others one by one (três vírgula zero
// cinco, dois vírgula um dois cinco).
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kZero = value_of(Stream::inp, "name", "0");

constexpr Constant kDecimalSeparator = constant::text_input::comma;  // ","

// add_por_point_digits: the integer digits' end (both parameters), and the
// place after the separator.
constexpr auto kPointDigitsFrame = frame(kPointer, kPointer, kPointer);

std::int32_t add_por_point_digits_steps(RuleBody& b) {
    constexpr Local kStart = kPointDigitsFrame[0];  // parameter 1
    constexpr Local kEnd = kPointDigitsFrame[1];    // parameter 2 (in-out)
    constexpr Local kMid = kPointDigitsFrame[2];    // after the separator
    constexpr Label kAfterSeparator = 3;
    constexpr Label kDigits = 4;
    constexpr Label kAfterDigits = 5;
    constexpr Label kDigitByDigit = 9;
    constexpr Label kRead = 10;
    constexpr Label kNoDecimals = 11;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kMid);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The decimal separator follows the integer digits.
                b.starttest(kNoDecimals);
                step = scan_right_from(b, Stream::inp, kStart) &&
                               b.test_string_s(Stream::inp, 1, kDecimalSeparator) == 0
                           ? kAfterSeparator
                           : b.backtrack();
                break;
            case kAfterSeparator:
                b.savescptr(kAfterSeparator, kMid);
                step = kDigits;
                break;
            case kDigits:  // The run of digits after it, as long as it goes;
                           // with none, the separator is no decimal comma.
                if (!takes(b, Stream::inp, kCharacterType, kDigit)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kAfterDigits);
                step = kDigits;
                break;
            case kAfterDigits:
                b.savescptr(kAfterDigits, kEnd);
                step = 6;
                break;
            case 6:  // The decimal digits say 1 and 2 masculine and their
                     // two-digit words as cardinals; the comma is said.
                b.copyvar(gm::number_kind, gm::decimal_kind);
                b.lpta_rpta_loadp(kStart, kMid);
                step = b.insert_2pt_s(Stream::inp, 9, constant::numbers::decimal_word, 0) == 0 ? 8 : b.backtrack();
                break;
            case 8:  // Two digits, the first not 0, are a number (vírgula
                     // quatorze); others go digit by digit (vírgula zero
                     // cinco).
                b.starttest(kDigitByDigit);
                if (!scan_right_from(b, Stream::inp, kMid) || unit_has(b, Stream::inp, kName, kZero) || !passes(b) ||
                    !passes(b) || !scan_is_at(b, kEnd)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"convert_por_double">(kMid, kEnd);
                step = kRead;
                break;
            case kDigitByDigit:
                b.call<"single_chars">(kMid, kEnd);
                step = kRead;
                break;
            case kRead:
                b.copyvar(gm::last_token_kind, gm::number_token_kind);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step, kNoDecimals);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("add_por_point_digits", kPointDigitsFrame), &add_por_point_digits_steps>)

}  // namespace lorvana
