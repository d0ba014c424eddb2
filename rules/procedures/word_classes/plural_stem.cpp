// Where a plural word's stem ends (rule module f61_31): the word-class
// rules and the gender of numbers read a noun by its stem. A word that
// ends in es after r, s or z and a vowel loses the es (flores: flor, meses:
// mes, vezes: vez); otherwise a word that ends in s loses the s (casas:
// casa, mães: mãe, viagens: viagen). The letters are read leftward from
// the word's end, within the word.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;

constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");

// A place the procedure ignores, where the stem ends (written back on
// success), and the place after the word.
constexpr auto kPluralFrame = frame(kPointer, kPointer, kPointer);

std::int32_t strip_plural_steps(RuleBody& b) {
    constexpr Local kIgnored = kPluralFrame[0];  // parameter 1
    constexpr Local kStemEnd = kPluralFrame[1];  // parameter 2
    constexpr Local kEnd = kPluralFrame[2];      // parameter 3
    constexpr Label kStemBeforeEs = 2;
    constexpr Label kAfterR = 3;
    constexpr Label kAfterS = 4;
    constexpr Label kAfterZ = 5;
    constexpr Label kVowelBefore = 6;
    constexpr Label kFinalS = 7;
    b.bind(kIgnored, 1);
    b.bind(kStemEnd, 2);
    b.bind(kEnd, 3);
    b.no_fence();
    b.fence(1, kc::word_form_fence);

    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The two-letter ending, tried first; when it does not
                     // hold, the one-letter ending (step 7).
                b.starttest(kFinalS);
                step = scan_steps::string_before(b, Stream::inp, kEnd, kc::plural_es, 2) ? kStemBeforeEs
                                                                                          : b.backtrack();
                break;
            case kStemBeforeEs:  // The stem ends before the es; the place is
                                 // retried across the syncs that coincide there.
                b.savescptr(kStemBeforeEs, kStemEnd);
                step = kAfterR;
                break;
            case kAfterR:  // Before the es an r, an s or a z, in this order.
                b.bspush_ca_scan(kAfterS);
                step = b.test_string_s(Stream::inp, 1, kc::plural_r) == 0 ? kVowelBefore : b.backtrack();
                break;
            case kAfterS:
                b.bspush_ca_scan(kAfterZ);
                step = b.test_string_s(Stream::inp, 1, kc::plural_s) == 0 ? kVowelBefore : b.backtrack();
                break;
            case kAfterZ:
                step = b.test_string_s(Stream::inp, 1, kc::plural_z) == 0 ? kVowelBefore : b.backtrack();
                break;
            case kVowelBefore:  // ... and before that letter a vowel.
                if (!scan_steps::takes(b, Stream::inp, kLetterType, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                b.write_back(kStemEnd, 2);
                return b.succeed();
            case kFinalS:  // A final s alone: the stem ends before it.
                if (!scan_steps::string_before(b, Stream::inp, kEnd, kc::plural_s)) return b.fail();
                scan_steps::keep_scan_place(b, kFinalS, kStemEnd);
                b.write_back(kStemEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("strip_plural", kPluralFrame), &strip_plural_steps>)

}  // namespace lorvana
