// Rule module f61_19, numbers read group by group: convert_large_numbers
// splits the integer digits into groups of three from the right and reads
// each with its word for a power of a thousand; spell_out_large_num spells
// a number too long to read (with the letters glued to it);
// insert_single_digit and convert_1_or_2_digits read a one- or two-digit
// run (a leading group, the hours and minutes of a time, a day).
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::takes;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");

// convert_large_numbers: the digits, where the group being read ends, the
// divisor 3 and the group's size.
constexpr auto kLargeFrame = frame(kPointer, kPointer, kPointer, kShort, kInt);
// spell_out_large_num, insert_single_digit, convert_1_or_2_digits: the digits.
constexpr auto kDigitsFrame = frame(kPointer, kPointer);

std::int32_t convert_large_numbers_steps(RuleBody& b) {
    constexpr Local kStart = kLargeFrame[0];     // parameter 1, the start of the group being read
    constexpr Local kEnd = kLargeFrame[1];       // parameter 2
    constexpr Local kGroupEnd = kLargeFrame[2];  // after the group being read
    constexpr Local kThree = kLargeFrame[3];
    constexpr Local kHead = kLargeFrame[4];  // the digits of the group being read
    constexpr Label kPass = 2;
    constexpr Label kGroupRead = 4;
    constexpr Label kDone = 7;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kGroupEnd);
    b.numeric_local(kThree);
    b.numeric_local(kHead);
    b.no_fence();
    // The group of `count` digits from the group's start: its end is kept;
    // false when the digits are not all there.
    auto group_of = [&](std::int32_t count) {
        if (!scan_right_from(b, Stream::inp, kStart) || !passes(b) || (count >= 2 && !passes(b)) ||
            (count >= 3 && !passes(b))) {
            return false;
        }
        scan_steps::keep_scan_place(b, kGroupRead, kGroupEnd);
        return true;
    };
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // One pass per group, from the left.
                b.move_i(kHead, 0);
                b.startloop(kDone);
                step = kPass;
                break;
            case kPass:  // The last three digits end the number.
                if (b.test_var_le(gm::digit_count, 3) == 0) {
                    b.call<"convert_hundreds">(kStart, kEnd);
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                step = 3;
                break;
            case 3:  // The leading group holds what is left over after
                     // groups of three: one, two or three digits.
                b.move_i(kThree, 3);
                b.modulo(gm::digit_count, kThree, kHead);
                if (b.test_var_eq(kHead, 0) == 0) b.move_i(kHead, 3);
                // judgement: convert_large_numbers a group that cannot be found ends the reading, the digits left as they are
                if (!group_of(b.read(kHead))) {
                    step = kDone;
                    break;
                }
                if (b.test_var_eq(kHead, 1) == 0) {
                    b.call<"insert_single_digit">(kStart, kGroupEnd);
                } else if (b.test_var_eq(kHead, 2) == 0) {
                    b.call<"convert_double">(kStart, kGroupEnd);
                } else {
                    b.call<"convert_hundreds">(kStart, kGroupEnd);
                }
                step = kGroupRead;
                break;
            case kGroupRead:  // The group's power of a thousand; the start
                              // moves on to the next group.
                b.call<"insert_lang_large_number">(kStart, kGroupEnd);
                b.assign(gm::digit_count, b.read(gm::digit_count) - b.read(kHead));
                step = 5;
                break;
            case 5:  // The next group.
                step = b.while_iterate(kPass, kPass) == 2 ? b.backtrack() : kPass;
                break;
            case kDone:
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t spell_out_large_num_steps(RuleBody& b) {
    constexpr Local kStart = kDigitsFrame[0];  // parameter 1
    constexpr Local kEnd = kDigitsFrame[1];    // parameter 2
    constexpr Label kLetters = 2;
    constexpr Label kAfterLetters = 3;
    constexpr Label kSpell = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The letters glued to the digits are spelled with them.
                b.starttest(kSpell);
                step = scan_right_from(b, Stream::inp, kEnd) ? kLetters : b.backtrack();
                break;
            case kLetters:  // Over one more letter; after the last one the
                            // scan stands where the last step left it.
                b.bspush_ca_scan(kAfterLetters);
                step = takes(b, Stream::inp, kCharacterType, kLetter) ? kLetters : b.backtrack();
                break;
            case kAfterLetters:
                scan_steps::keep_scan_place(b, kAfterLetters, kEnd);
                step = kSpell;
                break;
            case kSpell:  // Every character, one by one.
                b.call<"spell_out_alphanum">(kStart, kEnd);
                // judgement: spell_out_large_num the spelled words are numerals, so that its 1 is no article
                number_words::digit_names_are_numerals(b);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t insert_single_digit_steps(RuleBody& b) {
    constexpr Local kStart = kDigitsFrame[0];  // parameter 1
    constexpr Local kEnd = kDigitsFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // The digit's name, in the gender the name's rules settle for it.
    b.call<"char_name">(kStart, kEnd);
    return b.succeed();
}

std::int32_t convert_1_or_2_digits_steps(RuleBody& b) {
    constexpr Local kStart = kDigitsFrame[0];  // parameter 1
    constexpr Local kEnd = kDigitsFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // One digit is said by its name, two as a number.
    if (scan_right_from(b, Stream::inp, kStart) && passes(b) && scan_is_at(b, kEnd)) {
        b.call<"char_name">(kStart, kEnd);
    } else {
        b.call<"convert_double">(kStart, kEnd);
    }
    b.write_back(kEnd, 2);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_large_numbers", kLargeFrame), &convert_large_numbers_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("spell_out_large_num", kDigitsFrame), &spell_out_large_num_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_single_digit", kDigitsFrame), &insert_single_digit_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_1_or_2_digits", kDigitsFrame), &convert_1_or_2_digits_steps>)

}  // namespace lorvana
