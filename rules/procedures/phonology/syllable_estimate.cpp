// The syllable-count estimate of Portuguese text from its letters alone
// (rule module f61_39): vowel letters counted, vowel pairs merged into one
// syllable or split into two, consonants said with an added vowel (ritmo,
// advogado) and other characters counted as a syllable each. It serves
// rules that need a count before, or without, the word's phones.
#include <cstdint>

#include "rules/procedures/phonology/letter_reads.h"
#include "rules/procedures/phonology/letter_rules.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using phonology::kAccent;
using phonology::kLetterType;
using phonology::kVowelLetter;
using phonology::letter_after_is;
using place_tests::same_place;
using scan_steps::boundary_at_scan;
using scan_steps::scan_right_from;
using scan_steps::takes;

constexpr std::uint8_t kConsonantLetter = value_of(Stream::inp, "letter_type", "con");
constexpr std::uint8_t kNoAccent = value_of(Stream::inp, "accent", "none");
constexpr std::uint8_t kInpName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetterL = value_of(Stream::inp, "name", "l");
constexpr std::uint8_t kLetterR = value_of(Stream::inp, "name", "r");

constexpr Constant kSyllabicConsonants[] = {L::syllabic_consonant_1, L::syllabic_consonant_2,
                                            L::syllabic_consonant_3, L::syllabic_consonant_4,
                                            L::syllabic_consonant_5};
constexpr Constant kHiatusConsonants[] = {L::hiatus_consonant_1, L::hiatus_consonant_2};
constexpr Constant kLeadingGlides[] = {L::leading_glide_1, L::leading_glide_2};
constexpr Constant kConditionalFirst[] = {L::trailing_glide, L::conditional_second};
constexpr Constant kWordEndSeconds[] = {L::word_end_second_1, L::word_end_second_2, L::word_end_second_3};

// estimate_por_nsylls: the count (in-out), the span's edges; the walk
// position, where it stops, the place after the current letter and the
// place after the letters a rule takes.
constexpr auto kEstimateFrame = frame(kShort, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr Local kCount = kEstimateFrame[0];  // parameter 1 (in-out)
constexpr Local kFirst = kEstimateFrame[1];  // parameter 2
constexpr Local kLast = kEstimateFrame[2];   // parameter 3
constexpr Local kAt = kEstimateFrame[3];
constexpr Local kStopAt = kEstimateFrame[4];
constexpr Local kNext = kEstimateFrame[5];
constexpr Local kAfter = kEstimateFrame[6];

constexpr Label kHead = 2;

// ---- Reads ------------------------------------------------------------------
// They change nothing but lpta and the scan. A letter is taken only when
// the scan can step over it, so a letter beyond the boundary never matches.

// Does the scan take a letter of `type`?
bool takes_type(RuleBody& b, std::uint8_t type) { return takes(b, Stream::inp, kLetterType, type); }

// Does the scan take the letter named `name`?
bool takes_name(RuleBody& b, std::uint8_t name) { return takes(b, Stream::inp, kInpName, name); }

// Is the letter right after `at` one of `letters`? Each is tried on a
// fresh scan; the scan stays after the one that matched.
template <std::size_t N>
bool letter_after_in(RuleBody& b, Var at, const Constant (&letters)[N]) {
    for (const Constant& letter : letters) {
        if (letter_after_is(b, at, letter)) return true;
    }
    return false;
}

// Is a vowel letter right after `at`?
bool vowel_after(RuleBody& b, Var at) { return scan_right_from(b, Stream::inp, at) && takes_type(b, kVowelLetter); }

// Does the estimate's boundary come where the scan stands, across sync
// marks only?
bool estimate_boundary_at_scan(RuleBody& b) { return boundary_at_scan(b, L::estimate_boundary); }

// Do the letters after `at` end the word: optionally a hiatus consonant
// (when `hiatus`), then optionally the final letter, then the boundary?
// Every choice is tried, the longer first.
bool word_ends_after(RuleBody& b, Var at, bool hiatus) {
    const int hiatus_choices = hiatus ? 3 : 1;
    for (int h = 0; h < hiatus_choices; ++h) {
        for (int final_letter = 1; final_letter >= 0; --final_letter) {
            if (!scan_right_from(b, Stream::inp, at)) return false;
            if (h < 2 && hiatus && b.test_string_s(Stream::inp, 1, kHiatusConsonants[h]) != 0) continue;
            if (final_letter == 1 && b.test_string_s(Stream::inp, 1, L::estimate_final_letter) != 0) continue;
            if (estimate_boundary_at_scan(b)) return true;
        }
    }
    return false;
}

// ---- Moves ------------------------------------------------------------------

// The count grows by `n`.
void add(RuleBody& b, std::int16_t n) { cell_arithmetic::add_to(b, kCount, n); }

// `at` := the place where the scan stands.
void keep_scan(RuleBody& b, Local at) { b.savescptr(kHead, at); }

// The walk goes on from `at`, moved over the sync marks there like the
// walk's ends, so that it meets the end where the span stops.
Label go_on_from(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    b.lpta_mover(Stream::inp);
    b.lpta_storep(kAt);
    return kHead;
}

std::int32_t estimate_por_nsylls_steps(RuleBody& b) {
    constexpr Label kDispatch = 3;
    constexpr Label kConsonant = 4;
    constexpr Label kVowel = 5;
    constexpr Label kPair = 51;
    constexpr Label kConditional = 52;
    constexpr Label kConditionalLeft = 53;
    constexpr Label kConditionalEnd = 54;
    constexpr Label kOther = 6;
    constexpr Label kDone = 7;
    b.bind(kCount, 1);
    b.bind(kFirst, 2);
    b.bind(kLast, 3);
    b.pointer_local(kAt);
    b.pointer_local(kStopAt);
    b.pointer_local(kNext);
    b.pointer_local(kAfter);
    b.fence(1, L::estimate_boundary);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The walk's ends, at the last sync mark before a letter.
                b.lpta_loadp(kFirst);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kAt);
                b.lpta_loadp(kLast);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kStopAt);
                step = kHead;
                break;
            case kHead:  // The current letter, until the end. Nothing of the
                         // letter before is wanted back.
                b.startloop(kDone);
                if (same_place(b, kAt, kStopAt)) {
                    step = kDone;
                    break;
                }
                // judgement: estimate_por_nsylls a place the walk cannot step
                // over ends it, as the loop primitives end a walk that cannot
                // advance; stepping on there would never reach the end.
                if (!scan_right_from(b, Stream::inp, kAt) || b.advance_tok() != 0) {
                    step = kDone;
                    break;
                }
                keep_scan(b, kNext);
                step = kDispatch;
                break;
            case kDispatch:  // The rule of the letter's type.
                b.lpta_loadp(kAt);
                b.setscan_r(Stream::inp);
                if (b.testFldeq(Stream::inp, kLetterType, kConsonantLetter) == 0) {
                    step = kConsonant;
                } else if (b.testFldeq(Stream::inp, kLetterType, kVowelLetter) == 0) {
                    step = kVowel;
                } else {
                    step = kOther;
                }
                break;
            case kConsonant:  // b, d, g, p, t before another consonant or at
                              // the end are said with a vowel (ritmo, obter);
                              // not before a vowel, l or r (abra).
                if (letter_after_in(b, kAt, kSyllabicConsonants) &&
                    !(vowel_after(b, kNext) || (scan_right_from(b, Stream::inp, kNext) && takes_name(b, kLetterL)) ||
                      (scan_right_from(b, Stream::inp, kNext) && takes_name(b, kLetterR)))) {
                    add(b, 1);
                }
                step = go_on_from(b, kNext);
                break;
            case kVowel:  // Three vowels in a row: two syllables (praia's aia).
                if (scan_right_from(b, Stream::inp, kNext) && takes_type(b, kVowelLetter) &&
                    takes_type(b, kVowelLetter)) {
                    keep_scan(b, kAfter);
                    add(b, 2);
                    step = go_on_from(b, kAfter);
                    break;
                }
                if (!vowel_after(b, kNext)) {  // a vowel alone
                    add(b, 1);
                    step = go_on_from(b, kNext);
                    break;
                }
                keep_scan(b, kAfter);
                step = kPair;
                break;
            case kPair:  // Two vowels: one syllable or two, by the first of
                         // these that applies.
                // Before a final r or z: a hiatus (sair, raiz).
                if ((letter_after_is(b, kAfter, kHiatusConsonants[0]) ||
                     letter_after_is(b, kAfter, kHiatusConsonants[1])) &&
                    !takes_type(b, kVowelLetter)) {
                    add(b, 2);
                    step = go_on_from(b, kAfter);
                    break;
                }
                // ã and õ open a diphthong (mão, põe).
                if (letter_after_in(b, kAt, kLeadingGlides)) {
                    add(b, 1);
                    step = go_on_from(b, kAfter);
                    break;
                }
                // A pair ending in i is a diphthong, except a final im (ruim).
                if (letter_after_is(b, kNext, L::trailing_glide)) {
                    const bool final_im = letter_after_is(b, kAfter, L::glide_closing) && estimate_boundary_at_scan(b);
                    add(b, final_im ? 2 : 1);
                    step = go_on_from(b, kAfter);
                    break;
                }
                if (letter_after_in(b, kAt, kConditionalFirst)) {
                    step = kConditional;
                    break;
                }
                // Any other pair is a hiatus, but a final ou is one syllable
                // (falou, falous).
                add(b, scan_right_from(b, Stream::inp, kAt) &&
                               b.test_string_s(Stream::inp, 2, L::final_diphthong) == 0 &&
                               word_ends_after(b, kAfter, false)
                           ? 1
                           : 2);
                step = go_on_from(b, kAfter);
                break;
            case kConditional:  // A pair beginning with i or u: one syllable
                                // after a written accent (história); look
                                // leftward past the consonants before it.
                b.lpta_loadp(kAt);
                step = b.setscan_l(Stream::inp) == 0 ? kConditionalLeft : kConditionalEnd;
                break;
            case kConditionalLeft:
                if (takes_type(b, kConsonantLetter)) break;  // the next consonant to the left
                if (b.testFldeq(Stream::inp, kLetterType, kVowelLetter) == 0 &&
                    b.testFldeq(Stream::inp, kAccent, kNoAccent) != 0 && b.advance_tok() == 0) {
                    add(b, 1);
                    step = go_on_from(b, kAfter);
                    break;
                }
                step = kConditionalEnd;
                break;
            case kConditionalEnd:  // Otherwise a hiatus at the word's end (dia,
                                   // rua, rios, saí), a diphthong inside it
                                   // (quando).
                add(b, letter_after_in(b, kNext, kWordEndSeconds) && word_ends_after(b, kAfter, true) ? 2 : 1);
                step = go_on_from(b, kAfter);
                break;
            case kOther:  // A y between consonants is a vowel; next to a vowel
                          // it is a glide of that vowel's syllable. Any other
                          // character counts as one syllable.
                if (letter_after_is(b, kAt, L::estimate_glide_letter)) {
                    b.lpta_loadp(kAt);
                    const bool vowel_before = b.setscan_l(Stream::inp) == 0 && takes_type(b, kVowelLetter);
                    if (!vowel_before && !vowel_after(b, kNext)) add(b, 1);
                } else {
                    add(b, 1);
                }
                step = go_on_from(b, kNext);
                break;
            case kDone:
                b.write_back(kCount, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("estimate_por_nsylls", kEstimateFrame), &estimate_por_nsylls_steps>)

}  // namespace lorvana
