// Rule module f61_35, the Portuguese number words up to 99: one digit
// (its character name, or an ordinal stem with its ending), two digits
// (vinte e um, dezesseis; vigésimo primeiro) and the teens. The words take
// the place of the digits on inp; a zero after tens goes (vinte), a zero
// before units stays unread (the 0 of 05).
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/rule_list.h"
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
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using rule_lists::run_listed_rule;

constexpr Word kWordEnd{constant::driver::space_inserted, 2};  // the space after every ordinal word
constexpr Word kAndBetween{kn::and_between, 3};                // vinte e um

// Both procedures of one or two digits take the places around them.
constexpr auto kDigitsFrame = frame(kPointer, kPointer);
// convert_por_double: also the place after the tens digit.
constexpr auto kDoubleFrame = frame(kPointer, kPointer, kPointer);

// ---- one digit -------------------------------------------------------------

constexpr Local kStart = kDigitsFrame[0];  // parameter 1
constexpr Local kEnd = kDigitsFrame[1];    // parameter 2 (in and out)

constexpr Word kFirstThree[4] = {{}, {kn::ordinal_1, 7}, {kn::ordinal_2, 6}, {kn::ordinal_3, 7}};

// The digit D (1 to 3) stands after the start, and its ordinal stem takes
// its place.
template <int D>
bool own_ordinal_stem(RuleBody& b) {
    return digit_right_of(b, kStart, D) && put_between(b, kStart, kEnd, kFirstThree[D]);
}
// Any other digit: the stems of 4 to 9 (0 keeps its place).
bool other_ordinal_stem(RuleBody& b) {
    b.call<"insert_ordinal_stem">(kStart, kEnd);
    return true;
}

constexpr ListRule kOrdinalStemRules[] = {
    {&own_ordinal_stem<1>}, {&own_ordinal_stem<2>}, {&own_ordinal_stem<3>}, {&other_ordinal_stem}};
constexpr Label kOrdinalEnding = 6;
constexpr RuleList kOrdinalStemList = rule_list(2, kOrdinalStemRules, kOrdinalEnding);

std::int32_t convert_por_single_digit_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // A cardinal digit is said by its name (sete; um and dois take their
    // gender there).
    if (!reading_ordinal(b)) {
        b.call<"por_char_name">(kStart, kEnd);
        b.write_back(kEnd, 2);
        return b.succeed();
    }
    for (Label step = 2;;) {
        if (run_listed_rule(b, step, kOrdinalStemList)) continue;
        switch (step) {
            case kOrdinalEnding:  // primeir-o, then the word end.
                b.call<"insert_gender">(kEnd, gm::number_gender);
                put_before(b, kEnd, kWordEnd);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- the teens -------------------------------------------------------------

constexpr Word kTeens[10] = {
    {kn::word_10, 3}, {kn::word_11, 4}, {kn::word_12, 4}, {kn::word_13, 5}, {kn::word_14, 8},
    {kn::word_15, 6}, {kn::word_16, 9}, {kn::word_17, 9}, {kn::word_18, 7}, {kn::word_19, 8},
};

// The units digit K stands before the end, and the word for 10 + K takes
// the place of both digits.
template <int K>
bool teen_of(RuleBody& b) {
    return digit_left_of(b, kEnd, K) && put_between(b, kStart, kEnd, kTeens[K]);
}

constexpr ListRule kTeenRules[] = {
    {&teen_of<0>}, {&teen_of<1>}, {&teen_of<2>}, {&teen_of<3>}, {&teen_of<4>},
    {&teen_of<5>}, {&teen_of<6>}, {&teen_of<7>}, {&teen_of<8>}, {&teen_of<9>},
};
constexpr Label kTeenSaid = 11;
constexpr RuleList kTeenList = rule_list(1, kTeenRules, kTeenSaid);

std::int32_t convert_por_teens_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kTeenList)) continue;
        switch (step) {
            case kTeenSaid:  // The word stands apart from what precedes it.
                b.call<"insert_space">(kStart);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- two digits ------------------------------------------------------------

constexpr Local kPairStart = kDoubleFrame[0];  // parameter 1
constexpr Local kPairEnd = kDoubleFrame[1];    // parameter 2 (in and out)
constexpr Local kMid = kDoubleFrame[2];        // after the tens digit

// The cardinal tens words and the ordinal tens stems, by tens digit.
constexpr Word kTens[10] = {
    {},
    {},
    {kn::tens_20, 5},
    {kn::tens_30, 6},
    {kn::tens_40, 8},
    {kn::tens_50, 9},
    {kn::tens_60, 8},
    {kn::tens_70, 7},
    {kn::tens_80, 7},
    {kn::tens_90, 7},
};
constexpr Word kOrdinalTens[10] = {
    {},
    {kn::ordinal_10, 5},
    {kn::ordinal_20, 3},
    {kn::ordinal_30, 4},
    {kn::ordinal_40, 7},
    {kn::ordinal_50, 8},
    {kn::ordinal_60, 5},
    {kn::ordinal_70, 6},
    {kn::ordinal_80, 5},
    {kn::ordinal_90, 5},
};

// The labels of the tens: the digit test of d at kCardinalTest + d (2 to
// 9) or kOrdinalTest + d (1 to 9), its word at kCardinalWord + d or
// kOrdinalWord + d. The word's step keeps the place after the digit as a
// pattern pointer: when the word cannot be put there, the retry tries the
// next sync before the units digit, then the next digit.
constexpr Label kCardinalTest = 10;
constexpr Label kCardinalWord = 20;
constexpr Label kOrdinalTest = 30;
constexpr Label kOrdinalWord = 40;
constexpr Label kNoOrdinalTens = 50;
constexpr Label kUnits = 7;
constexpr Label kSpaceBefore = 8;

constexpr bool in_range(Label step, Label base, int first) { return step >= base + first && step <= base + 9; }

std::int32_t convert_por_double_steps(RuleBody& b) {
    b.bind(kPairStart, 1);
    b.bind(kPairEnd, 2);
    b.pointer_local(kMid);
    b.no_fence();
    for (Label step = 2;;) {
        // The tens digit d, each a test whose failure tries the next digit.
        if (in_range(step, kCardinalTest, 2) || in_range(step, kOrdinalTest, 1)) {
            const bool ordinal = step >= kOrdinalTest;
            const int d = step - (ordinal ? kOrdinalTest : kCardinalTest);
            b.starttest(d < 9 ? step + 1 : (ordinal ? kNoOrdinalTens : kUnits));
            step = digit_right_of(b, kPairStart, d) ? (ordinal ? kOrdinalWord : kCardinalWord) + d : b.backtrack();
            continue;
        }
        // Its word (vinte) or ordinal stem (vig-ésimo, décim-o) before the
        // units.
        if (in_range(step, kCardinalWord, 2) || in_range(step, kOrdinalWord, 1)) {
            const bool ordinal = step >= kOrdinalWord;
            const int d = step - (ordinal ? kOrdinalWord : kCardinalWord);
            b.savescptr(step, kMid);
            if (!put_between(b, kPairStart, kMid, ordinal ? kOrdinalTens[d] : kTens[d])) {
                step = b.backtrack();
                continue;
            }
            if (ordinal && d == 1) {
                b.call<"insert_gender">(kMid, gm::number_gender);
                put_before(b, kMid, kWordEnd);
            } else if (ordinal) {
                b.call<"insert_ordinal_ending">(kMid, gm::number_gender);
            }
            step = kUnits;
            continue;
        }
        switch (step) {
            case 2:  // 0x: only the units are said, and the 0 stays.
                if (digit_right_of(b, kPairStart, 0)) {
                    scan_steps::keep_scan_place(b, step, kMid);
                    b.call<"convert_por_single_digit">(kMid, kPairEnd);
                    b.write_back(kPairEnd, 2);
                    return b.succeed();
                }
                step = reading_ordinal(b) ? kOrdinalTest + 1 : 4;
                break;
            case 4:  // 1x: the teens.
                if (digit_right_of(b, kPairStart, 1)) {
                    b.call<"convert_por_teens">(kPairStart, kPairEnd);
                    b.write_back(kPairEnd, 2);
                    return b.succeed();
                }
                step = kCardinalTest + 2;
                break;
            case kNoOrdinalTens:  // No tens digit: the ending all the same.
                b.call<"insert_ordinal_ending">(kMid, gm::number_gender);
                step = kUnits;
                break;
            case kUnits:  // x0: the 0 goes; otherwise the units digit, after
                          // "e" in a cardinal (vinte e um, vigésimo primeiro).
                if (digit_right_of(b, kMid, 0)) {
                    b.call<"delete_inp_from_left">(kMid, kPairEnd);
                } else {
                    if (!reading_ordinal(b)) put_before(b, kMid, kAndBetween);
                    b.call<"convert_por_single_digit">(kMid, kPairEnd);
                }
                step = kSpaceBefore;
                break;
            case kSpaceBefore:  // The words stand apart from what precedes them.
                b.call<"insert_space">(kPairStart);
                b.write_back(kPairEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_single_digit", kDigitsFrame), &convert_por_single_digit_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_teens", kDigitsFrame), &convert_por_teens_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_double", kDoubleFrame), &convert_por_double_steps>)

}  // namespace lorvana
