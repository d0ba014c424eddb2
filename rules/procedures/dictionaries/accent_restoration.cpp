// Rule module f61_40, written-accent restoration: a stem that lost its
// written accent to a suffix (rápida, rapidamente; café, cafezinho) gets
// it back once the suffix is off, so that letter to sound and the stress
// rules read it as the accented word it comes from. The accent goes on the
// stem's final vowel (restore_final_accent) or on its third vowel from the
// end (restore_antepenult_accent); where is recorded for the stress rules.
//
// Both read the stem inside its word.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace km = constant::morphology;
namespace L = constant::phonology;
namespace gm = global::morphology;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::unit_has;

constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");
constexpr std::uint8_t kAccent = field_of(Stream::inp, "accent");
constexpr std::uint8_t kAcute = value_of(Stream::inp, "accent", "acute");
constexpr std::uint8_t kCircumflex = value_of(Stream::inp, "accent", "circ");

constexpr std::int16_t kAcuteStems = 58;       // the set dictionaries
constexpr std::int16_t kCircumflexStems = 59;
constexpr std::int16_t kFinalAccentStems = 60;

// judgement: restore_final_accent both restorers' fence of count 1 is the word
void fence_word(RuleBody& b) { b.fence(1, constant::driver::word_boundary_fence); }

// Does the stem between the two places spell an entry of the set?
bool stem_in_set(RuleBody& b, Var from, Var to, std::int16_t set) {
    b.lpta_rpta_loadp(from, to);
    return b.setd_lookup(Stream::inp, set) == 0;
}

// The letter between the two places takes the accent.
bool mark_accent(RuleBody& b, Var left, Var right, std::uint8_t accent) {
    b.lpta_rpta_loadp(left, right);
    return b.mark_s(Stream::inp, kAccent, accent, 0) == 0;
}

// ---- restore_final_accent -----------------------------------------------

// The stem's edges, and where its last letter begins.
constexpr auto kFinalFrame = frame(kPointer, kPointer, kPointer);

std::int32_t restore_final_accent_steps(RuleBody& b) {
    constexpr Local kStemStart = kFinalFrame[0];  // parameter 1
    constexpr Local kStemEnd = kFinalFrame[1];    // parameter 2
    constexpr Local kBeforeLast = kFinalFrame[2];
    constexpr Label kVowelBefore = 2;
    constexpr Label kListed = 3;
    constexpr Label kMark = 4;
    b.bind(kStemStart, 1);
    b.bind(kStemEnd, 2);
    b.pointer_local(kBeforeLast);
    fence_word(b);
    for (Label step = 1;;) {
        switch (step) {
            // judgement: restore_final_accent the final vowels that take the accent back are e and a
            case 1:  // The stem ends in e or a (cafe, cha).
                if (!string_before(b, Stream::inp, kStemEnd, L::e) && !string_before(b, Stream::inp, kStemEnd, L::a)) {
                    return b.fail();
                }
                keep_scan_place(b, 1, kBeforeLast);
                step = kVowelBefore;
                break;
            case kVowelBefore:  // No vowel before it, back to the stem's start
                                // (pe, cha): the accent goes on it. Else only
                                // a listed stem takes it (cafe, sofa).
                if (unit_has(b, Stream::inp, kLetterType, kVowel)) {
                    step = kListed;
                    break;
                }
                if (passes(b)) break;
                step = scan_steps::scan_is_at(b, kStemStart) ? kMark : kListed;
                break;
            case kListed:
                if (!stem_in_set(b, kStemStart, kStemEnd, kFinalAccentStems)) return b.fail();
                step = kMark;
                break;
            case kMark:
                mark_accent(b, kBeforeLast, kStemEnd, kAcute);
                b.copyvar(gm::restored_accent_position, gm::final_syllable);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- restore_antepenult_accent ------------------------------------------

// The stem's edges; where its set entries end; the edges of its third
// vowel from the end; and the accent that vowel takes.
constexpr auto kAntepenultFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort);
constexpr Local kStemStart = kAntepenultFrame[0];  // parameter 1
constexpr Local kStemEnd = kAntepenultFrame[1];    // parameter 2
constexpr Local kLookupEnd = kAntepenultFrame[2];
constexpr Local kTargetRight = kAntepenultFrame[3];
constexpr Local kTargetLeft = kAntepenultFrame[4];
constexpr Local kKind = kAntepenultFrame[5];

// Does the stem end in o or a, set aside before the set keys (rapid-a)?
bool final_o_or_a(RuleBody& b) {
    return string_before(b, Stream::inp, kStemEnd, L::o) || string_before(b, Stream::inp, kStemEnd, L::a);
}

// ... and, before that letter, the letters of `before` (leftward)?
bool ends_in(RuleBody& b, Constant before, std::uint8_t length = 1) {
    return (string_before(b, Stream::inp, kStemEnd, L::o) && b.test_string_s(Stream::inp, length, before) == 0) ||
           (string_before(b, Stream::inp, kStemEnd, L::a) && b.test_string_s(Stream::inp, length, before) == 0);
}

// Is the third vowel from the end the letter of `vowel`?
bool target_is(RuleBody& b, Constant vowel) { return string_after(b, Stream::inp, kTargetLeft, vowel); }

// An e or o before m or n: the close vowel of Brazilian speech.
bool closed_before_nasal(RuleBody& b) {
    return (target_is(b, L::e) || target_is(b, L::o)) &&
           (string_after(b, Stream::inp, kTargetRight, L::m) || string_after(b, Stream::inp, kTargetRight, L::n));
}

std::int32_t restore_antepenult_accent_steps(RuleBody& b) {
    constexpr Label kLastVowel = 2;
    constexpr Label kSecondVowel = 3;
    constexpr Label kTargetVowel = 4;
    constexpr Label kDecide = 5;
    b.bind(kStemStart, 1);
    b.bind(kStemEnd, 2);
    b.pointer_local(kLookupEnd);
    b.pointer_local(kTargetRight);
    b.pointer_local(kTargetLeft);
    b.numeric_local(kKind);
    fence_word(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Acute unless decided otherwise; the set keys stop
                     // before a final o or a. Then the vowels from the end.
                b.copyvar(kKind, gm::accent_acute);
                if (final_o_or_a(b)) {
                    keep_scan_place(b, 1, kLookupEnd);
                } else {
                    b.copyvar(kLookupEnd, kStemEnd);
                }
                if (!scan_left_from(b, Stream::inp, kStemEnd)) return b.fail();
                step = kLastVowel;
                break;
            case kLastVowel:  // Past the last vowel and the one before it
                              // (vowels side by side count one each) ...
            case kSecondVowel: {
                const bool vowel = unit_has(b, Stream::inp, kLetterType, kVowel);
                if (!passes(b)) return b.fail();
                if (vowel) step = step == kLastVowel ? kSecondVowel : kTargetVowel;
                break;
            }
            case kTargetVowel:  // ... the third vowel from the end; fewer: none.
                if (!unit_has(b, Stream::inp, kLetterType, kVowel)) {
                    if (!passes(b)) return b.fail();
                    break;
                }
                keep_scan_place(b, kTargetVowel, kTargetRight);
                if (!passes(b)) return b.fail();
                keep_scan_place(b, kTargetVowel, kTargetLeft);
                step = kDecide;
                break;
            case kDecide: {  // Which accent, if any, first match wins.
                // judgement: restore_antepenult_accent a stressed e or o before m or n takes the circumflex whichever test gives the accent (econômica, acadêmica, anônima), as a Brazilian closes it
                if (closed_before_nasal(b)) b.copyvar(kKind, gm::accent_circumflex);
                // judgement: restore_antepenult_accent the circumflex test takes a as well as e and o: four of the listed stems have â (lâmpada, câmara, âncora, cântaro)
                // judgement: restore_antepenult_accent the letters before a final o or a are c (prática) and #, which no word has; the ending is ri (necessária)
                bool accented = ends_in(b, L::c) || ends_in(b, constant::text_input::number_sign);
                if (!accented && (target_is(b, L::e) || target_is(b, L::o) || target_is(b, L::a)) &&
                    stem_in_set(b, kStemStart, kLookupEnd, kCircumflexStems)) {
                    b.copyvar(kKind, gm::accent_circumflex);
                    accented = true;
                }
                accented = accented || ends_in(b, km::ending_ri, 2) ||
                           stem_in_set(b, kStemStart, kLookupEnd, kAcuteStems);
                if (!accented) return b.fail();
                if (b.read(kKind) != b.read(gm::accent_acute) || !mark_accent(b, kTargetLeft, kTargetRight, kAcute)) {
                    mark_accent(b, kTargetLeft, kTargetRight, kCircumflex);
                }
                b.copyvar(gm::restored_accent_position, gm::antepenult_syllable);
                return b.succeed();
            }
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("restore_final_accent", kFinalFrame), &restore_final_accent_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("restore_antepenult_accent", kAntepenultFrame), &restore_antepenult_accent_steps>)

}  // namespace lorvana
