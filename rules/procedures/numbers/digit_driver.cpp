// Rule module f61_19, the digit driver: a token that begins with a digit
// goes to the language's number reading, which calls back into
// convert_digits for an ordinary number. There the integer digits are
// counted and their group separators made uniform, an ordinal is
// recognised, the number is read by its digit count (an ordinal written
// plural, 2os, with its last word plural), and the end moves past an
// ordinal's mark. Afterwards the number is split from whatever
// follows it in the token. The readers' answers are not looked at: a
// number is read as far as they go.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
using cell_arithmetic::add_to;
using number_words::put_before;
using number_words::reading_ordinal;
using scan_steps::keep_scan_place;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kWordNumber = field_of(Stream::word, "number");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

// The group separator (1.500) and the alternative separator that the
// count turns into it (1 500).
constexpr Constant kGroupSeparator = constant::text_input::period;
constexpr Constant kAlternativeSeparator = constant::text_input::space_tested;
constexpr Constant kDigitOne{static_cast<std::uint16_t>(constant::number_conversion::digit_zero.index + 1)};

// The digits between an alternative separator and the number's start or
// its last separator, at most, for the separator to join two groups:
// "1 500" is one number, "2023 100" two.
constexpr std::int32_t kLongestGroup = 3;

// The longest number read as a number; a longer one is spelled out.
constexpr std::int32_t kLongestReadNumber = 15;

// Every procedure here but count_digits: the number's start and its end
// (in-out); reset_enum_ptr takes the end alone.
constexpr auto kNumberFrame = frame(kPointer, kPointer);
constexpr auto kPositionFrame = frame(kPointer);
// convert_digits: the start, the end (in-out), and where an ordinal's last
// word ends.
constexpr auto kConvertFrame = frame(kPointer, kPointer, kPointer);
// count_digits: the start, the cursor (the end's slot, handed back), the
// place after the unit looked at, whether a group separator was seen, and
// the digits since the start or the last separator.
constexpr auto kCountFrame = frame(kPointer, kPointer, kPointer, kShort, kShort);

constexpr Local kStart = kNumberFrame[0];  // parameter 1
constexpr Local kEnd = kNumberFrame[1];    // parameter 2 (in-out)

// Is the unit at the scan a digit? The scan does not move.
bool digit_at_scan(RuleBody& b) { return unit_has(b, Stream::inp, kCharacterType, kDigit); }

// Was the number's word marked plural where it was told an ordinal (2os)?
bool written_plural(RuleBody& b) {
    b.npush_v(field(gm::word_token, kWordNumber));
    b.ncompare_s(kPlural);
    return b.testeq() == 0;
}

// Do three digits follow `at`? The scan then stands after them.
bool three_digits_after(RuleBody& b, Var at) {
    return scan_right_from(b, Stream::inp, at) && takes(b, Stream::inp, kCharacterType, kDigit) &&
           takes(b, Stream::inp, kCharacterType, kDigit) && takes(b, Stream::inp, kCharacterType, kDigit);
}

std::int32_t convert_digits_to_words_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // Only a token that begins with a digit is a number; anything else is
    // left to the next token rules, untouched.
    if (!(scan_right_from(b, Stream::inp, kStart) && takes(b, Stream::inp, kCharacterType, kDigit))) {
        return b.fail();
    }
    b.copyvar(gm::last_token_kind, gm::number_token_kind);
    // The language reads it and says where its reading ended.
    b.call<"convert_lang_digits_to_words">(kStart, kEnd);
    // A hyphen and a second number after it (10-20) are read with it;
    // otherwise what follows in the token becomes a token of its own.
    if (b.call<"hyphen_between_nums">(kStart, kEnd) != 0) b.call<"separate_tokens">(kEnd);
    b.write_back(kEnd, 2);
    return b.succeed();
}

std::int32_t convert_digits_steps(RuleBody& b) {
    constexpr Local kWordEnd = kConvertFrame[2];
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kWordEnd);
    b.no_fence();
    // Each sees the end the one before handed back.
    b.call<"count_digits">(kStart, kEnd);
    b.call<"get_number_info">(kStart, kEnd);
    b.call<"convert_numbers">(kStart, kEnd);
    // judgement: convert_digits an ordinal whose typed mark was plural (2os) says its last word plural whatever follows it; the word end after it is the blank its reader wrote
    if (reading_ordinal(b) && written_plural(b) &&
        string_before(b, Stream::inp, kEnd, constant::text_input::blank_char)) {
        keep_scan_place(b, 1, kWordEnd);
        put_before(b, kWordEnd, {constant::numbers::plural_ending, 2});
    }
    b.call<"reset_enum_ptr">(kEnd);
    b.write_back(kEnd, 2);
    return b.succeed();
}

std::int32_t count_digits_steps(RuleBody& b) {
    constexpr Local kFirst = kCountFrame[0];    // parameter 1
    constexpr Local kCursor = kCountFrame[1];   // parameter 2 (handed back)
    constexpr Local kNext = kCountFrame[2];     // the place after the unit looked at
    constexpr Local kGrouped = kCountFrame[3];  // 1 once a group separator was seen
    constexpr Local kRun = kCountFrame[4];      // digits since the start or the last separator
    constexpr Label kPass = 3;
    constexpr Label kNextUnit = 4;
    constexpr Label kCounted = 5;
    b.bind(kFirst, 1);
    b.bind(kCursor, 2);
    b.pointer_local(kNext);
    b.numeric_local(kGrouped);
    b.numeric_local(kRun);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing counted yet.
                b.move_i(gm::number_is_one, 0);
                b.move_i(gm::total_digit_count, 0);
                b.move_i(gm::digit_count, 0);
                step = 2;
                break;
            case 2:  // No separator seen or put in; the walk starts at the start.
                b.move_i(gm::group_separator_inserted, 0);
                b.move_i(kGrouped, 0);
                b.copyvar(kCursor, kFirst);
                b.startloop(kCounted);
                step = kPass;
                break;
            case kPass:  // The unit right of the cursor; none: the walk ends.
                if (!(scan_right_from(b, Stream::inp, kCursor) && scan_steps::passes(b))) {
                    step = kCounted;
                    break;
                }
                keep_scan_place(b, kPass, kNext);
                // A group separator with a group of three digits after it
                // belongs to the number and is not counted.
                if (string_after(b, Stream::inp, kCursor, kGroupSeparator) && three_digits_after(b, kNext) &&
                    !digit_at_scan(b)) {
                    b.move_i(kGrouped, 1);
                    b.move_i(kRun, 0);
                    step = kNextUnit;
                    break;
                }
                // An alternative separator before the last group of three
                // digits becomes the group separator, unless the number
                // already had one: then it ends the number (1.234 500).
                // judgement: count_digits the alternative separator joins only after at most three digits since the number's start or its last separator, so a year and the next number stay two (2023 100)
                if (b.read(kRun) <= kLongestGroup &&
                    string_after(b, Stream::inp, kCursor, kAlternativeSeparator) && three_digits_after(b, kNext) &&
                    !digit_at_scan(b) && !(b.test_string_s(Stream::inp, 1, kGroupSeparator) == 0 && digit_at_scan(b))) {
                    if (b.read(kGrouped) == 1) {
                        step = kCounted;
                        break;
                    }
                    b.lpta_loadp(kCursor);
                    b.rpta_loadp(kNext);
                    b.insert_2pt_s(Stream::inp, 1, kGroupSeparator, 0);
                    b.move_i(gm::group_separator_inserted, 1);
                    b.move_i(kRun, 0);
                    step = kNextUnit;
                    break;
                }
                // Anything else but a digit ends the number.
                if (!(scan_right_from(b, Stream::inp, kCursor) && digit_at_scan(b))) {
                    step = kCounted;
                    break;
                }
                add_to(b, gm::digit_count, 1);
                add_to(b, kRun, 1);
                step = kNextUnit;
                break;
            case kNextUnit:  // The cursor moves over the unit; at the end of the input the walk ends.
                step = b.forall_adv_over_r(kCounted, kPass, kPass, Stream::inp, kCursor) == 2 ? b.backtrack()
                                                                                                : kCounted;
                break;
            case kCounted:  // The number's count; a lone digit one is told.
                b.copyvar(gm::total_digit_count, gm::digit_count);
                if (b.test_var_eq(gm::digit_count, 1) == 0 && string_before(b, Stream::inp, kCursor, kDigitOne)) {
                    b.copyvar(gm::number_is_one, gm::true_value);
                }
                b.write_back(kCursor, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t get_number_info_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // An ordinal is told by the globals; the end stays where it is.
    b.call<"identify_ordinal">(kEnd);
    b.write_back(kEnd, 2);
    return b.succeed();
}

std::int32_t convert_numbers_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // By the number's integer digits: one, two and three are read by the
    // language's own readers, up to fifteen group by group, more are
    // spelled out.
    const std::int32_t digits = b.read(gm::digit_count);
    if (digits == 1) {
        b.call<"convert_single_digit">(kStart, kEnd);
    } else if (digits == 2) {
        b.call<"convert_double">(kStart, kEnd);
    } else if (digits == 3) {
        b.call<"convert_hundreds">(kStart, kEnd);
    } else if (digits <= kLongestReadNumber) {
        b.call<"convert_large_numbers">(kStart, kEnd);
    } else {
        b.call<"spell_out_large_num">(kStart, kEnd);
    }
    b.write_back(kEnd, 2);
    return b.succeed();
}

std::int32_t reset_enum_ptr_steps(RuleBody& b) {
    constexpr Local kPosition = kPositionFrame[0];  // parameter 1 (in-out)
    b.bind(kPosition, 1);
    b.no_fence();
    // An ordinal's mark is read with it: the number ends after it.
    if (b.read(gm::number_kind) == b.read(gm::ordinal_kind)) b.copyvar(kPosition, gm::enum_ptr);
    b.write_back(kPosition, 1);
    return b.succeed();
}

}  // namespace

// Until the language reads a number, a number token would be taken again
// and again without its end moving.
LORVANA_RULE_BODY_NEEDING((convert_por_digits_to_words), BodyOf<body_shape("convert_digits_to_words", kNumberFrame), &convert_digits_to_words_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_digits", kConvertFrame), &convert_digits_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("count_digits", kCountFrame), &count_digits_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_number_info", kNumberFrame), &get_number_info_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_numbers", kNumberFrame), &convert_numbers_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_enum_ptr", kPositionFrame), &reset_enum_ptr_steps>)

}  // namespace lorvana
