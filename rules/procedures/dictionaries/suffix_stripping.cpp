// Rule module f61_40, suffix stripping: when no dictionary knows a whole
// word, strip_suffix takes its suffixes off the end of its stem, so that
// letter to sound converts the stem alone and a root dictionary may know
// it: the adverb's -mente, else the plural (-s, or -es after r or z) and
// then the diminutive's -zinho or -zinha. Each stripper that takes a suffix
// off hands back the new end of the stem; the suffix becomes a suffix
// morph with its phones. After -mente and -zinho the stem gets back the
// written accent the suffix took from it (rapidamente: rápida).
//
// The strippers' scans stay inside the word.
#include <cstdint>

#include "rules/procedures/dictionaries/morph_units.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace km = constant::morphology;
namespace kc = constant::word_classes;
namespace L = constant::phonology;
namespace gm = global::morphology;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::unit_has;

constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");
constexpr std::uint8_t kSuffixMorph = value_of(Stream::morph, "name", "suf");

// judgement: strip_mente the three strippers' fence of count 1 is the word: their scans stay in it
void fence_word(RuleBody& b) { b.fence(1, constant::driver::word_boundary_fence); }

// Is the letter at the scan `text`? The scan steps past it when it is.
bool letter(RuleBody& b, Constant text, std::uint8_t length = 1) {
    return b.test_string_s(Stream::inp, length, text) == 0;
}

// ---- strip_suffix -------------------------------------------------------

// The stem's start, its end (in-out) and the word's end.
constexpr auto kStripFrame = frame(kPointer, kPointer, kPointer);

std::int32_t strip_suffix_steps(RuleBody& b) {
    constexpr Local kStemStart = kStripFrame[0];  // parameter 1
    constexpr Local kStemEnd = kStripFrame[1];    // parameter 2, in-out
    constexpr Local kWordEnd = kStripFrame[2];    // parameter 3
    b.bind(kStemStart, 1);
    b.bind(kStemEnd, 2);
    b.bind(kWordEnd, 3);
    b.no_fence();
    // An adverb in -mente takes nothing else off; otherwise the plural,
    // then a diminutive before it (cafezinhos).
    if (b.call<"strip_mente">(kStemStart, kStemEnd, kWordEnd) != 0) {
        b.call<"strip_plural_suffix">(kStemEnd, kWordEnd);
        b.call<"strip_diminutive">(kStemStart, kStemEnd);
    }
    b.write_back(kStemEnd, 2);
    return b.succeed();
}

// ---- strip_mente --------------------------------------------------------

// The stem's start, its end (in-out) and the word's end.
constexpr auto kMenteFrame = frame(kPointer, kPointer, kPointer);

std::int32_t strip_mente_steps(RuleBody& b) {
    constexpr Local kStemStart = kMenteFrame[0];  // parameter 1
    constexpr Local kStemEnd = kMenteFrame[1];    // parameter 2, in-out
    constexpr Local kWordEnd = kMenteFrame[2];    // parameter 3
    constexpr Label kVowelSearch = 2;
    constexpr Label kSuffix = 3;
    b.bind(kStemStart, 1);
    b.bind(kStemEnd, 2);
    b.bind(kWordEnd, 3);
    fence_word(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The word ends in -mente, after at least two letters.
                if (!scan_left_from(b, Stream::inp, kWordEnd) || !letter(b, km::adverb_suffix, 5)) return b.fail();
                keep_scan_place(b, 1, kStemEnd);
                if (!passes(b) || !passes(b)) return b.fail();
                if (!scan_left_from(b, Stream::inp, kStemEnd)) return b.fail();
                step = kVowelSearch;
                break;
            case kVowelSearch:  // The stem has a vowel ...
                if (unit_has(b, Stream::inp, kLetterType, kVowel)) {
                    step = kSuffix;
                    break;
                }
                if (!passes(b)) return b.fail();
                break;
            case kSuffix:  // ... and more than one syllable (somente keeps
                           // its -mente). The suffix's phones and morph, and
                           // the stem's accent back.
                if (b.call<"one_syllable">(kStemStart, kStemEnd) == 0) return b.fail();
                b.call<"suffixes">(kStemEnd, kWordEnd, kStemStart);
                b.call<"restore_antepenult_accent">(kStemStart, kStemEnd);
                b.write_back(kStemEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- strip_plural_suffix ------------------------------------------------

// The stem's end (in-out), the word's end, where the e of -es begins, and
// the suffix morph.
constexpr auto kPluralFrame = frame(kPointer, kPointer, kPointer, token_of(Stream::morph));
constexpr Local kPluralStemEnd = kPluralFrame[0];  // parameter 1, in-out
constexpr Local kPluralWordEnd = kPluralFrame[1];  // parameter 2
constexpr Local kBeforeE = kPluralFrame[2];
constexpr Local kPluralMorph = kPluralFrame[3];

// The plural's phones and its suffix morph after the stem, counted; false
// when either cannot be put.
bool plural_put(RuleBody& b, Constant phones, std::uint8_t length) {
    b.lpta_rpta_loadp(kPluralStemEnd, kPluralWordEnd);
    if (b.insert_2pt_s(Stream::phone, length, phones, 0) != 0) return false;
    if (!morph_units::put_morph(b, kPluralMorph, kPluralStemEnd, kPluralWordEnd, kSuffixMorph)) return false;
    cell_arithmetic::add_to(b, gm::suffix_count, 1);
    return true;
}

std::int32_t strip_plural_suffix_steps(RuleBody& b) {
    constexpr Local kStemEnd = kPluralStemEnd;
    constexpr Label kAfterR = 2;
    constexpr Label kAfterZ = 3;
    constexpr Label kVowelBefore = 4;
    constexpr Label kOneLetter = 5;
    b.bind(kStemEnd, 1);
    b.bind(kPluralWordEnd, 2);
    b.pointer_local(kBeforeE);
    b.token_local(kPluralMorph);
    fence_word(b);
    for (Label step = 1;;) {
        switch (step) {
            // judgement: strip_plural_suffix the plural is s; the two-letter plural is es after r or z, said i s (flores, luzes); the s alone is said s
            case 1:  // The word ends in s; the two-letter plural is tried
                     // first (flores, luzes), else the s alone (casas).
                if (!scan_left_from(b, Stream::inp, kStemEnd) || !letter(b, kc::plural_s)) return b.fail();
                keep_scan_place(b, 1, kStemEnd);
                b.starttest(kOneLetter);
                if (!letter(b, L::e)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, 1, kBeforeE);
                step = kAfterR;
                break;
            case kAfterR:  // es after r or z, after a vowel.
                b.bspush_ca_scan(kAfterZ);
                step = letter(b, kc::plural_r) ? kVowelBefore : b.backtrack();
                break;
            case kAfterZ:
                step = letter(b, kc::plural_z) ? kVowelBefore : b.backtrack();
                break;
            case kVowelBefore:  // -es goes, said i s.
                if (!unit_has(b, Stream::inp, kLetterType, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kStemEnd, kBeforeE);
                if (!plural_put(b, km::plural_es_phones, 2)) {
                    step = b.backtrack();
                    break;
                }
                b.write_back(kStemEnd, 1);
                return b.succeed();
            case kOneLetter:  // -s goes, said s.
                if (!plural_put(b, constant::consonants::row_s, 1)) return b.fail();
                b.write_back(kStemEnd, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- strip_diminutive ---------------------------------------------------

// The stem's start, its end (in-out), and where the suffix begins.
constexpr auto kDiminutiveFrame = frame(kPointer, kPointer, kPointer);

std::int32_t strip_diminutive_steps(RuleBody& b) {
    constexpr Local kStemStart = kDiminutiveFrame[0];  // parameter 1
    constexpr Local kStemEnd = kDiminutiveFrame[1];    // parameter 2, in-out
    constexpr Local kSuffixStart = kDiminutiveFrame[2];
    constexpr Label kFinalA = 2;
    constexpr Label kCore = 3;
    constexpr Label kVowelSearch = 4;
    constexpr Label kSuffix = 5;
    constexpr Label kNoDiminutive = 6;
    b.bind(kStemStart, 1);
    b.bind(kStemEnd, 2);
    b.pointer_local(kSuffixStart);
    fence_word(b);
    for (Label step = 1;;) {
        switch (step) {
            // judgement: strip_diminutive the core is zinh, its final letters o and a
            case 1:  // The stem ends in zinho or zinha ...
                b.starttest(kNoDiminutive);
                if (!scan_left_from(b, Stream::inp, kStemEnd)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kFinalA);
                step = letter(b, L::o) ? kCore : b.backtrack();
                break;
            case kFinalA:
                step = letter(b, L::a) ? kCore : b.backtrack();
                break;
            case kCore:  // ... after at least two letters.
                if (!letter(b, km::diminutive_core, 4)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kCore, kSuffixStart);
                if (!passes(b) || !passes(b) || !scan_left_from(b, Stream::inp, kStemEnd)) return b.fail();
                step = kVowelSearch;
                break;
            case kVowelSearch:  // A vowel from the suffix's end on (the
                                // suffix's own i counts).
                if (unit_has(b, Stream::inp, kLetterType, kVowel)) {
                    step = kSuffix;
                    break;
                }
                if (!passes(b)) return b.fail();
                break;
            case kSuffix:  // The suffix's phones and morph; the stem's final
                           // accent back, else the one three vowels back.
                b.call<"suffixes">(kSuffixStart, kStemEnd, kStemStart);
                b.copyvar(kStemEnd, kSuffixStart);
                if (b.call<"restore_final_accent">(kStemStart, kStemEnd) != 0) {
                    b.call<"restore_antepenult_accent">(kStemStart, kStemEnd);
                }
                b.write_back(kStemEnd, 2);
                return b.succeed();
            default:  // kNoDiminutive: no zinho or zinha.
                return b.fail_at(step, kNoDiminutive);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("strip_suffix", kStripFrame), &strip_suffix_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("strip_mente", kMenteFrame), &strip_mente_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("strip_plural_suffix", kPluralFrame), &strip_plural_suffix_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("strip_diminutive", kDiminutiveFrame), &strip_diminutive_steps>)

}  // namespace lorvana
