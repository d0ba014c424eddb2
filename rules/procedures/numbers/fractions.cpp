// Rule module f61_35, the Portuguese fractions after a number: a fraction
// character (2½, 2¾) or a one-digit fraction with its bar (3 1/4, 1 3/4)
// is read after the whole number and "e": dois e meio, três e um quarto,
// dois e três quartos. Before a word it measures, it is read once more
// behind that word, where a Brazilian reader says it (1 3/4 xícara: uma
// xícara e três quartos; 2 1/2 horas: duas horas e meia), and the digits
// where it was written stay unread; before a word of set 54 (por) it is
// read where it stands.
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
using number_words::digit_right_of;
using number_words::put_before;
using number_words::put_between;
using number_words::Word;
using place_tests::same_value;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using rule_lists::run_listed_rule;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_right_from;
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kZero = value_of(Stream::inp, "name", "0");
constexpr std::uint8_t kOne = value_of(Stream::inp, "name", "1");
constexpr std::uint8_t kOneHalf = value_of(Stream::inp, "name", "\xBD");  // ½
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kFraction = value_of(Stream::inp, "character_type", "fraction");

constexpr std::int16_t kInPlaceWords = 54;  // set dictionary: por
constexpr Constant kSeparator = constant::text_input::space_tested;  // " "
constexpr Constant kBar = constant::text_input::slash;               // "/"
constexpr Word kSeparatorWord{kSeparator, 1};
constexpr Word kHalfStem{constant::dictionaries::name_one_half, 3};  // mei
constexpr Word kThirdStem{kn::third_stem, 4};                        // terç
constexpr Word kMasculineEnding{kn::masculine_ending, 2};            // o
constexpr Word kPluralEnding{kn::plural_ending, 2};                  // s
constexpr Word kConjunction{kn::and_before_group, 3};                // "e "
constexpr Word kWordEnd{constant::driver::space_inserted, 2};       // the space before a moved fraction

// Is the unit at the scan of character type `type`? The scan does not move.
bool of_type(RuleBody& b, std::uint8_t type) { return unit_has(b, Stream::inp, kCharacterType, type); }

// ---- process_por_fraction ---------------------------------------------------

// process_por_fraction: the end of the whole number and the end of the
// fraction (in-out); where the fraction begins; the next word; where its
// copy begins; the next word's gender and number.
constexpr auto kProcessFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort, kShort);
constexpr Local kStart = kProcessFrame[0];  // parameter 1
constexpr Local kEnd = kProcessFrame[1];    // parameter 2 (in-out)
constexpr Local kNumStart = kProcessFrame[2];
constexpr Local kNextStart = kProcessFrame[3];
constexpr Local kNextEnd = kProcessFrame[4];
constexpr Local kCopyStart = kProcessFrame[5];
constexpr Local kNounGender = kProcessFrame[6];
constexpr Local kNounNumber = kProcessFrame[7];

std::int32_t process_por_fraction_steps(RuleBody& b) {
    constexpr Label kSeparators = 1;
    constexpr Label kFractionStart = 2;
    constexpr Label kDigitFraction = 3;
    constexpr Label kFractionEnd = 4;
    constexpr Label kPlacement = 5;
    constexpr Label kInPlace = 6;
    constexpr Label kDone = 7;
    constexpr Label kNoFraction = 8;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    for (Local p : {kNumStart, kNextStart, kNextEnd, kCopyStart}) b.pointer_local(p);
    b.numeric_local(kNounGender);
    b.numeric_local(kNounNumber);
    b.no_fence();
    b.starttest(kNoFraction);
    if (!scan_right_from(b, Stream::inp, kStart)) return b.fail();
    for (Label step = kSeparators;;) {
        switch (step) {
            case kSeparators:  // The separators after the number, each given
                               // back in turn.
                b.bspush_ca_scan(kFractionStart);
                step = b.test_string_s(Stream::inp, 1, kSeparator) == 0 ? kSeparators : b.backtrack();
                break;
            case kFractionStart:  // The fraction: a fraction character ...
                b.savescptr(kFractionStart, kNumStart);
                b.bspush_ca_scan(kDigitFraction);
                step = of_type(b, kFraction) && passes(b) ? kFractionEnd : b.backtrack();
                break;
            case kDigitFraction:  // ... or a digit, the bar and a digit from 2 to 9.
                step = takes(b, Stream::inp, kCharacterType, kDigit) && b.test_string_s(Stream::inp, 1, kBar) == 0 &&
                               of_type(b, kDigit) && !unit_has(b, Stream::inp, kName, kZero) &&
                               !unit_has(b, Stream::inp, kName, kOne) && passes(b)
                           ? kFractionEnd
                           : b.backtrack();
                break;
            case kFractionEnd:  // It ends its word: one digit over one digit.
                b.savescptr(kFractionEnd, kEnd);
                if (b.call<"end_of_word">(kEnd) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(gm::number_kind, gm::fraction_kind);
                step = kPlacement;
                break;
            case kPlacement:  // Before a word that is not of set 54, a copy of
                              // the fraction is read behind that word; the
                              // fraction where it is written stays as digits.
                b.starttest(kInPlace);
                if (b.call<"find_next_word">(kEnd, kNextStart, kNextEnd) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_rpta_loadp(kNextStart, kNextEnd);
                if (b.setd_lookup(Stream::inp, kInPlaceWords) == 0) {
                    step = b.backtrack();
                    break;
                }
                // judgement: process_por_fraction a half read behind its noun agrees with it (duas horas e meia), for 1/2 and ½ alike: convert_por_fraction reads the gender in number_gender
                b.call<"get_gender_number">(kNextStart, kNextEnd, kNounGender, kNounNumber);
                b.copyvar(gm::number_gender, kNounGender);
                b.call<"copy_string">(kNumStart, kEnd, kCopyStart, kNextEnd);
                put_before(b, kCopyStart, kWordEnd);
                b.call<"convert_por_fraction">(kCopyStart, kNextEnd);
                step = kDone;
                break;
            case kInPlace:  // Read where it stands, a half in the masculine
                            // (dois e meio por cento).
                b.move_i(gm::number_gender, 0);
                b.call<"convert_por_fraction">(kNumStart, kEnd);
                step = kDone;
                break;
            case kDone:
                b.move_i(gm::number_gender, 0);
                b.write_back(kEnd, 2);
                return b.succeed();
            case kNoFraction:
                return b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- convert_por_fraction ---------------------------------------------------

// convert_por_fraction: the fraction; the ends of its numerator and of its
// bar; whether the denominator is 2.
constexpr auto kConvertFrame = frame(kPointer, kPointer, kPointer, kPointer, kShort);
constexpr Local kFractionStart = kConvertFrame[0];  // parameter 1
constexpr Local kFractionEnd = kConvertFrame[1];    // parameter 2
constexpr Local kNumEnd = kConvertFrame[2];
constexpr Local kDenStart = kConvertFrame[3];
constexpr Local kHalf = kConvertFrame[4];

// Is the fraction read behind its noun? number_gender then holds the
// noun's gender, which a half takes (meio, meia); where the fraction is
// written it holds 0.
bool behind_noun(RuleBody& b) {
    return same_value(b, gm::number_gender, gm::masculine_gender) ||
           same_value(b, gm::number_gender, gm::feminine_gender);
}

// The denominator's word, between the bar and the end of the fraction.
constexpr ListRule kDenominatorRules[] = {
    {[](RuleBody& b) {
         return digit_right_of(b, kDenStart, 2) && put_between(b, kDenStart, kFractionEnd, kHalfStem);
     },
     [](RuleBody& b) { b.move_i(kHalf, 1); }},
    {[](RuleBody& b) {
         return digit_right_of(b, kDenStart, 3) && put_between(b, kDenStart, kFractionEnd, kThirdStem);
     }},
    {[](RuleBody& b) {
         b.call<"insert_ordinal_stem">(kDenStart, kFractionEnd);
         return true;
     }},
};
constexpr Label kEnding = 14;
constexpr RuleList kDenominatorList = rule_list(11, kDenominatorRules, kEnding);

std::int32_t convert_por_fraction_steps(RuleBody& b) {
    constexpr Label kCharacter = 1;
    constexpr Label kDigits = 2;
    constexpr Label kConjunctionStep = 3;
    b.bind(kFractionStart, 1);
    b.bind(kFractionEnd, 2);
    b.pointer_local(kNumEnd);
    b.pointer_local(kDenStart);
    b.numeric_local(kHalf);
    b.no_fence();
    for (Label step = kCharacter;;) {
        if (run_listed_rule(b, step, kDenominatorList)) continue;
        switch (step) {
            case kCharacter:  // A fraction character says its name (meio, três
                              // quartos); a half behind its noun agrees with it.
                b.move_i(kHalf, 0);
                if (!(scan_right_from(b, Stream::inp, kFractionStart) && of_type(b, kFraction) && passes(b))) {
                    step = kDigits;
                    break;
                }
                if (behind_noun(b) && scan_right_from(b, Stream::inp, kFractionStart) &&
                    unit_has(b, Stream::inp, kName, kOneHalf)) {
                    b.call<"por_char_name">(kFractionStart, kFractionEnd);
                    b.call<"insert_gender">(kFractionEnd, gm::number_gender);
                } else {
                    // Where it is written, the name of ½ is left to the gender
                    // pass (mei, then meio).
                    b.call<"por_char_name">(kFractionStart, kFractionEnd);
                }
                step = kConjunctionStep;
                break;
            case kDigits:  // A digit, the bar, a digit; anything else keeps its
                           // place.
                if (!(scan_right_from(b, Stream::inp, kFractionStart) && takes(b, Stream::inp, kCharacterType, kDigit))) {
                    step = kConjunctionStep;
                    break;
                }
                keep_scan_place(b, step, kNumEnd);
                if (b.test_string_s(Stream::inp, 1, kBar) != 0) {
                    step = kConjunctionStep;
                    break;
                }
                keep_scan_place(b, step, kDenStart);
                step = takes(b, Stream::inp, kCharacterType, kDigit) ? kDenominatorList.first : kConjunctionStep;
                break;
            case kEnding: {  // The masculine ending (quarto, terço; meio), a half
                             // behind its noun in the noun's gender (meia); the
                             // numerator (um, três; a half's 1 is not said),
                             // with the plural after any other than 1 (três
                             // quartos); the bar becomes a separator.
                const bool half = b.read(kHalf) == 1;
                if (half && behind_noun(b)) {
                    b.call<"insert_gender">(kFractionEnd, gm::number_gender);
                } else {
                    put_before(b, kFractionEnd, kMasculineEnding);
                }
                if (digit_right_of(b, kFractionStart, 1)) {
                    if (!half) {
                        b.call<"por_char_name">(kFractionStart, kNumEnd);
                    } else if (behind_noun(b)) {
                        // judgement: convert_por_fraction the unsaid 1 of a half read behind its noun is taken out: that copy is read again, and its 1 would be said (duas horas e uma meia)
                        b.lpta_rpta_loadp(kFractionStart, kNumEnd);
                        b.delete_2pt(Stream::inp, 0);
                    }
                } else {
                    b.call<"por_char_name">(kFractionStart, kNumEnd);
                    put_before(b, kFractionEnd, kPluralEnding);
                }
                // judgement: convert_por_fraction a separator that cannot take the bar's place fails the procedure at once: the numerator's other branch would meet the same insertion again
                if (!put_between(b, kNumEnd, kDenStart, kSeparatorWord)) return b.fail();
                step = kConjunctionStep;
                break;
            }
            case kConjunctionStep:  // "e" after the whole number, kept apart from
                                    // it when the fraction follows its digits
                                    // directly (2½: dois e meio).
                b.lpta_loadp(kFractionStart);
                b.insert_r(Stream::inp, kConjunction.length, kConjunction.text, 0);
                // judgement: convert_por_fraction the conjunction needs a space before it, which a fraction right after the digits lacks: insert_space gives it one
                b.call<"insert_space">(kFractionStart);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("process_por_fraction", kProcessFrame), &process_por_fraction_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_fraction", kConvertFrame), &convert_por_fraction_steps>)

}  // namespace lorvana
