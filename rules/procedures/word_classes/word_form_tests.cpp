// Two questions the word-class rules ask of a word's letters (rule module
// f61_31): does its stem carry a written accent on the antepenult (árvore,
// lâmpada, but not the old idéia), and is its ending one that a noun and a
// verb share (canta, cantas, cantais, canto, parti), with the number and
// person the ending gives. Both only answer.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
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
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kConsonant = value_of(Stream::inp, "letter_type", "con");
constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetterU = value_of(Stream::inp, "name", "u");
constexpr std::uint8_t kLetterI = value_of(Stream::inp, "name", "i");
constexpr std::uint8_t kAccent = field_of(Stream::inp, "accent");
constexpr std::uint8_t kNoAccent = value_of(Stream::inp, "accent", "none");

// The letters e (985 is the word fence too), a, i, o and s.
constexpr Constant kE = kc::word_form_fence;
constexpr Constant kA = kc::letter_a;
constexpr Constant kI = kc::letter_i;
constexpr Constant kO = kc::letter_o;
constexpr Constant kS = kc::plural_s;

// ---- is_antepenult_stress ---------------------------------------------------

// The place after the stem, a place the procedure ignores, and the place
// before the accented vowel.
constexpr auto kAntepenultFrame = frame(kPointer, kPointer, kPointer);

std::int32_t is_antepenult_stress_steps(RuleBody& b) {
    constexpr Local kStemEnd = kAntepenultFrame[0];  // parameter 1
    constexpr Local kIgnored = kAntepenultFrame[1];  // parameter 2
    constexpr Local kBeforeAccent = kAntepenultFrame[2];
    // Read from the stem's end backwards: a vowel, 0 to 3 consonants, a
    // vowel, 0 to 3 consonants, u or i or neither, an accented vowel. Each
    // count is an alternative, fewest first.
    constexpr Label kNoPattern = 1;
    constexpr Label kLastVowel = 2;
    constexpr Label kInnerNone = 3;  // 3 to 6: 0 to 3 consonants after the middle vowel
    constexpr Label kMiddleVowel = 7;
    constexpr Label kOuterNone = 8;  // 8 to 11: 0 to 3 consonants before it
    constexpr Label kGlideU = 12;
    constexpr Label kGlideI = 13;
    constexpr Label kNoGlide = 14;
    constexpr Label kAccentTest = 15;
    constexpr Label kAccented = 16;
    constexpr Label kException = 17;
    constexpr Label kHolds = 18;
    b.bind(kStemEnd, 1);
    b.bind(kIgnored, 2);
    b.pointer_local(kBeforeAccent);
    b.fence(0, kc::empty_fence);

    for (Label step = kLastVowel;;) {
        switch (step) {
            case kLastVowel:  // The stem's last letter is a vowel.
                b.starttest(kNoPattern);
                if (!scan_left_from(b, Stream::inp, kStemEnd) || !takes(b, Stream::inp, kLetterType, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                step = kInnerNone;
                break;
            case kInnerNone:
            case kInnerNone + 1:
            case kInnerNone + 2:
            case kInnerNone + 3:  // 0, 1, 2 or 3 consonants, each one more
                                  // than the alternative before it.
                if (step > kInnerNone && !takes(b, Stream::inp, kLetterType, kConsonant)) {
                    step = b.backtrack();
                    break;
                }
                if (step < kInnerNone + 3) b.bspush_ca_scan(static_cast<Label>(step + 1));
                step = kMiddleVowel;
                break;
            case kMiddleVowel:
                step = takes(b, Stream::inp, kLetterType, kVowel) ? kOuterNone : b.backtrack();
                break;
            case kOuterNone:
            case kOuterNone + 1:
            case kOuterNone + 2:
            case kOuterNone + 3:
                if (step > kOuterNone && !takes(b, Stream::inp, kLetterType, kConsonant)) {
                    step = b.backtrack();
                    break;
                }
                if (step < kOuterNone + 3) b.bspush_ca_scan(static_cast<Label>(step + 1));
                step = kGlideU;
                break;
            case kGlideU:  // A u or an i may stand before the accented vowel
                           // (the gu and qu of líquido), or neither.
                b.bspush_ca_scan(kGlideI);
                step = takes(b, Stream::inp, kName, kLetterU) ? kAccentTest : b.backtrack();
                break;
            case kGlideI:
                b.bspush_ca_scan(kNoGlide);
                step = takes(b, Stream::inp, kName, kLetterI) ? kAccentTest : b.backtrack();
                break;
            case kNoGlide:
                step = kAccentTest;
                break;
            case kAccentTest:  // A vowel with no accent sends the search on
                               // to the next count; an accented one goes on.
                b.bspush_ca_scan_boa(kAccented);
                step = unit_has(b, Stream::inp, kAccent, kNoAccent) ? b.backtrack(1) : b.backtrack();
                break;
            case kAccented:
                b.bspop_boa();
                if (!passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kException, kBeforeAccent);
                step = kException;
                break;
            case kException:  // The old spelling éi before a final o or a
                              // (idéia, européia) is stressed on the é,
                              // the penult: the rule does not hold.
                b.starttest(kHolds);
                if (scan_right_from(b, Stream::inp, kBeforeAccent) && then(b, kc::stressed_ei, 2) &&
                    (then(b, kO) || then(b, kA)) && scan_is_at(b, kStemEnd)) {
                    return b.fail();
                }
                step = b.backtrack();
                break;
            case kHolds:
                return b.succeed();
            default:  // kNoPattern: no count matches.
                return b.fail_at(step, kNoPattern);
        }
    }
}

// ---- is_ambig_noun_verb_ending ----------------------------------------------

// Where the ending begins, the place after the word, and the number code
// and person answered.
constexpr auto kAmbiguousFrame = frame(kPointer, kPointer, kShort, kShort);

std::int32_t is_ambig_noun_verb_ending_steps(RuleBody& b) {
    constexpr Local kFrom = kAmbiguousFrame[0];    // parameter 1
    constexpr Local kEnd = kAmbiguousFrame[1];     // parameter 2
    constexpr Local kNumber = kAmbiguousFrame[2];  // parameter 3 (out)
    constexpr Local kPerson = kAmbiguousFrame[3];  // parameter 4 (out)
    b.bind(kFrom, 1);
    b.bind(kEnd, 2);
    b.bind(kNumber, 3);
    b.bind(kPerson, 4);
    word_fence(b);

    const auto answer = [&](Var number, std::int16_t person) {
        b.copyvar(kNumber, number);
        b.move_i(kPerson, person);
        b.write_back(kNumber, 3);
        b.write_back(kPerson, 4);
        return b.succeed();
    };
    // Each ending covers exactly the letters from `from` to the end.
    const auto a_or_e = [&] { return scan_right_from(b, Stream::inp, kFrom) && (then(b, kA) || then(b, kE)); };
    // -ais, -eis: plural, second person (cantais, vendeis).
    if (a_or_e() && then(b, kc::ending_is, 2) && scan_is_at(b, kEnd)) return answer(global::number_pl, 2);
    // -as, -es: singular, second person (cantas, vendes).
    if (a_or_e() && then(b, kS) && scan_is_at(b, kEnd)) return answer(global::number_sg, 2);
    // -a, -e: singular, third person (canta, vende).
    if (a_or_e() && scan_is_at(b, kEnd)) return answer(global::number_sg, 3);
    // -i, -o: singular, first person (parti, canto).
    if (scan_right_from(b, Stream::inp, kFrom) && (then(b, kI) || then(b, kO)) && scan_is_at(b, kEnd)) {
        return answer(global::number_sg, 1);
    }
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_antepenult_stress", kAntepenultFrame), &is_antepenult_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_ambig_noun_verb_ending", kAmbiguousFrame), &is_ambig_noun_verb_ending_steps>)

}  // namespace lorvana
