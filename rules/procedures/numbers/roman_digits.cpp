// Rule module f61_19, the value of a Roman numeral: convert_roman_nums
// takes a run of numeral letters that fills its span exactly and follows
// the strict form (at most three thousands; each lower order nothing, its
// nine, its four, its five with up to three ones, or one to three ones)
// and puts the decimal digits of its value in its place (xxi 21, mcd
// 1400, m 1000), so that the number reading can say them. Anything else
// is left as it was.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
namespace kn = constant::numbers;
namespace kp = constant::phonology;
using cell_arithmetic::add_to;
using place_tests::different_places;
using scan_steps::keep_scan_place;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::string_after;

// convert_roman_nums: the span, the parse's cursor, and the digits of the
// thousands, hundreds, tens and units.
constexpr auto kRomanFrame = frame(kPointer, kPointer, kPointer, kShort, kShort, kShort, kShort);
constexpr Local kStart = kRomanFrame[0];   // parameter 1
constexpr Local kEnd = kRomanFrame[1];     // parameter 2
constexpr Local kCursor = kRomanFrame[2];  // how far the numeral is read
constexpr Local kThousands = kRomanFrame[3];
constexpr Local kHundreds = kRomanFrame[4];
constexpr Local kTens = kRomanFrame[5];
constexpr Local kUnits = kRomanFrame[6];

// The numeral letters, the highest first.
constexpr Constant kLetters[] = {kp::m, kp::d, kp::c, kp::l, kp::x, kp::v, kp::i};

// One order below the thousands: its digit, its pairs for nine and four,
// and its letters for five and for one.
struct Order {
    Local digit;
    Constant nine;
    Constant four;
    Constant five;
    Constant one;
};
constexpr Order kOrders[] = {
    {kHundreds, kn::roman_900, kn::roman_400, kp::d, kp::c},
    {kTens, kn::roman_90, kn::roman_40, kp::l, kp::x},
    {kUnits, kn::roman_9, kn::roman_4, kp::v, kp::i},
};

// The digit d written before the last one: its typed text.
constexpr Constant typed_digit(std::int32_t d) {
    return Constant{static_cast<std::uint16_t>(kn::digit_before_0.index + d)};
}

// Is one of the numeral letters next at the scan? A match steps past it.
bool numeral_letter(RuleBody& b) {
    for (Constant letter : kLetters) {
        if (b.test_string_s(Stream::inp, 1, letter) == 0) return true;
    }
    return false;
}

// Does `text` follow the cursor? A match moves the cursor past it.
bool read_at_cursor(RuleBody& b, Label step, Constant text, std::uint8_t length) {
    if (!string_after(b, Stream::inp, kCursor, text, length)) return false;
    keep_scan_place(b, step, kCursor);
    return true;
}

// Up to three letters `one` at the cursor, each adding 1 to the digit.
void ones(RuleBody& b, Label step, Local digit, Constant one) {
    for (int k = 0; k < 3 && read_at_cursor(b, step, one, 1); ++k) add_to(b, digit, 1);
}

// The groups in their order, each optional, the first alternative that
// matches taken: the thousands, then per order its nine, its four, or its
// five and ones.
void parse(RuleBody& b, Label step) {
    b.copyvar(kCursor, kStart);
    ones(b, step, kThousands, kp::m);
    for (const Order& order : kOrders) {
        if (read_at_cursor(b, step, order.nine, 2)) {
            b.assign(order.digit, 9);
        } else if (read_at_cursor(b, step, order.four, 2)) {
            b.assign(order.digit, 4);
        } else {
            if (read_at_cursor(b, step, order.five, 1)) b.assign(order.digit, 5);
            ones(b, step, order.digit, order.one);
        }
    }
}

std::int32_t convert_roman_nums_steps(RuleBody& b) {
    constexpr Label kLetterRun = 1;
    constexpr Label kNextLetter = 2;
    constexpr Label kRunEnds = 3;
    constexpr Label kRead = 4;
    constexpr Label kWrite = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kCursor);
    for (Local digit : {kThousands, kHundreds, kTens, kUnits}) b.numeric_local(digit);
    b.no_fence();
    for (Label step = kLetterRun;;) {
        switch (step) {
            case kLetterRun:  // Numeral letters only: one right after the start ...
                for (Local digit : {kThousands, kHundreds, kTens, kUnits}) b.move_i(digit, 0);
                if (!scan_right_from(b, Stream::inp, kStart) || !numeral_letter(b)) return b.fail();
                step = kNextLetter;
                break;
            case kNextLetter:  // ... and as many more as follow, each given back
                               // in turn ...
                b.bspush_ca_scan(kRunEnds);
                step = numeral_letter(b) ? kNextLetter : b.backtrack();
                break;
            case kRunEnds:  // ... up to the end exactly.
                step = scan_is_at(b, kEnd) ? kRead : b.backtrack();
                break;
            case kRead:  // The pattern must take the whole run, and the
                         // value must not be 0.
                parse(b, step);
                if (different_places(b, kCursor, kEnd)) return b.fail();
                if (b.read(kThousands) + b.read(kHundreds) + b.read(kTens) + b.read(kUnits) == 0) return b.fail();
                step = kWrite;
                break;
            case kWrite: {  // Only now is the structure changed: the letters
                            // give way to the units digit, and each higher
                            // digit up to the first that is not 0 goes in
                            // before the ones written (mcd: 0, 00, 400, 1400).
                b.copyvar(gm::last_token_kind, gm::number_token_kind);
                b.lpta_rpta_loadp(kStart, kEnd);
                b.delete_2pt(Stream::inp, 0);
                b.lpta_rpta_loadp(kStart, kEnd);
                b.insert_2pt_s(Stream::inp, 1, number_words::digit(b.read(kUnits)), 0);
                const Local higher[] = {kTens, kHundreds, kThousands};
                int written = 0;
                for (int k = 0; k < 3; ++k) {
                    if (b.read(higher[k]) != 0) written = k + 1;
                }
                for (int k = 0; k < written; ++k) {
                    b.lpta_loadp(kStart);
                    b.insert_r(Stream::inp, 2, typed_digit(b.read(higher[k])), 0);
                }
                return b.succeed();
            }
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_roman_nums", kRomanFrame), &convert_roman_nums_steps>)

}  // namespace lorvana
