// Rule module f61_35, the Portuguese reading of a digit token: a time or a
// date first; a token that begins with 0 is spelled digit by digit (0123,
// zero um dois três); any other goes to the number driver. Decimal digits
// or a fraction may follow a cardinal.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
using number_words::digit_right_of;
using number_words::reading_ordinal;
using scan_steps::passes;
using scan_steps::unit_has;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");

// convert_por_digits_to_words: the places around the token.
constexpr auto kTokenFrame = frame(kPointer, kPointer);

std::int32_t convert_por_digits_to_words_steps(RuleBody& b) {
    constexpr Local kStart = kTokenFrame[0];  // parameter 1
    constexpr Local kEnd = kTokenFrame[1];    // parameter 2 (in and out)
    constexpr Label kTimeOrDate = 1;
    constexpr Label kLeadingZero = 4;
    constexpr Label kNumber = 5;
    constexpr Label kWhatFollows = 6;
    constexpr Label kDone = 7;
    constexpr Label kDigitRun = 41;
    constexpr Label kRunEnd = 42;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = kTimeOrDate;;) {
        switch (step) {
            case kTimeOrDate:  // A time or a date is not read as a number.
                if (b.call<"convert_por_time">(kStart, kEnd) == 0 || b.call<"convert_por_date">(kStart, kEnd) == 0) {
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                step = kLeadingZero;
                break;
            case kLeadingZero:  // A leading 0 and the digits after it ...
                b.starttest(kNumber);
                step = digit_right_of(b, kStart, 0) ? kDigitRun : b.backtrack();
                break;
            case kDigitRun:  // ... up to the last digit of the run ...
                b.bspush_ca_scan(kRunEnd);
                step = unit_has(b, Stream::inp, kCharacterType, kDigit) && passes(b) ? kDigitRun : b.backtrack();
                break;
            case kRunEnd:  // ... are spelled one by one.
                b.savescptr(kRunEnd, kEnd);
                b.call<"single_chars">(kStart, kEnd);
                // judgement: convert_por_digits_to_words the words of a spelled run are numerals, so that its 1 is no article
                number_words::digit_names_are_numerals(b);
                step = kWhatFollows;
                break;
            case kNumber:  // Any other number, by the driver.
                b.call<"convert_digits">(kStart, kEnd);
                step = kWhatFollows;
                break;
            case kWhatFollows:  // A cardinal's decimal digits or fraction; with
                                // neither, the number stays "one" for the word
                                // after it (1 grau).
                if (!reading_ordinal(b) && b.call<"add_por_point_digits">(kEnd, kEnd) != 0 &&
                    b.call<"process_por_fraction">(kEnd, kEnd) != 0) {
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                step = kDone;
                break;
            case kDone:
                b.assign(gm::number_is_one, 0);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_digits_to_words", kTokenFrame), &convert_por_digits_to_words_steps>)

}  // namespace lorvana
