// Rule module f61_33, the one-syllable test: one_syllable holds when the
// letters between two places are one syllable: consonants, one vowel
// nucleus (a vowel with an i or u after it, ão, ãe or õe), consonants, and
// nothing more. A stem of one syllable keeps its -mente (somente), and the
// word classes read adverbs by it. It reads inp and changes nothing.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace km = constant::morphology;
using scan_steps::passes;
using scan_steps::unit_has;

constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");

constexpr auto kOneSyllableFrame = frame(kPointer, kPointer);
constexpr Local kStart = kOneSyllableFrame[0];  // parameter 1
constexpr Local kEnd = kOneSyllableFrame[1];    // parameter 2

// Is the unit at the scan the letter of `text`? The scan steps past it
// when it is.
bool letter(RuleBody& b, Constant text, std::uint8_t length = 1) {
    return b.test_string_s(Stream::inp, length, text) == 0;
}

std::int32_t one_syllable_steps(RuleBody& b) {
    constexpr Label kNucleus = 2;
    constexpr Label kVowelThenI = 3;
    constexpr Label kVowelThenU = 4;
    constexpr Label kVowelAlone = 5;
    constexpr Label kNasalA = 6;
    constexpr Label kNasalAThenO = 7;
    constexpr Label kNasalAThenE = 8;
    constexpr Label kNasalOE = 9;
    constexpr Label kLeadingConsonant = 10;
    constexpr Label kAtEnd = 11;
    constexpr Label kTrailingConsonant = 12;
    constexpr Label kNoSyllable = 13;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The letters from the start, rightward.
                b.starttest(kNoSyllable);
                b.lpta_loadp(kStart);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kNucleus;
                break;
            case kNucleus:  // Here, a vowel, perhaps with an i or a u after
                            // it; else ão or ãe; else õe; else one more
                            // consonant before the nucleus.
                b.bspush_ca_scan(kNasalA);
                step = unit_has(b, Stream::inp, kLetterType, kVowel) && passes(b) ? kVowelThenI : b.backtrack();
                break;
            case kVowelThenI:
                b.bspush_ca_scan(kVowelThenU);
                step = letter(b, km::syllable_t1) ? kAtEnd : b.backtrack();
                break;
            case kVowelThenU:
                b.bspush_ca_scan(kVowelAlone);
                step = letter(b, km::syllable_t2) ? kAtEnd : b.backtrack();
                break;
            case kVowelAlone:
                step = kAtEnd;
                break;
            case kNasalA:  // ã, then o or e.
                b.bspush_ca_scan(kNasalOE);
                step = letter(b, km::syllable_t3) ? kNasalAThenO : b.backtrack();
                break;
            case kNasalAThenO:
                b.bspush_ca_scan(kNasalAThenE);
                step = letter(b, km::syllable_t4) ? kAtEnd : b.backtrack();
                break;
            case kNasalAThenE:
                step = letter(b, km::syllable_t5) ? kAtEnd : b.backtrack();
                break;
            case kNasalOE:
                b.bspush_ca_scan(kLeadingConsonant);
                step = letter(b, km::syllable_t6, 2) ? kAtEnd : b.backtrack();
                break;
            case kLeadingConsonant:  // No nucleus here: a consonant is passed
                                     // over, and the nucleus is sought after it.
                step = !unit_has(b, Stream::inp, kLetterType, kVowel) && passes(b) ? kNucleus : b.backtrack();
                break;
            case kAtEnd:  // After the nucleus the letters end here, or after
                          // one more consonant.
                b.bspush_ca_scan(kTrailingConsonant);
                if (scan_steps::scan_is_at(b, kEnd)) return b.succeed();
                step = b.backtrack();
                break;
            case kTrailingConsonant:
                step = !unit_has(b, Stream::inp, kLetterType, kVowel) && passes(b) ? kAtEnd : b.backtrack();
                break;
            default:  // kNoSyllable: no way reaches the end.
                return b.fail_at(step, kNoSyllable);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("one_syllable", kOneSyllableFrame), &one_syllable_steps>)

}  // namespace lorvana
