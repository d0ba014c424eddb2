// Rule module f61_35, the Portuguese hundreds: one group of three digits
// said as its hundreds word, the hundreds ending (duzentos, duzentas) now
// or once the noun after the number is known, the "e" between hundreds
// and tens (cento e dez) and the one in front of a group that follows a
// thousands or millions word (mil e cem, um milhão e quinhentos mil), and
// the masculine or feminine endings of number words.
//
// The zeros of a group that ends in them keep their place: they are no
// letters, so no word is built over them and they are not heard.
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
using number_words::digit_left_of;
using number_words::digit_right_of;
using number_words::put_before;
using number_words::put_between;
using number_words::reading_ordinal;
using number_words::Word;
using place_tests::same_value;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using rule_lists::run_listed_rule;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_right_from;
using scan_steps::string_after;

constexpr Constant kThreeZeros = kn::three_zeros;
constexpr Constant kTwoZeros = constant::annotations::emphasis_code;  // "00"
constexpr Constant kPercentSign = constant::word_classes::trace_percent;
constexpr Word kHundredsOf1xx{kn::hundreds_1xx, 6};    // cento
constexpr Word kOneHundred{kn::word_100, 4};           // cem
constexpr Word kOrdinalHundred{kn::ordinal_100, 5};    // cent(ésimo)
constexpr Word kAndBetween{kn::and_between, 3};        // cento e dez
constexpr Word kAndBeforeGroup{kn::and_before_group, 3};  // mil e cem

// The cardinal hundreds stems and, for an ordinal, the Latin ones, by
// digit.
constexpr Word kHundredsStems[10] = {
    {},
    {},
    {kn::hundreds_200, 6},
    {kn::hundreds_300, 7},
    {kn::hundreds_400, 10},
    {kn::hundreds_500, 8},
    {kn::hundreds_600, 8},
    {kn::hundreds_700, 8},
    {kn::hundreds_800, 8},
    {kn::hundreds_900, 8},
};
constexpr Word kOrdinalHundredsStems[10] = {
    {},
    {},
    {kn::ordinal_200, 6},
    {kn::ordinal_300, 7},
    {kn::ordinal_400, 11},
    {kn::ordinal_500, 8},
    {kn::ordinal_600, 7},
    {kn::ordinal_700, 10},
    {kn::ordinal_800, 9},
    {kn::ordinal_900, 7},
};

// convert_por_hundreds: the places around the group, and the place after
// its hundreds digit.
constexpr auto kHundredsFrame = frame(kPointer, kPointer, kPointer);
constexpr Local kStart = kHundredsFrame[0];  // parameter 1
constexpr Local kEnd = kHundredsFrame[1];    // parameter 2 (in and out)
constexpr Local kMid = kHundredsFrame[2];    // after the hundreds digit

// The hundreds digit is D, and its stem takes its place.
template <int D>
bool hundreds_stem_of(RuleBody& b) {
    const Word stem = reading_ordinal(b) ? kOrdinalHundredsStems[D] : kHundredsStems[D];
    return digit_left_of(b, kMid, D) && put_between(b, kStart, kMid, stem);
}

constexpr ListRule kHundredsRules[] = {
    {&hundreds_stem_of<2>}, {&hundreds_stem_of<3>}, {&hundreds_stem_of<4>}, {&hundreds_stem_of<5>},
    {&hundreds_stem_of<6>}, {&hundreds_stem_of<7>}, {&hundreds_stem_of<8>}, {&hundreds_stem_of<9>},
};
constexpr Label kFirstStem = 20;
constexpr Label kEnding = 7;
constexpr RuleList kHundredsList = rule_list(kFirstStem, kHundredsRules, kEnding);

// Do the two characters after the hundreds digit read 00?
bool whole_hundreds(RuleBody& b) { return string_after(b, Stream::inp, kMid, kTwoZeros, 2); }

std::int32_t convert_por_hundreds_steps(RuleBody& b) {
    constexpr Label kHundredsDigit = 2;
    constexpr Label kHundredOrdinal = 5;
    constexpr Label kOneHundredOnly = 51;
    constexpr Label kHundredAndMore = 52;
    constexpr Label kTensAndUnits = 8;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kMid);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kHundredsList)) continue;
        switch (step) {
            case 1:  // 000 says nothing; 0xx is read as its tens and units,
                     // with "e" in front of a group after the first (mil e
                     // quarenta). No later step goes back to the place
                     // after the 0 or after the hundreds digit: a test cuts
                     // their retries, or nothing is tried again.
                if (string_after(b, Stream::inp, kStart, kThreeZeros, 3)) {
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                if (digit_right_of(b, kStart, 0)) {
                    keep_scan_place(b, step, kMid);
                    b.call<"insert_e_before_hundreds">(kStart);
                    b.call<"convert_por_double">(kMid, kEnd);
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                step = kHundredsDigit;
                break;
            case kHundredsDigit:  // The place after the hundreds digit.
                if (scan_right_from(b, Stream::inp, kStart) && passes(b)) keep_scan_place(b, step, kMid);
                step = kHundredOrdinal;
                break;
            case kHundredOrdinal:  // The hundreds digit 1: centésimo ...
                if (!digit_left_of(b, kMid, 1)) {
                    step = kFirstStem;
                    break;
                }
                if (reading_ordinal(b) && put_between(b, kStart, kMid, kOrdinalHundred)) {
                    b.call<"insert_ordinal_ending">(kMid, gm::number_gender);
                    step = kTensAndUnits;
                    break;
                }
                step = kOneHundredOnly;
                break;
            case kOneHundredOnly:  // ... cem alone, its zeros left in place ...
                b.starttest(kHundredAndMore);
                if (!whole_hundreds(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"insert_e_before_hundreds">(kStart);
                if (!put_between(b, kStart, kMid, kOneHundred)) {
                    step = b.backtrack();
                    break;
                }
                b.write_back(kEnd, 2);
                return b.succeed();
            case kHundredAndMore:  // ... or cento before tens and units.
                step = put_between(b, kStart, kMid, kHundredsOf1xx) ? kTensAndUnits : b.backtrack();
                break;
            case kEnding:  // A stem of 2 to 9 hundreds (the list's rows) takes
                           // the ordinal ending, or its gender ending now or
                           // later.
                // judgement: convert_por_hundreds an ordinal of 200 to 999 takes the Latin stem (ducentésimo, trecentésimo), not the cardinal's (duzentésimo)
                if (reading_ordinal(b)) {
                    b.call<"insert_ordinal_ending">(kMid, gm::number_gender);
                } else {
                    b.call<"add_gender_to_hundreds">(kMid, kEnd, gm::number_gender);
                }
                step = kTensAndUnits;
                break;
            case kTensAndUnits:  // Whole hundreds end here (mil e duzentos);
                                 // otherwise the tens and units, with "e"
                                 // after a cardinal's hundreds word.
                if (whole_hundreds(b)) {
                    b.call<"insert_e_before_hundreds">(kStart);
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                b.call<"convert_por_double">(kMid, kEnd);
                if (!reading_ordinal(b)) put_before(b, kMid, kAndBetween);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// insert_e_before_hundreds: the start of the group.
constexpr auto kAndFrame = frame(kPointer);

std::int32_t insert_e_before_hundreds_steps(RuleBody& b) {
    constexpr Local kGroupStart = kAndFrame[0];  // parameter 1
    b.bind(kGroupStart, 1);
    b.no_fence();
    // judgement: insert_e_before_hundreds every group after the first takes the "e" (um milhão e quinhentos mil), not only the last; digit_count 0, as in money, never
    const std::int32_t left = b.read(gm::digit_count);
    if (!reading_ordinal(b) && left > 2 && left < b.read(gm::total_digit_count)) {
        put_before(b, kGroupStart, kAndBeforeGroup);
    }
    return b.succeed();
}

// add_gender_to_hundreds: the place after the stem, the group's end, and
// the gender of a money amount.
constexpr auto kGenderFrame = frame(kPointer, kPointer, kShort);

std::int32_t add_gender_to_hundreds_steps(RuleBody& b) {
    constexpr Local kStemEnd = kGenderFrame[0];  // parameter 1
    constexpr Local kGroupEnd = kGenderFrame[1];  // parameter 2
    constexpr Local kGender = kGenderFrame[2];    // parameter 3
    constexpr Label kBeforeMillions = 1;
    constexpr Label kInDate = 2;
    constexpr Label kPercent = 3;
    constexpr Label kDegrees = 4;
    constexpr Label kAfterSlash = 5;
    constexpr Label kMasculine = 6;
    constexpr Label kLater = 7;
    b.bind(kStemEnd, 1);
    b.bind(kGroupEnd, 2);
    b.bind(kGender, 3);
    b.no_fence();
    // A money amount has its currency's gender, but before a million word
    // it is masculine (duzentos milhões de libras).
    // judgement: add_gender_to_hundreds in money a group before a million word is masculine, as the million word is
    if (same_value(b, gm::number_kind, gm::money_kind) && b.test_var_gt(gm::digit_count, 6) != 0) {
        b.call<"insert_hundreds_ending">(kStemEnd, kGender);
        return b.succeed();
    }
    for (Label step = kBeforeMillions;;) {
        switch (step) {
            case kBeforeMillions:  // Masculine: before a million word, a noun
                                   // of its own (before mil the noun after
                                   // the number decides: duzentas mil casas) ...
                // judgement: add_gender_to_hundreds before mil the gender is the noun's; only before a million word masculine
                b.starttest(kLater);
                b.bspush_ca(kInDate);
                step = b.test_var_gt(gm::digit_count, 6) == 0 ? kMasculine : b.backtrack();
                break;
            case kInDate:  // ... in a date ...
                b.bspush_ca(kPercent);
                step = same_value(b, gm::number_kind, gm::date_kind) ? kMasculine : b.backtrack();
                break;
            case kPercent:  // ... before % or ° (duzentos por cento, duzentos
                            // graus), both read from the same place ...
                b.bspush_ca(kAfterSlash);
                if (!scan_right_from(b, Stream::inp, kGroupEnd)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kDegrees);
                step = b.test_string_s(Stream::inp, 1, kPercentSign) == 0 ? kMasculine : b.backtrack();
                break;
            case kDegrees:
                step = b.test_string_s(Stream::inp, 1, kn::degree_sign) == 0 ? kMasculine : b.backtrack();
                break;
            case kAfterSlash:  // ... or after a slash token.
                step = same_value(b, gm::prev_token_kind, gm::slash_token_kind) ? kMasculine : b.backtrack();
                break;
            case kMasculine:
                b.call<"insert_hundreds_ending">(kStemEnd, gm::masculine_gender);
                return b.succeed();
            case kLater: {  // Otherwise the ending waits for the noun after
                            // the number (duzentas pessoas).
                constexpr std::uint8_t kReproc = field_of(Stream::word, "reproc");
                b.npush_s(value_of(Stream::word, "reproc", "gendr"));
                b.npop(field(gm::word_token, kReproc));
                return b.succeed();
            }
            default:
                return b.fail_at(step);
        }
    }
}

// insert_hundreds_ending and insert_gender: the place, and the gender.
constexpr auto kEndingFrame = frame(kPointer, kShort);

// The masculine ending for the masculine gender, the feminine one for any
// other (none chosen, 0, included), just before the place.
void put_gender_ending(RuleBody& b, Word masculine, Word feminine) {
    constexpr Local kAt = kEndingFrame[0];      // parameter 1
    constexpr Local kGender = kEndingFrame[1];  // parameter 2
    b.bind(kAt, 1);
    b.bind(kGender, 2);
    b.no_fence();
    put_before(b, kAt, same_value(b, kGender, gm::masculine_gender) ? masculine : feminine);
}

std::int32_t insert_hundreds_ending_steps(RuleBody& b) {
    put_gender_ending(b, {kn::masculine_hundreds, 3}, {kn::feminine_hundreds, 3});  // duzentos, duzentas
    return b.succeed();
}

std::int32_t insert_gender_steps(RuleBody& b) {
    put_gender_ending(b, {kn::masculine_ending, 2}, {kn::feminine_ending, 2});  // décimo, décima
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_hundreds", kHundredsFrame), &convert_por_hundreds_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_e_before_hundreds", kAndFrame), &insert_e_before_hundreds_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("add_gender_to_hundreds", kGenderFrame), &add_gender_to_hundreds_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_hundreds_ending", kEndingFrame), &insert_hundreds_ending_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_gender", kEndingFrame), &insert_gender_steps>)

}  // namespace lorvana
