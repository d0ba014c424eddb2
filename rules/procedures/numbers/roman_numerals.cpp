// Rule module f61_35, the Portuguese Roman numerals: a group of capital
// I, V and X is read as an ordinal or a cardinal, as a Brazilian reader
// says it (Pedro II, Pedro segundo; capítulo IX, nono; século XXI, vinte
// e um). Two, three, four, seven, eight and nine are ordinals anywhere;
// I, V, X and VI only where a neighbouring word shows a numeral (na Etapa
// V, o volume V, I Guerra Mundial); the longer numerals that begin with X
// are cardinals. The ordinal's ending waits for the noun it belongs to,
// the one before it or else the one after it (segundos before Jogos).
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
namespace kp = constant::phonology;
using number_words::digit_right_of;
using number_words::next_word;
using number_words::put_before;
using number_words::put_between;
using number_words::say_one_or_two;
using number_words::start_word_walk;
using number_words::Word;
using number_words::word_end_after;
using place_tests::same_value;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using rule_lists::run_listed_rule;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::unit_has;

constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");
constexpr std::uint8_t kLower = value_of(Stream::inp, "letcase", "lower");
constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kConsonant = value_of(Stream::inp, "letter_type", "con");
constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kReproc = field_of(Stream::word, "reproc");
constexpr std::uint8_t kRomanPending = value_of(Stream::word, "reproc", "roman");

constexpr std::int16_t kPreviousWords = 55;  // set dictionary: século, capítulo, volume ...
constexpr std::int16_t kNextWords = 56;      // set dictionary: Guerra, Congresso ...
constexpr Constant kFinalS = constant::word_classes::plural_s;
// The noun is looked for inside the numeral's phrase.
constexpr Constant kPhraseFence = constant::phrasing::phrase_fence;
constexpr Word kPluralEnding{kn::plural_ending, 2};

// ---- convert_por_roman_num --------------------------------------------------

// convert_por_roman_num: the letter group, and the words before and after it.
constexpr auto kRomanFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr Local kStart = kRomanFrame[0];  // parameter 1
constexpr Local kEnd = kRomanFrame[1];    // parameter 2
constexpr Local kPrevStart = kRomanFrame[2];
constexpr Local kPrevEnd = kRomanFrame[3];
constexpr Local kNextStart = kRomanFrame[4];
constexpr Local kNextEnd = kRomanFrame[5];

// Is the unit at the scan of case `letcase`? The scan does not move.
bool of_case(RuleBody& b, std::uint8_t letcase) { return unit_has(b, Stream::inp, kLetcase, letcase); }

// Is one of the letters for one, five and ten next at the scan? A match
// steps past it.
bool numeral_letter(RuleBody& b) {
    return b.test_string_s(Stream::inp, 1, kp::i) == 0 || b.test_string_s(Stream::inp, 1, kp::v) == 0 ||
           b.test_string_s(Stream::inp, 1, kp::x) == 0;
}

// A lone I, V or X, or VI: a numeral only in context.
bool ambiguous_group(RuleBody& b) {
    return (scan_right_from(b, Stream::inp, kStart) && passes(b) && scan_is_at(b, kEnd)) ||
           (string_after(b, Stream::inp, kStart, kn::roman_six, 2) && scan_is_at(b, kEnd));
}

// The word before begins with a capital and a small letter (Etapa, not
// ONU), and is not the first word of the text, whose capital says nothing.
bool capitalised_previous_word(RuleBody& b) {
    if (scan_left_from(b, Stream::inp, kPrevStart) && scan_is_at(b, global::morphology::text_start)) return false;
    return scan_right_from(b, Stream::inp, kPrevStart) && of_case(b, kUpper) && passes(b) && of_case(b, kLower);
}

// Is the word between `from` and `to` in the set, a final s (of a plural)
// taken off first? `keep_alone` keeps a word that is that s alone.
bool in_set(RuleBody& b, Var from, Var to, std::int16_t set, bool keep_alone, Label step) {
    if (string_before(b, Stream::inp, to, kFinalS) && !(keep_alone && scan_is_at(b, from))) {
        keep_scan_place(b, step, to);
    }
    b.lpta_rpta_loadp(from, to);
    return b.setd_lookup(Stream::inp, set) == 0;
}

std::int32_t convert_por_roman_num_steps(RuleBody& b) {
    constexpr Label kCapitals = 1;
    constexpr Label kCapital = 2;
    constexpr Label kLetters = 3;
    constexpr Label kLetter = 4;
    constexpr Label kAmbiguous = 5;
    constexpr Label kNumerals = 6;
    constexpr Label kCardinal = 7;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    for (Local p : {kPrevStart, kPrevEnd, kNextStart, kNextEnd}) b.pointer_local(p);
    b.no_fence();
    // Each step reads; nothing changes until a reading is chosen, so a
    // group that is no numeral fails untouched.
    for (Label step = kCapitals;;) {
        switch (step) {
            case kCapitals:  // Written in capitals, every letter (letter_sequence
                             // has made them small, and they keep the mark) ...
                if (!scan_right_from(b, Stream::inp, kStart)) return b.fail();
                step = kCapital;
                break;
            case kCapital:
                if (!of_case(b, kUpper) || !passes(b)) return b.fail();
                step = scan_is_at(b, kEnd) ? kLetters : kCapital;
                break;
            case kLetters:  // ... and each an I, a V or an X.
                if (!scan_right_from(b, Stream::inp, kStart)) return b.fail();
                step = kLetter;
                break;
            case kLetter:
                if (!numeral_letter(b)) return b.fail();
                step = scan_is_at(b, kEnd) ? kAmbiguous : kLetter;
                break;
            case kAmbiguous:  // I, V, X or VI: an ordinal after a capitalised
                              // word, or a word of set 55, or before a word of
                              // set 56; otherwise no numeral at all.
                if (!ambiguous_group(b)) {
                    step = kNumerals;
                    break;
                }
                if (b.call<"find_previous_word">(kPrevStart, kPrevEnd, kStart) == 0 &&
                    (capitalised_previous_word(b) || in_set(b, kPrevStart, kPrevEnd, kPreviousWords, false, step))) {
                    b.call<"convert_roman_num_to_ordinal">(kStart, kEnd);
                    return b.succeed();
                }
                if (b.call<"find_next_word">(kEnd, kNextStart, kNextEnd) != 0 ||
                    !in_set(b, kNextStart, kNextEnd, kNextWords, true, step)) {
                    return b.fail();
                }
                b.call<"convert_roman_num_to_ordinal">(kStart, kEnd);
                return b.succeed();
            case kNumerals:  // A group that begins with I or V is one of the
                             // numerals two to nine, an ordinal, or none.
                if (!(string_after(b, Stream::inp, kStart, kp::i) || string_after(b, Stream::inp, kStart, kp::v))) {
                    step = kCardinal;
                    break;
                }
                return b.call<"convert_roman_num_to_ordinal">(kStart, kEnd) == 0 ? b.succeed() : b.fail();
            case kCardinal:  // The others, XI to XXXIX, are cardinals.
                if (b.call<"convert_roman_nums">(kStart, kEnd) != 0) return b.fail();
                b.copyvar(gm::number_kind, gm::roman_kind);
                b.call<"convert_digits">(kStart, kEnd);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- convert_roman_num_to_ordinal -------------------------------------------

constexpr auto kOrdinalFrame = frame(kPointer, kPointer);
constexpr Local kGroupStart = kOrdinalFrame[0];  // parameter 1
constexpr Local kGroupEnd = kOrdinalFrame[1];    // parameter 2

// The numerals one to ten and the ordinal stems that take their place.
struct Numeral {
    Word letters;
    Word stem;
};
constexpr Numeral kNumeralsToTen[] = {
    {{kp::i, 1}, {kn::ordinal_1, 7}},          {{kn::roman_two, 2}, {kn::ordinal_2, 6}},
    {{kn::roman_three, 3}, {kn::ordinal_3, 7}}, {{kn::roman_4, 2}, {kn::ordinal_4, 5}},
    {{kp::v, 1}, {kn::ordinal_5, 5}},          {{kn::roman_six, 2}, {kn::ordinal_6, 4}},
    {{kn::roman_seven, 3}, {kn::ordinal_7, 5}}, {{kn::roman_eight, 4}, {kn::ordinal_8, 5}},
    {{kn::roman_9, 2}, {kn::ordinal_9, 3}},     {{kp::x, 1}, {kn::ordinal_10, 5}},
};

// The group is numeral N, the whole group, and its stem takes its place.
template <int N>
bool ordinal_stem_of(RuleBody& b) {
    const Numeral& n = kNumeralsToTen[N];
    return string_after(b, Stream::inp, kGroupStart, n.letters.text, n.letters.length) &&
           scan_is_at(b, kGroupEnd) && put_between(b, kGroupStart, kGroupEnd, n.stem);
}

constexpr ListRule kOrdinalRules[] = {
    {&ordinal_stem_of<0>}, {&ordinal_stem_of<1>}, {&ordinal_stem_of<2>}, {&ordinal_stem_of<3>},
    {&ordinal_stem_of<4>}, {&ordinal_stem_of<5>}, {&ordinal_stem_of<6>}, {&ordinal_stem_of<7>},
    {&ordinal_stem_of<8>}, {&ordinal_stem_of<9>},
};
constexpr Label kStemPut = 20;
constexpr Label kNoNumeral = 21;
constexpr RuleList kOrdinalList = rule_list(1, kOrdinalRules, kStemPut, kNoNumeral, nullptr);

std::int32_t convert_roman_num_to_ordinal_steps(RuleBody& b) {
    b.bind(kGroupStart, 1);
    b.bind(kGroupEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kOrdinalList)) continue;
        switch (step) {
            case kStemPut:  // The stem waits for its gender ending (segund-o,
                            // segund-a) until the noun is known.
                b.npush_s(kRomanPending);
                b.npop(field(gm::word_token, kReproc));
                return b.succeed();
            case kNoNumeral:
                return b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- assign_gend_to_por_roman_num -------------------------------------------

// assign_gend_to_por_roman_num: the numeral's words; the noun; the word
// being completed and the end of the words; the gender and number read
// from the noun, the digit said, and the place after its space.
constexpr auto kAssignFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort,
                                    kShort, kShort, kShort, kPointer);
constexpr Local kNumeralStart = kAssignFrame[0];  // parameter 1
constexpr Local kNumeralEnd = kAssignFrame[1];    // parameter 2
constexpr Local kNounStart = kAssignFrame[2];
constexpr Local kNounEnd = kAssignFrame[3];
constexpr Local kWordStart = kAssignFrame[4];
constexpr Local kWordEnd = kAssignFrame[5];
constexpr Local kLimit = kAssignFrame[6];
constexpr Local kGender = kAssignFrame[7];
constexpr Local kNumber = kAssignFrame[8];
constexpr Local kUnused = kAssignFrame[9];  // the number of a noun before, not looked at
constexpr Local kDigit = kAssignFrame[10];
constexpr Local kSpaceEnd = kAssignFrame[11];

// Is the word unit at the scan a noun or an adjective? A match steps past it.
bool noun_at_scan(RuleBody& b) { return unit_has(b, Stream::word, kCategory, kNounAdj) && passes(b); }

std::int32_t assign_gend_to_por_roman_num_steps(RuleBody& b) {
    constexpr Label kNounBefore = 1;
    constexpr Label kNounBeforeEnd = 2;
    constexpr Label kNounAfter = 3;
    constexpr Label kNounAfterStart = 4;
    constexpr Label kWords = 5;
    constexpr Label kWord = 6;
    constexpr Label kNextWord = 7;
    constexpr Label kDone = 8;
    b.bind(kNumeralStart, 1);
    b.bind(kNumeralEnd, 2);
    for (Local p : {kNounStart, kNounEnd, kWordStart, kWordEnd, kLimit, kSpaceEnd}) b.pointer_local(p);
    for (Local n : {kGender, kNumber, kUnused, kDigit}) b.numeric_local(n);
    b.no_fence();
    b.fence(1, kPhraseFence);
    for (Label step = kNounBefore;;) {
        switch (step) {
            case kNounBefore:  // Masculine singular unless a noun says otherwise:
                               // the word right before the numeral, when it
                               // is a noun or an adjective (a Etapa V) ...
                b.copyvar(kGender, gm::masculine_gender);
                b.copyvar(kNumber, gm::singular_number);
                b.starttest(kNounAfter);
                b.lpta_loadp(kNumeralStart);
                step = b.setscan_l(Stream::word) == 0 && b.advanc() == 0 ? kNounBeforeEnd : b.backtrack();
                break;
            case kNounBeforeEnd:
                b.savescptr(kNounBeforeEnd, kNounEnd);
                if (!noun_at_scan(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, step, kNounStart);
                // Only a noun after the numeral makes it plural (os II Jogos,
                // not Jogos II).
                b.call<"get_gender_number">(kNounStart, kNounEnd, kGender, kUnused);
                step = kWords;
                break;
            case kNounAfter:  // ... or else the word right after it (I Guerra,
                              // II Jogos), whose number it takes too.
                b.starttest(kWords);
                b.lpta_loadp(kNumeralEnd);
                step = b.setscan_r(Stream::word) == 0 && b.advanc() == 0 ? kNounAfterStart : b.backtrack();
                break;
            case kNounAfterStart:
                b.savescptr(kNounAfterStart, kNounStart);
                if (!noun_at_scan(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, step, kNounEnd);
                b.call<"get_gender_number">(kNounStart, kNounEnd, kGender, kNumber);
                step = kWords;
                break;
            case kWords:  // Each word of the numeral, from the start up to the end.
                step = start_word_walk(b, kNumeralStart, kNumeralEnd, kWordStart, kLimit, kWord, kDone);
                break;
            case kWord:  // A stem ending in a consonant takes the gender ending
                         // and the plural (segund-o-s); a 1 or 2 that a
                         // cardinal left (vinte e 1) becomes its word.
                if (!word_end_after(b, kWordStart, kWordEnd, step)) {
                    step = kNextWord;
                    break;
                }
                if (scan_left_from(b, Stream::inp, kWordEnd) && unit_has(b, Stream::inp, kLetterType, kConsonant)) {
                    b.call<"insert_gender">(kWordEnd, kGender);
                    if (same_value(b, kNumber, gm::plural_number)) put_before(b, kWordEnd, kPluralEnding);
                } else if (digit_right_of(b, kWordStart, 1)) {
                    // judgement: assign_gend_to_por_roman_num the word for 1 put in a word drops its leading space, as in the gender of numbers
                    say_one_or_two(b, kWordStart, kWordEnd, kGender, kDigit, 1, kSpaceEnd, step);
                } else if (digit_right_of(b, kWordStart, 2)) {
                    say_one_or_two(b, kWordStart, kWordEnd, kGender, kDigit, 2, kSpaceEnd, step);
                }
                step = kNextWord;
                break;
            case kNextWord:
                step = next_word(b, kWordStart, kLimit, kWord, kDone);
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_por_roman_num", kRomanFrame), &convert_por_roman_num_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("convert_roman_num_to_ordinal", kOrdinalFrame), &convert_roman_num_to_ordinal_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_gend_to_por_roman_num", kAssignFrame), &assign_gend_to_por_roman_num_steps>)

}  // namespace lorvana
