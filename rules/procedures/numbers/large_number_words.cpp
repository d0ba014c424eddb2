// Rule module f61_35, the words of large numbers and of one and two:
// insert_por_large_number writes mil, milhão, bilhão or trilhão (or their
// ordinals) after a group; por_1_and_2 says 1 and 2 in the gender their
// context asks for, or leaves them for the noun that follows; insert_1_2
// writes um, uma, dois or duas.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
namespace kn = constant::numbers;
using number_words::takes_digit;
using place_tests::same_value;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::unit_has;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kFraction = value_of(Stream::inp, "character_type", "fraction");
constexpr std::uint8_t kReproc = field_of(Stream::word, "reproc");
constexpr std::uint8_t kGenderPending = value_of(Stream::word, "reproc", "gendr");
constexpr std::uint8_t kRomanPending = value_of(Stream::word, "reproc", "roman");

constexpr Constant kTwoZeros = constant::annotations::emphasis_code;     // "00"
constexpr Constant kGroupSeparator = constant::text_input::period;       // "."
constexpr Constant kWordSeparator = constant::text_input::space_tested;  // " "

bool kind_is(RuleBody& b, Var kind) { return same_value(b, gm::number_kind, kind); }
bool ordinal(RuleBody& b) { return kind_is(b, gm::ordinal_kind); }

// ---- insert_por_large_number ---------------------------------------------

constexpr auto kLargeWordFrame = frame(kPointer, kPointer);
constexpr Local kGroupStart = kLargeWordFrame[0];  // parameter 1 (in-out)
constexpr Local kGroupEnd = kLargeWordFrame[1];    // parameter 2

// The word goes right after the group.
void word_after_group(RuleBody& b, Constant word, std::uint8_t length) {
    b.rpta_loadp(kGroupEnd);
    b.insert_l(Stream::inp, length, word, 0);
}

// Is the group, as read, of value one? Its words then begin with the word
// for 1; a group 001 keeps its two zeros before it (um bilhão e um milhão).
bool group_of_one(RuleBody& b) {
    return string_after(b, Stream::inp, kGroupStart, kn::group_of_one, 2) ||
           (string_after(b, Stream::inp, kGroupStart, kTwoZeros, 2) &&
            b.test_string_s(Stream::inp, 2, kn::group_of_one) == 0);
}

std::int32_t insert_por_large_number_steps(RuleBody& b) {
    constexpr Label kSeparator = 5;
    constexpr Label kSeparatorTest = 6;
    constexpr Label kNextGroup = 7;
    constexpr Label kDone = 8;
    b.bind(kGroupStart, 1);
    b.bind(kGroupEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A group of three zeros says no word.
                step = string_before(b, Stream::inp, kGroupEnd, kn::three_zeros, 3) && scan_is_at(b, kGroupStart)
                           ? kSeparator
                           : 2;
                break;
            case 2: {  // The word of the group's power of a thousand: the
                       // digits still to read, this group's included, tell it.
                const bool thousands = b.test_var_le(gm::digit_count, 6) == 0;
                const bool millions = b.test_var_le(gm::digit_count, 9) == 0;
                const bool billions = b.test_var_le(gm::digit_count, 12) == 0;
                if (ordinal(b)) {
                    if (thousands) {
                        word_after_group(b, kn::ordinal_thousand, 5);
                    } else if (millions) {
                        word_after_group(b, kn::ordinal_million, 8);
                    } else if (billions) {
                        word_after_group(b, kn::ordinal_billion, 8);
                    } else {
                        word_after_group(b, kn::ordinal_trillion, 9);
                    }
                    b.call<"insert_ordinal_ending">(kGroupEnd, gm::number_gender);
                } else if (thousands) {
                    word_after_group(b, kn::thousand_word, 6);
                } else {
                    if (millions) {
                        word_after_group(b, kn::million_stem, 6);
                    } else if (billions) {
                        word_after_group(b, kn::billion_stem, 6);
                    } else {
                        word_after_group(b, kn::trillion_stem, 7);
                    }
                    if (group_of_one(b)) {
                        word_after_group(b, kn::large_singular, 4);
                    } else {
                        word_after_group(b, kn::large_plural, 5);
                    }
                }
                step = kSeparator;
                break;
            }
            case kSeparator:  // The next group begins after the group
                              // separator, if one follows.
                b.starttest(kDone);
                step = scan_right_from(b, Stream::inp, kGroupEnd) ? kSeparatorTest : b.backtrack();
                break;
            case kSeparatorTest:
                b.bspush_ca_scan(kNextGroup);
                step = b.test_string_s(Stream::inp, 1, kGroupSeparator) == 0 ? kNextGroup : b.backtrack();
                break;
            case kNextGroup:
                b.savescptr(kNextGroup, kGroupStart);
                step = kDone;
                break;
            case kDone:
                b.write_back(kGroupStart, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- insert_1_2 -----------------------------------------------------------

constexpr auto kOneTwoFrame = frame(kPointer, kPointer, kShort, kShort);

std::int32_t insert_1_2_steps(RuleBody& b) {
    constexpr Local kStart = kOneTwoFrame[0];   // parameter 1
    constexpr Local kEnd = kOneTwoFrame[1];     // parameter 2
    constexpr Local kGender = kOneTwoFrame[2];  // parameter 3
    constexpr Local kValue = kOneTwoFrame[3];   // parameter 4
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kGender, 3);
    b.bind(kValue, 4);
    b.no_fence();
    // The word takes the digit's place; the feminine whenever the
    // masculine is not asked for or cannot be put there.
    auto put = [&](Constant word, std::uint8_t length) {
        b.lpta_rpta_loadp(kStart, kEnd);
        return b.insert_2pt_s(Stream::inp, length, word, 0) == 0;
    };
    const bool masculine = same_value(b, kGender, gm::masculine_gender);
    if (b.test_var_eq(kValue, 1) == 0) {
        if ((masculine && put(kn::one_masculine, 3)) || put(kn::one_feminine, 4)) return b.succeed();
        return b.fail();
    }
    if ((masculine && put(kn::two_masculine, 4)) || put(kn::two_feminine, 4)) return b.succeed();
    return b.fail();
}

// ---- por_1_and_2 ----------------------------------------------------------

constexpr auto kOneOrTwoFrame = frame(kPointer, kPointer, kShort, kShort);
constexpr Local kDigitStart = kOneOrTwoFrame[0];  // parameter 1
constexpr Local kDigitEnd = kOneOrTwoFrame[1];    // parameter 2
constexpr Local kValue = kOneOrTwoFrame[2];       // parameter 3: 1 or 2
constexpr Local kGender = kOneOrTwoFrame[3];      // the gender said

void say(RuleBody& b, Var gender) {
    b.copyvar(kGender, gender);
    b.call<"insert_1_2">(kDigitStart, kDigitEnd, kGender, kValue);
}
void masculine(RuleBody& b) { say(b, gm::masculine_gender); }
void feminine(RuleBody& b) { say(b, gm::feminine_gender); }
void currency_gender(RuleBody& b) { say(b, gm::number_gender); }

// The digit becomes a letter of a word whose form some later rule settles.
bool marked_pending(RuleBody& b) {
    b.lpta_rpta_loadp(kDigitStart, kDigitEnd);
    return b.mark_s(Stream::inp, kCharacterType, kLetter, 0) == 0;
}
void pending(RuleBody& b, std::uint8_t mark) {
    b.npush_s(mark);
    b.npop(field(gm::word_token, kReproc));
}

// A lone thousand: 1 000 is mil, and so is the 001 of 1 001 000 (um
// milhão e mil), but not the 1 of 21 000 or 201 000.
bool lone_thousand(RuleBody& b) {
    if (b.test_var_eq(kValue, 1) != 0) return false;
    if (b.test_var_eq(gm::digit_count, 4) == 0) return true;
    return b.test_var_eq(gm::digit_count, 6) == 0 && string_before(b, Stream::inp, kDigitStart, kTwoZeros, 2);
}

bool millions_ahead(RuleBody& b) { return b.test_var_gt(gm::digit_count, 6) == 0; }
bool thousands_ahead(RuleBody& b) { return b.test_var_gt(gm::digit_count, 3) == 0; }
// Before mil, a noun may follow only a number that ends at a word: past
// the group of three digits after the leading one (with its period, if
// written) the word separator follows, or nothing: 2.000 pessoas, 22000
// pessoas, but not 2024/0001234.
bool thousands_before_word(RuleBody& b) {
    if (!thousands_ahead(b)) return false;
    if (!scan_right_from(b, Stream::inp, kDigitEnd)) return true;
    // The group's period where it is written; without one the scan stays.
    b.test_string_s(Stream::inp, 1, constant::text_input::period);
    if (!(takes_digit(b) && takes_digit(b) && takes_digit(b))) return false;
    return b.test_string_s(Stream::inp, 1, constant::text_input::space_tested) == 0 || !passes(b);
}

// The word right after the digit leaves its gender open: the word
// separator or a fraction follows, or nothing does.
bool open_after(RuleBody& b) {
    // judgement: por_1_and_2 no unit after the digit leaves the gender open, as a scan that cannot start does
    if (!scan_right_from(b, Stream::inp, kDigitEnd) || !passes(b)) return true;
    return string_after(b, Stream::inp, kDigitEnd, kWordSeparator) ||
           (scan_right_from(b, Stream::inp, kDigitEnd) && unit_has(b, Stream::inp, kCharacterType, kFraction));
}

constexpr Label kOpenGender = 30;
constexpr Label kSaid = 31;

// The rules in order; the first that holds decides. A money amount takes
// the currency's gender, but not before a million word: dois milhões de
// libras. Before a thousands word the gender is the noun's, as it is for
// a lone number (duas mil pessoas): only the million words are nouns of
// their own. A number that runs on into other signs has no noun after it
// and stays masculine (2024/0001234: dois mil e vinte e quatro barra).
constexpr ListRule kOneOrTwoRules[] = {
    // judgement: por_1_and_2 the lone thousand comes first, so that money says mil too (R$ 1.500)
    {lone_thousand},
    // judgement: por_1_and_2 in money a group before a million word is masculine
    {[](RuleBody& b) { return kind_is(b, gm::money_kind) && millions_ahead(b); }, masculine},
    {[](RuleBody& b) { return kind_is(b, gm::money_kind); }, currency_gender},
    {[](RuleBody& b) { return kind_is(b, gm::time_kind); }, feminine},
    {[](RuleBody& b) { return kind_is(b, gm::time_minutes_kind); }, masculine},
    {[](RuleBody& b) { return kind_is(b, gm::decimal_kind); }, masculine},
    {[](RuleBody& b) { return kind_is(b, gm::roman_kind) && marked_pending(b); },
     [](RuleBody& b) { pending(b, kRomanPending); }},
    {[](RuleBody& b) { return kind_is(b, gm::date_kind); }, masculine},
    {millions_ahead, masculine},
    // judgement: por_1_and_2 before mil the gender is left to the noun, as for a lone number
    {thousands_before_word, nullptr, kOpenGender},
    {thousands_ahead, masculine},
    {[](RuleBody& b) { return kind_is(b, gm::fraction_kind); }, masculine},
    {[](RuleBody& b) { return !open_after(b); }, masculine},
};
constexpr RuleList kOneOrTwo = rule_list(1, kOneOrTwoRules, kSaid, kOpenGender, nullptr);

std::int32_t por_1_and_2_steps(RuleBody& b) {
    b.bind(kDigitStart, 1);
    b.bind(kDigitEnd, 2);
    b.bind(kValue, 3);
    b.numeric_local(kGender);
    b.no_fence();
    b.copyvar(kGender, gm::masculine_gender);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kOneOrTwo)) continue;
        switch (step) {
            case kOpenGender:  // After a slash (km/2) it is masculine; else
                               // the digit waits for the noun after it.
                if (same_value(b, gm::prev_token_kind, gm::slash_token_kind)) {
                    masculine(b);
                    return b.succeed();
                }
                if (!marked_pending(b)) return b.fail();
                pending(b, kGenderPending);
                return b.succeed();
            case kSaid:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("insert_por_large_number", kLargeWordFrame), &insert_por_large_number_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_1_2", kOneTwoFrame), &insert_1_2_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_1_and_2", kOneOrTwoFrame), &por_1_and_2_steps>)

}  // namespace lorvana
