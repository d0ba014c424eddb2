// Present participles, infinitives and adverbs by the letters of a word
// no set has classified (rule module f61_31): -ando, -endo, -indo
// (falando; sendo, fazendo, tendo, estando, indo and havendo known as the
// auxiliaries they are); -ar, -er, -ir and -por, with a personal ending
// too (falar, falarmos, compor; ser, estar, haver unstressed), save the
// nouns of a list (lugar, mulher); and -mente after a stem of more than
// one syllable (rapidamente, not clemente), or an adverb of a list (hoje).
#include <cstddef>
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_before;
using scan_steps::takes;
using set_lookup::span_in_set;

constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
constexpr std::uint8_t kPresentParticiple = value_of(Stream::word, "cat2", "prespart");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kMenteAdverb = value_of(Stream::word, "subcat", "mente");

constexpr std::int16_t kAdverbs = 19;          // set dictionary
constexpr std::int16_t kNonInfinitives = 34;   // set dictionary
constexpr std::int16_t kShortInfinitives = 35;  // set dictionary

// The vowels before -ndo and the -r of an infinitive: a, e (985 is the
// word fence too) and i.
constexpr Constant kA = kc::letter_a;
constexpr Constant kE = kc::word_form_fence;
constexpr Constant kI = kc::letter_i;

// The auxiliaries, by their letters, and the subcategory each gives.
struct Auxiliary {
    Constant letters;
    std::uint8_t count;
    std::uint8_t subcat;
};

// subcat := the subcategory of the first auxiliary in `list` whose letters
// are exactly the word's from `from` to `to`; a mark that cannot be made
// tries the next. Answers whether one was marked.
template <std::size_t N>
bool mark_auxiliary(RuleBody& b, Var start, Var end, Var from, Var to, const Auxiliary (&list)[N]) {
    for (const Auxiliary& a : list) {
        if (letters_are(b, from, to, a.letters, a.count) && mark_word(b, start, end, kSubcat, a.subcat)) return true;
    }
    return false;
}

// ---- mark_prespart ----------------------------------------------------------

constexpr Auxiliary kParticiples[] = {
    {kc::word_sendo, 5, value_of(Stream::word, "subcat", "ser")},
    {kc::word_fazendo, 7, value_of(Stream::word, "subcat", "fazer")},
    {kc::word_tendo, 5, value_of(Stream::word, "subcat", "ter")},
    {kc::word_estando, 7, value_of(Stream::word, "subcat", "estar")},
    {kc::word_indo, 4, value_of(Stream::word, "subcat", "ir")},
    {kc::word_havendo, 7, value_of(Stream::word, "subcat", "haver")},
};

constexpr auto kWordFrame = frame(kPointer, kPointer);

std::int32_t mark_prespart_steps(RuleBody& b) {
    constexpr Local kStart = kWordFrame[0];  // parameter 1
    constexpr Local kEnd = kWordFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.fence(0, kc::empty_fence);
    // -ndo after a, e or i (falando, vendendo, partindo); unfenced, as the
    // rule has it, so the letter before a bare ndo is the one before the word.
    if (!string_before(b, Stream::inp, kEnd, kc::ending_ndo, 3) || !(then(b, kA) || then(b, kE) || then(b, kI))) {
        return b.fail();
    }
    if (!mark_word(b, kStart, kEnd, kCat2, kPresentParticiple)) return b.fail();
    // The participle of an auxiliary, by the whole word.
    mark_auxiliary(b, kStart, kEnd, kStart, kEnd, kParticiples);
    return b.succeed();
}

// ---- mark_inf ---------------------------------------------------------------

// ser, estar and haver are unstressed; fazer, ter and ir keep their stress.
constexpr Auxiliary kUnstressedInfinitives[] = {
    {kc::word_ser, 3, value_of(Stream::word, "subcat", "ser")},
    {kc::word_estar, 5, value_of(Stream::word, "subcat", "estar")},
    {kc::word_haver, 5, value_of(Stream::word, "subcat", "haver")},
};
constexpr Auxiliary kStressedInfinitives[] = {
    {kc::word_fazer, 5, value_of(Stream::word, "subcat", "fazer")},
    {kc::word_ter, 3, value_of(Stream::word, "subcat", "ter")},
    {kc::word_ir, 2, value_of(Stream::word, "subcat", "ir")},
};

// The word, where the infinitive ends (before a personal ending), and the
// stress level handed on.
constexpr auto kInfinitiveFrame = frame(kPointer, kPointer, kPointer, kShort);

std::int32_t mark_inf_steps(RuleBody& b) {
    constexpr Local kStart = kInfinitiveFrame[0];  // parameter 1
    constexpr Local kEnd = kInfinitiveFrame[1];    // parameter 2
    constexpr Local kInfinitiveEnd = kInfinitiveFrame[2];
    constexpr Local kStress = kInfinitiveFrame[3];
    constexpr Label kEndingDes = 1;  // 1 to 5: where the infinitive may end
    constexpr Label kEndingEs = 2;
    constexpr Label kEndingMos = 3;
    constexpr Label kEndingEm = 4;
    constexpr Label kNoEnding = 5;
    constexpr Label kEndKept = 6;
    constexpr Label kSeekVowel = 7;
    constexpr Label kPassOne = 8;
    constexpr Label kNotListed = 9;
    constexpr Label kListed = 10;
    constexpr Label kEndingRule = 11;
    constexpr Label kPorRule = 12;
    constexpr Label kMark = 13;
    constexpr Label kNone = 14;
    constexpr Label kScanEnd = 15;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kInfinitiveEnd);
    b.numeric_local(kStress);
    word_fence(b);

    for (Label step = kScanEnd;;) {
        switch (step) {
            case kScanEnd:  // Rule 1: the personal endings -des, -es, -mos, -em
                            // (falardes, falares, falarmos, falarem) go, in
                            // this order, or none.
                b.starttest(kNone);
                step = scan_left_from(b, Stream::inp, kEnd) ? kEndingDes : b.backtrack();
                break;
            case kEndingDes:
                b.bspush_ca_scan(kEndingEs);
                step = then(b, kc::plural_es, 2) && then(b, kc::letter_d) ? kEndKept : b.backtrack();
                break;
            case kEndingEs:
                b.bspush_ca_scan(kEndingMos);
                step = then(b, kc::plural_es, 2) ? kEndKept : b.backtrack();
                break;
            case kEndingMos:
                b.bspush_ca_scan(kEndingEm);
                step = then(b, kc::ending_mos, 3) ? kEndKept : b.backtrack();
                break;
            case kEndingEm:
                b.bspush_ca_scan(kNoEnding);
                step = then(b, kc::ending_em, 2) ? kEndKept : b.backtrack();
                break;
            case kNoEnding:
                step = kEndKept;
                break;
            case kEndKept:  // A vowel must stand before the infinitive's end.
                b.savescptr(kEndKept, kInfinitiveEnd);
                step = kSeekVowel;
                break;
            case kSeekVowel:  // The nearest vowel first.
                b.bspush_ca_scan(kPassOne);
                step = takes(b, Stream::inp, kLetterType, kVowel) ? kNotListed : b.backtrack();
                break;
            case kPassOne:
                step = passes(b) ? kSeekVowel : b.backtrack();
                break;
            case kNotListed:  // A noun or an adjective of the list is no
                              // infinitive (lugar, mulheres), whatever else holds.
                if (span_in_set(b, kStart, kInfinitiveEnd, kNonInfinitives)) return b.fail();
                step = kListed;
                break;
            case kListed:  // Rule 2: the infinitives too short for rule 3 (ser, ir).
                b.starttest(kEndingRule);
                step = span_in_set(b, kStart, kInfinitiveEnd, kShortInfinitives) ? kMark : b.backtrack();
                break;
            case kEndingRule:  // Rule 3: -ar, -er, -ir after two letters at least.
                b.starttest(kPorRule);
                step = string_before(b, Stream::inp, kInfinitiveEnd, kc::plural_r) &&
                               (then(b, kA) || then(b, kE) || then(b, kI)) && further(b, 2)
                           ? kMark
                           : b.backtrack();
                break;
            case kPorRule:  // Rule 4: -por, -pôr (compor, pôr).
                b.starttest(kNone);
                step = string_before(b, Stream::inp, kInfinitiveEnd, kc::plural_r) &&
                               (then(b, kc::letter_o) || then(b, kc::letter_o_circumflex)) && then(b, kc::letter_p)
                           ? kMark
                           : b.backtrack();
                break;
            case kMark:  // An infinitive; an auxiliary by its letters before
                         // the personal ending.
                if (!mark_word(b, kStart, kEnd, kCat2, kInfinitive)) {
                    step = b.backtrack();
                    break;
                }
                if (mark_auxiliary(b, kStart, kEnd, kStart, kInfinitiveEnd, kUnstressedInfinitives)) {
                    // judgement: starttest_l the stress of ser, estar and
                    // haver opens no new test: the procedure succeeds
                    // whatever the call answers, so nothing is retried.
                    b.move_i(kStress, 0);
                    b.call<"mark_word_stress">(kStart, kStress);
                } else {
                    mark_auxiliary(b, kStart, kEnd, kStart, kInfinitiveEnd, kStressedInfinitives);
                }
                return b.succeed();
            default:
                return b.fail_at(step, kNone);
        }
    }
}

// ---- mark_adverb ------------------------------------------------------------

// The word, and where the stem before -mente ends.
constexpr auto kAdverbFrame = frame(kPointer, kPointer, kPointer);

std::int32_t mark_adverb_steps(RuleBody& b) {
    constexpr Local kStart = kAdverbFrame[0];  // parameter 1
    constexpr Local kEnd = kAdverbFrame[1];    // parameter 2
    constexpr Local kStemEnd = kAdverbFrame[2];
    constexpr Label kMenteEnding = 1;
    constexpr Label kStemKept = 2;
    constexpr Label kSeekVowel = 3;
    constexpr Label kPassVowel = 4;
    constexpr Label kSeekStart = 5;
    constexpr Label kPassToStart = 6;
    constexpr Label kSyllables = 7;
    constexpr Label kMoreThanOne = 8;
    constexpr Label kListed = 9;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kStemEnd);
    word_fence(b);

    for (Label step = kMenteEnding;;) {
        switch (step) {
            case kMenteEnding:  // Rule 1: -mente after a stem with a vowel.
                b.starttest(kListed);
                step = string_before(b, Stream::inp, kEnd, kc::ending_mente, 5) ? kStemKept : b.backtrack();
                break;
            case kStemKept:
                b.savescptr(kStemKept, kStemEnd);
                step = kSeekVowel;
                break;
            case kSeekVowel:  // The nearest vowel first, then each further one.
                b.bspush_ca_scan(kPassVowel);
                step = takes(b, Stream::inp, kLetterType, kVowel) ? kSeekStart : b.backtrack();
                break;
            case kPassVowel:
                step = passes(b) ? kSeekVowel : b.backtrack();
                break;
            case kSeekStart:  // ... and on to the word's start.
                b.bspush_ca_scan(kPassToStart);
                step = scan_is_at(b, kStart) ? kSyllables : b.backtrack();
                break;
            case kPassToStart:
                step = passes(b) ? kSeekStart : b.backtrack();
                break;
            case kSyllables:  // A stem of one syllable makes no adverb
                              // (clemente, semente); the search goes on.
                b.bspush_ca_boa(kMoreThanOne);
                step = b.call<"one_syllable">(kStart, kStemEnd) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kMoreThanOne:  // rapidamente, felizmente
                b.bspop_boa();
                if (!mark_word(b, kStart, kEnd, kSubcat, kMenteAdverb) ||
                    !mark_word(b, kStart, kEnd, kCategory, kAdverb)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kListed:  // Rule 2: the adverbs of the list (hoje, somente).
                if (!span_in_set(b, kStart, kEnd, kAdverbs) || !mark_word(b, kStart, kEnd, kCategory, kAdverb)) {
                    return b.fail();
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_prespart", kWordFrame), &mark_prespart_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_inf", kInfinitiveFrame), &mark_inf_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_adverb", kAdverbFrame), &mark_adverb_steps>)

}  // namespace lorvana
