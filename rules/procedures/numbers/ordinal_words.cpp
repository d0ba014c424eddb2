// Rule module f61_35, the Portuguese ordinal words: the stems of the
// digits 4 to 9 (quart-, quint- ... non-), the ending that closes a tens,
// hundreds or thousands ordinal (vig + ésim + o + the word end), and the
// plural an ordinal takes once the noun after it is known to be plural
// (os terceiros colocados).
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kn = constant::numbers;
using number_words::digit_right_of;
using number_words::put_before;
using number_words::put_between;
using number_words::Word;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using rule_lists::run_listed_rule;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::unit_has;

constexpr Word kOrdinalSuffix{kn::ordinal_suffix, 5};              // ésim
constexpr Word kWordEnd{constant::driver::space_inserted, 2};       // the space after every ordinal word
constexpr Word kPluralEnding{kn::plural_ending, 2};                 // s
constexpr Word kTerca{kn::ordinal_3_weekday, 5};                    // terça

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");

// insert_ordinal_stem: the places around the digit.
constexpr auto kStemFrame = frame(kPointer, kPointer);
constexpr Local kStemStart = kStemFrame[0];  // parameter 1
constexpr Local kStemEnd = kStemFrame[1];    // parameter 2

// The stems of 4 to 9, by digit.
constexpr Word kStems[10] = {
    {}, {}, {}, {}, {kn::ordinal_4, 5}, {kn::ordinal_5, 5}, {kn::ordinal_6, 4},
    {kn::ordinal_7, 5}, {kn::ordinal_8, 5}, {kn::ordinal_9, 3},
};

// The digit D stands after the start, and its stem takes its place.
template <int D>
bool stem_of(RuleBody& b) {
    return digit_right_of(b, kStemStart, D) && put_between(b, kStemStart, kStemEnd, kStems[D]);
}

constexpr ListRule kStemRules[] = {
    {&stem_of<4>}, {&stem_of<5>}, {&stem_of<6>}, {&stem_of<7>}, {&stem_of<8>}, {&stem_of<9>},
};
constexpr Label kStemDone = 7;
constexpr RuleList kStemList = rule_list(1, kStemRules, kStemDone);

std::int32_t insert_ordinal_stem_steps(RuleBody& b) {
    b.bind(kStemStart, 1);
    b.bind(kStemEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        // The first digit whose stem could be put in place decides; any
        // other character keeps its place.
        if (run_listed_rule(b, step, kStemList)) continue;
        switch (step) {
            case kStemDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// insert_ordinal_ending: the place the ending goes before, and the gender.
constexpr auto kEndingFrame = frame(kPointer, kShort);

std::int32_t insert_ordinal_ending_steps(RuleBody& b) {
    constexpr Local kAt = kEndingFrame[0];      // parameter 1
    constexpr Local kGender = kEndingFrame[1];  // parameter 2
    b.bind(kAt, 1);
    b.bind(kGender, 2);
    b.no_fence();
    // After the stem: the suffix, the gender ending and the word end, in
    // this order (vig-ésim-o).
    put_before(b, kAt, kOrdinalSuffix);
    b.call<"insert_gender">(kAt, kGender);
    put_before(b, kAt, kWordEnd);
    return b.succeed();
}

// adjust_num_in_por_ordinal: the end of the ordinal's word; the start of
// that word, the end of its letters and the start of the word after it.
constexpr auto kAdjustFrame = frame(kPointer, kPointer, kPointer, kPointer);
constexpr Local kOrdinalEnd = kAdjustFrame[0];   // parameter 1
constexpr Local kOrdinalStart = kAdjustFrame[1];
constexpr Local kLettersEnd = kAdjustFrame[2];
constexpr Local kNextStart = kAdjustFrame[3];

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kNumber = field_of(Stream::word, "number");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

// The letters matched end a word: no letter follows them. `kLettersEnd`
// keeps where they end.
bool word_ends_here(RuleBody& b, Label label) {
    keep_scan_place(b, label, kLettersEnd);
    return !unit_has(b, Stream::inp, kCharacterType, kLetter);
}

// A third before feira is the day of the week: 3ª feira is terça-feira.
// judgement: adjust_num_in_por_ordinal the third before feira is said terça, the weekday's name
bool third_before_feira(RuleBody& b, Label label) {
    // The word after the ordinal is feira ...
    if (!scan_right_from(b, Stream::word, kOrdinalEnd) || b.advanc() != 0) return false;
    keep_scan_place(b, label, kNextStart);
    if (!string_after(b, Stream::inp, kNextStart, kn::word_feira, 5) || !word_ends_here(b, label)) return false;
    // ... and the ordinal is terceira.
    if (!scan_left_from(b, Stream::word, kOrdinalEnd) || !passes(b)) return false;
    keep_scan_place(b, label, kOrdinalStart);
    return string_after(b, Stream::inp, kOrdinalStart, kn::ordinal_3, 7) &&
           b.test_string_s(Stream::inp, 1, constant::phonology::a) == 0 && word_ends_here(b, label);
}

std::int32_t adjust_num_in_por_ordinal_steps(RuleBody& b) {
    constexpr Local kEnd = kOrdinalEnd;
    constexpr Label kWeekday = 5;
    constexpr Label kNounAdjWord = 1;
    constexpr Label kNounVerbWord = 2;
    constexpr Label kPluralWord = 3;
    constexpr Label kNoChange = 4;
    b.bind(kEnd, 1);
    b.pointer_local(kOrdinalStart);
    b.pointer_local(kLettersEnd);
    b.pointer_local(kNextStart);
    b.no_fence();
    // A phrase boundary ends the search: a word of the next phrase is not
    // the ordinal's noun.
    b.fence(1, constant::text_input::number_run_fence);
    for (Label step = kWeekday;;) {
        switch (step) {
            case kWeekday:
                if (third_before_feira(b, kWeekday)) {
                    put_between(b, kOrdinalStart, kLettersEnd, kTerca);
                    return b.succeed();
                }
                step = kNounAdjWord;
                break;
            case kNounAdjWord:  // Only the word right after the ordinal counts:
                                // a plural noun or adjective, or (from the same
                                // place) a plural word of the noun-verb class.
                b.starttest(kNoChange);
                if (!scan_right_from(b, Stream::word, kEnd)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNounVerbWord);
                step = unit_has(b, Stream::word, kCategory, kNounAdj) ? kPluralWord : b.backtrack();
                break;
            case kNounVerbWord:
                step = unit_has(b, Stream::word, kCategory, kNounVerb) ? kPluralWord : b.backtrack();
                break;
            case kPluralWord:
                if (!unit_has(b, Stream::word, kNumber, kPlural) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                // os terceiros colocados; an ordinal written plural (2os) has its
                // ending already.
                // judgement: adjust_num_in_por_ordinal an ordinal whose typed mark was plural ends in the plural s, and takes no second one
                if (!string_before(b, Stream::inp, kEnd, constant::word_classes::plural_s)) {
                    put_before(b, kEnd, kPluralEnding);
                }
                return b.succeed();
            case kNoChange:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("insert_ordinal_stem", kStemFrame), &insert_ordinal_stem_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_ordinal_ending", kEndingFrame), &insert_ordinal_ending_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("adjust_num_in_por_ordinal", kAdjustFrame), &adjust_num_in_por_ordinal_steps>)

}  // namespace lorvana
