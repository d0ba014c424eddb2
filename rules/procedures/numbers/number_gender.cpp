// Rule module f61_35, the gender of numbers: once a phrase's words and
// their classes are known, assign_gender_to_por_number gives the number
// words left open (1, 2, the hundreds stems, mei) the gender of the noun
// right after them (past a written mil, and past the group that e joins
// to it), which get_gender_number reads from the noun's ending: duas
// casas, vinte e uma pessoas, duzentas mil, duas mil e trezentas pessoas,
// dois dias.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
namespace kn = constant::numbers;
namespace kp = constant::phonology;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::unit_has;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kUndefined = value_of(Stream::word, "category", "undef");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kNumberWord = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kConjunctionE = value_of(Stream::word, "subcat", "e");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");

constexpr std::int16_t kGenderExceptions = 57;  // set dictionary
// Both procedures stay in the phrase: the gender comes from its next words.
constexpr Constant kPhraseFence = constant::phrasing::phrase_fence;
// The digits follow the constant of 0 in order.
constexpr Constant kDigitOne{static_cast<std::uint16_t>(constant::number_conversion::digit_zero.index + 1)};
constexpr Constant kDigitTwo{static_cast<std::uint16_t>(constant::number_conversion::digit_zero.index + 2)};
constexpr Constant kHalf = constant::dictionaries::name_one_half;  // "mei", the name of ½

// ---- get_gender_number ----------------------------------------------------

// get_gender_number: the word, the gender and number answered, and where
// the stem ends (before a plural ending).
constexpr auto kGenderNumberFrame = frame(kPointer, kPointer, kShort, kShort, kPointer);
constexpr Local kStart = kGenderNumberFrame[0];    // parameter 1
constexpr Local kEnd = kGenderNumberFrame[1];      // parameter 2
constexpr Local kGender = kGenderNumberFrame[2];   // parameter 3 (out)
constexpr Local kNumber = kGenderNumberFrame[3];   // parameter 4 (out)
constexpr Local kStemEnd = kGenderNumberFrame[4];  // after the stem

// Does the stem end in `last`, with `before` (of `length` letters) just
// before it?
bool stem_ends(RuleBody& b, Constant last, Constant before, std::uint8_t length = 1) {
    return string_before(b, Stream::inp, kStemEnd, last) && b.test_string_s(Stream::inp, length, before) == 0;
}
// ... with `before`, then `further` before that?
bool stem_ends(RuleBody& b, Constant last, Constant before, Constant further) {
    return stem_ends(b, last, before) && b.test_string_s(Stream::inp, 1, further) == 0;
}

// The feminine endings after the exceptions: -ez, -iz, -ite, -ise,
// -dade, -a, -gem and -gen (viagen- of viagens), and -são with -sõe of its
// plural (decisão, versões).
bool feminine_ending(RuleBody& b) {
    return stem_ends(b, kp::z, kp::e) || stem_ends(b, kp::z, kp::i) || stem_ends(b, kp::e, kp::t, kp::i) ||
           stem_ends(b, kp::e, kp::s, kp::i) || stem_ends(b, kp::e, kn::before_e_dad, 3) ||
           string_before(b, Stream::inp, kStemEnd, kp::a) || stem_ends(b, kp::m, kn::before_m_n_ge, 2) ||
           stem_ends(b, kp::n, kn::before_m_n_ge, 2) || stem_ends(b, kp::o, kp::a_tilde, kp::s) ||
           stem_ends(b, kp::e, kp::o_tilde, kp::s);
}

std::int32_t get_gender_number_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kGender, 3);
    b.bind(kNumber, 4);
    b.pointer_local(kStemEnd);
    b.no_fence();
    b.fence(1, kPhraseFence);
    b.copyvar(kGender, gm::masculine_gender);
    b.copyvar(kNumber, gm::singular_number);
    // An infinitive counted (dois fazeres) is masculine singular whatever
    // its letters.
    const bool infinitive =
        scan_right_from(b, Stream::word, kStart) && unit_has(b, Stream::word, kCat2, kInfinitive) && passes(b);
    if (!infinitive) {
        // The endings are read on the stem, without a plural ending.
        b.copyvar(kStemEnd, kEnd);
        if (b.call<"strip_plural">(kStart, kStemEnd, kEnd) == 0) b.copyvar(kNumber, gm::plural_number);
        // The exceptions are the nouns whose ending tells the other gender:
        // masculine ones that look feminine (dia, problema, juiz, limite,
        // coração) and feminine ones that look masculine (mulher, parte,
        // mão, lei, questão).
        // judgement: get_gender_number the exceptions are looked up before
        // -ção and the stem of -ções too (coração, corações), and they turn
        // a masculine-looking noun feminine as well: a Brazilian never says
        // "dois mulheres", "dois partes", and the frequent feminine nouns
        // in -e, -r, -z, -ão and -o have no ending of their own.
        b.lpta_rpta_loadp(kStart, kStemEnd);
        const bool exception = b.setd_lookup(Stream::inp, kGenderExceptions) == 0;
        const bool looks_feminine = string_before(b, Stream::inp, kStemEnd, kn::ending_cao, 3) ||
                                    string_before(b, Stream::inp, kStemEnd, kn::ending_coes, 3) ||
                                    feminine_ending(b);
        if (looks_feminine != exception) b.copyvar(kGender, gm::feminine_gender);
    }
    b.write_back(kGender, 3);
    b.write_back(kNumber, 4);
    return b.succeed();
}

// ---- assign_gender_to_por_number --------------------------------------------

// assign_gender_to_por_number: the number's words; the noun after them;
// the word being given its gender and the end of the words; the gender
// and number read from the noun, and the digit said; the end of the
// space the word for 1 drops, and of a word of the group after mil e.
constexpr auto kAssignFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort,
                                    kShort, kShort, kPointer, kPointer);
constexpr Local kNumberStart = kAssignFrame[0];  // parameter 1
constexpr Local kNumberEnd = kAssignFrame[1];    // parameter 2
constexpr Local kNounStart = kAssignFrame[2];
constexpr Local kNounEnd = kAssignFrame[3];
constexpr Local kWordStart = kAssignFrame[4];
constexpr Local kWordEnd = kAssignFrame[5];
constexpr Local kLimit = kAssignFrame[6];
constexpr Local kNounGender = kAssignFrame[7];
constexpr Local kNounNumber = kAssignFrame[8];
constexpr Local kDigit = kAssignFrame[9];
constexpr Local kSpaceEnd = kAssignFrame[10];
constexpr Local kGroupEnd = kAssignFrame[11];

void say_digit(RuleBody& b, std::int16_t digit, Label label) {
    number_words::say_one_or_two(b, kWordStart, kWordEnd, kNounGender, kDigit, digit, kSpaceEnd, label);
}

// Is the word at `at` mil, and nothing more?
bool word_is_mil(RuleBody& b, Var at) {
    return string_after(b, Stream::inp, at, kn::scale_thousand, 3) && !unit_has(b, Stream::inp, kCharacterType, kLetter);
}

// The word at the scan is the conjunction e, and the scan passes it and
// the boundaries after it.
bool conjunction_taken(RuleBody& b) {
    return unit_has(b, Stream::word, kSubcat, kConjunctionE) && passes(b) && b.advanc() == 0;
}

// Is the word at the scan a number word (trezentos, cinco) or a 1 or 2
// still to be said? Its end is kept in kGroupEnd; `label` is the caller's
// step.
bool number_word_at_scan(RuleBody& b, Label label) {
    scan_steps::keep_scan_place(b, label, kWordStart);
    if (!passes(b)) return false;
    scan_steps::keep_scan_place(b, label, kGroupEnd);
    if (scan_right_from(b, Stream::word, kWordStart) && unit_has(b, Stream::word, kSubcat, kNumberWord)) return true;
    return (string_after(b, Stream::inp, kWordStart, kDigitOne) ||
            string_after(b, Stream::inp, kWordStart, kDigitTwo)) &&
           scan_is_at(b, kGroupEnd);
}

bool first_letters_are(RuleBody& b, Constant letters, std::uint8_t length) {
    return string_after(b, Stream::inp, kWordStart, letters, length);
}

std::int32_t assign_gender_to_por_number_steps(RuleBody& b) {
    constexpr Label kNoun = 2;
    constexpr Label kNounFound = 3;
    constexpr Label kNounRead = 4;
    constexpr Label kNumberWords = 5;
    constexpr Label kWord = 6;
    constexpr Label kNextWord = 7;
    constexpr Label kDone = 8;
    constexpr Label kPastThousand = 9;
    constexpr Label kAfterThousand = 10;
    constexpr Label kGroupWord = 11;
    b.bind(kNumberStart, 1);
    b.bind(kNumberEnd, 2);
    b.pointer_local(kNounStart);
    b.pointer_local(kNounEnd);
    b.pointer_local(kWordStart);
    b.pointer_local(kWordEnd);
    b.pointer_local(kLimit);
    b.numeric_local(kNounGender);
    b.numeric_local(kNounNumber);
    b.numeric_local(kDigit);
    b.pointer_local(kSpaceEnd);
    b.pointer_local(kGroupEnd);
    b.no_fence();
    b.fence(1, kPhraseFence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Masculine unless the noun says otherwise; the noun
                     // is the word right after the number, past the
                     // boundaries that follow it.
                b.copyvar(kNounGender, gm::masculine_gender);
                b.starttest(kNumberWords);
                b.lpta_loadp(kNumberEnd);
                step = b.setscan_r(Stream::word) == 0 && b.advanc() == 0 ? kPastThousand : b.backtrack();
                break;
            case kPastThousand:  // mil does not inflect: the noun is the word
                                 // after it (trezentas mil pessoas). The
                                 // million words are nouns of their own.
                // judgement: assign_gender_to_por_number a written mil right after the number is stepped over to the noun
                scan_steps::keep_scan_place(b, kPastThousand, kNounStart);
                if (word_is_mil(b, kNounStart)) {
                    b.lpta_loadp(kNounStart);
                    step = b.setscan_r(Stream::word) == 0 && passes(b) && b.advanc() == 0 ? kAfterThousand
                                                                                          : b.backtrack();
                    break;
                }
                b.lpta_loadp(kNounStart);
                step = b.setscan_r(Stream::word) == 0 ? kNoun : b.backtrack();
                break;
            case kAfterThousand:  // The group joined to mil by e is said with the
                                  // same noun: duas mil e trezentas pessoas.
                // judgement: assign_gender_to_por_number the group after mil e is stepped over to the noun too
                scan_steps::keep_scan_place(b, kAfterThousand, kNounStart);
                if (scan_right_from(b, Stream::word, kNounStart) && conjunction_taken(b) &&
                    number_word_at_scan(b, kAfterThousand)) {
                    step = kGroupWord;
                    break;
                }
                step = scan_right_from(b, Stream::word, kNounStart) ? kNoun : b.backtrack();
                break;
            case kGroupWord:  // After each number word of the group, an e and
                              // the next one (trezentos e vinte e um); the
                              // noun follows the last.
                if (scan_right_from(b, Stream::word, kGroupEnd) && b.advanc() == 0 && conjunction_taken(b) &&
                    number_word_at_scan(b, kGroupWord)) {
                    break;
                }
                step = scan_right_from(b, Stream::word, kGroupEnd) && b.advanc() == 0 ? kNoun : b.backtrack();
                break;
            case kNoun:  // Only a noun, an adjective or a word of no known
                         // class there gives its gender; whatever else
                         // comes first (a preposition, a verb), the number
                         // stays masculine.
                b.savescptr(kNoun, kNounStart);
                step = (unit_has(b, Stream::word, kCategory, kNounAdj) ||
                        unit_has(b, Stream::word, kCategory, kNounVerb) ||
                        unit_has(b, Stream::word, kCategory, kUndefined)) &&
                               passes(b)
                           ? kNounFound
                           : b.backtrack();
                break;
            case kNounFound:
                b.savescptr(kNounFound, kNounEnd);
                step = kNounRead;
                break;
            case kNounRead:
                b.call<"get_gender_number">(kNounStart, kNounEnd, kNounGender, kNounNumber);
                step = kNumberWords;
                break;
            case kNumberWords:  // Each word of the number, from the start up
                                // to the end.
                step = number_words::start_word_walk(b, kNumberStart, kNumberEnd, kWordStart, kLimit, kWord, kDone);
                break;
            case kWord:  // 1 and 2 become their words; a hundreds stem takes
                         // its ending (duzentas), the bare half its word
                         // ending (meia).
                if (!number_words::word_end_after(b, kWordStart, kWordEnd, kWord)) {
                    step = kNextWord;
                    break;
                }
                // judgement: assign_gender_to_por_number the word for 1 put in a word drops its leading space
                if (first_letters_are(b, kDigitOne, 1)) {
                    say_digit(b, 1, kWord);
                } else if (first_letters_are(b, kDigitTwo, 1)) {
                    say_digit(b, 2, kWord);
                } else if (string_before(b, Stream::inp, kWordEnd, kn::hundreds_stem_end, 3)) {
                    b.call<"insert_hundreds_ending">(kWordEnd, kNounGender);
                } else if (first_letters_are(b, kHalf, 3) && scan_is_at(b, kWordEnd)) {
                    // judgement: assign_gender_to_por_number only a word that is exactly mei, the name of ½, takes the ending: a fraction's meio is complete already (dois e meio, not meioo)
                    b.call<"insert_gender">(kWordEnd, kNounGender);
                }
                step = kNextWord;
                break;
            case kNextWord:
                step = number_words::next_word(b, kWordStart, kLimit, kWord, kDone);
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("get_gender_number", kGenderNumberFrame), &get_gender_number_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_gender_to_por_number", kAssignFrame), &assign_gender_to_por_number_steps>)

}  // namespace lorvana
