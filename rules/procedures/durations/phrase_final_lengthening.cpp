// Rule module f61_28, steps 7 and 8 of the nucleus sequence: the edges of
// phrases. phrase_word_final_dur lengthens the last stressed syllable of
// an intonation phrase and what follows it, most in a question, and less
// at the end of a minor phrase, of the last stressed word before the
// phrase's end, and of a word ending in a nasal glide;
// adjust_single_word lengthens a phrase of one syllable and a word set
// apart by pauses inside its phrase.
#include <cstdint>

#include "rules/procedures/durations/nucleus_steps.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace nucleus_steps;
using place_tests::different_places;
using place_tests::same_place;
using scan_steps::boundary_at_scan;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kWordStressLevel = field_of(Stream::word, "stress_level");

// The phrase: the fence of both procedures, and the boundary the
// last-stressed-word test looks for.
// judgement: phrase_word_final_dur the fence is inton_phr (901), as ruled: the last-stressed-word
// test stops at the phrase's end. phrase_class is read as the driver sets it: "," 1 (c), "?" and
// "??" 14 (q), anything else (13, 16, 26, and 25 for a phrase of bk_index 1, tones l and hb) (o).
constexpr Constant kPhraseFence = c::string_l;

constexpr auto kScaleFrame = frame(kFixed, kShort);
constexpr Local kFactor = kScaleFrame[0];
constexpr Local kLimit = kScaleFrame[1];

void scale(RuleBody& b, std::int32_t f, std::int16_t limit) { scale_nucleus(b, kFactor, kLimit, f, limit); }

// The nucleus is one unstressed vowel (and whatever follows it in the
// nucleus).
bool unstressed_vowel(RuleBody& b) { return scan_first_of_nucleus(b) && stress_is(b, 0) && passes(b); }
// The nucleus is exactly a vowel and one glide.
bool vowel_and_glide(RuleBody& b) {
    return scan_first_of_nucleus(b) && has_and_passes(b, kClass, kVowel) && has_and_passes(b, kManner, kGlide) &&
           scan_is_at(b, g::nuc_end);
}

// The word at the scan has a stress level below `level`, or at least it.
bool word_level_below(RuleBody& b, std::int16_t level) {
    if (b.npush_fld(Stream::word, kWordStressLevel) != 0) return false;
    b.npush_i(level);
    return b.if_testgt() == 0;
}
bool word_level_at_least(RuleBody& b, std::int16_t level) {
    if (b.npush_fld(Stream::word, kWordStressLevel) != 0) return false;
    b.npush_i(level);
    return b.if_testle() == 0;
}

// ---- phrase_word_final_dur() ------------------------------------------------------

std::int32_t phrase_word_final_dur_steps(RuleBody& b) {
    constexpr Label kPhraseFinalWord = 2;
    constexpr Label kLastSyllableStressed = 3;
    constexpr Label kStressedByClass = 4;
    constexpr Label kBeforePhraseEnd = 5;
    constexpr Label kUnstressed = 6;
    constexpr Label kUnstressedAtEnd = 7;
    constexpr Label kEndAfterGlide = 8;
    constexpr Label kEndAtNucleus = 9;
    constexpr Label kEndByClass = 10;
    constexpr Label kInsideWord = 11;
    constexpr Label kNextWord = 12;
    constexpr Label kWordFinalEdges = 13;
    constexpr Label kStressEdge = 14;
    constexpr Label kNasalGlideEnd = 15;
    constexpr Label kDone = 16;
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.no_fence();
    b.fence(1, kPhraseFence);
    const std::int32_t yes = b.read(global::yes_val);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Does the word end its intonation phrase?
                step = b.read(g::word_phrase_final) == yes ? kPhraseFinalWord : kInsideWord;
                break;
            case kPhraseFinalWord:  // Its stressed syllable, or the unstressed ones.
                if (b.read(g::syll_stress) == 1) {
                    if (b.read(g::phrase_final_syll) == b.read(global::syll_pos_1)) {
                        step = kLastSyllableStressed;
                        break;
                    }
                    // A stressed syllable with more of the word after it.
                    scale(b, by_phrase_class(b, factor(1.20), factor(1.30), factor(1.20)), 250);
                    return b.succeed();
                }
                if (b.read(g::syll_stress) == 0) {
                    step = kUnstressed;
                    break;
                }
                return b.succeed();
            case kLastSyllableStressed:  // The phrase ends with this syllable:
                                         // a final s is long itself
                                         // ("português."), ...
                b.starttest(kStressedByClass);
                if (!scan_after_nucleus(b) || !named_by(b, c::string_q)) {
                    step = b.backtrack();
                    break;
                }
                scale(b, factor(1.25), 250);
                step = kBeforePhraseEnd;
                break;
            case kStressedByClass:  // ... else the vowel is, most in a question.
                scale(b, by_phrase_class(b, factor(1.40), factor(1.50), factor(1.40)), 250);
                step = kBeforePhraseEnd;
                break;
            case kBeforePhraseEnd:  // More when something follows the nucleus
                                    // before the phrase's end.
                if (different_places(b, g::nuc_end, g::inton_phr_end)) scale(b, factor(1.20), 250);
                return b.succeed();
            case kUnstressed:  // Before the stress of a word that is not
                               // destressed, a little.
                b.starttest(kUnstressedAtEnd);
                if (b.read(g::stress_position) >= b.read(global::inton_pos_2) ||
                    !scan_right_from(b, Stream::word, g::word_start) || !word_level_at_least(b, 0) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                scale(b, factor(1.10), 150);
                return b.succeed();
            case kUnstressedAtEnd:  // The phrase's last syllable, its nucleus
                                    // followed by at most one consonant or
                                    // glide: a consonant first, ...
                if (b.read(g::phrase_final_syll) != b.read(global::syll_pos_1)) return b.succeed();
                b.starttest(kDone);
                if (!scan_after_nucleus(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kEndAfterGlide);
                step = has_and_passes(b, kClass, kConsonant) && scan_is_at(b, g::inton_phr_end) ? kEndByClass
                                                                                                : b.backtrack();
                break;
            case kEndAfterGlide:  // ... a glide, ...
                b.bspush_ca_scan(kEndAtNucleus);
                step = has_and_passes(b, kManner, kGlide) && scan_is_at(b, g::inton_phr_end) ? kEndByClass
                                                                                              : b.backtrack();
                break;
            case kEndAtNucleus:  // ... or nothing.
                step = scan_is_at(b, g::inton_phr_end) ? kEndByClass : b.backtrack();
                break;
            case kEndByClass:
                scale(b, by_phrase_class(b, factor(1.45), factor(1.50), factor(1.40)), 200);
                return b.succeed();
            case kInsideWord:  // A word inside its phrase: at its end, ...
                if (b.read(g::word_final_syll) != yes) {
                    // ... or a stressed syllable ending a minor phrase.
                    if (b.read(g::syll_stress) == 1 && b.call<"is_minor_phrase_edge">(g::word_start) == 0) {
                        scale(b, unstressed_vowel(b) || vowel_and_glide(b) ? factor(1.10) : factor(1.20), 500);
                    }
                    return b.succeed();
                }
                if (b.read(g::syll_stress) != 1) {
                    step = kWordFinalEdges;
                    break;
                }
                // The last stressed word of its phrase: only destressed
                // words (below level 1) up to the phrase's end.
                b.starttest(kWordFinalEdges);
                step = scan_right_from(b, Stream::word, g::word_end) ? kNextWord : b.backtrack();
                break;
            case kNextWord:  // Past one more destressed word: the phrase's end?
                if (!word_level_below(b, 1) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNextWord);
                if (!boundary_at_scan(b, kPhraseFence)) {
                    step = b.backtrack();
                    break;
                }
                scale(b, by_phrase_class(b, factor(1.30), factor(1.40), factor(1.20)), 200);
                return b.succeed();
            case kWordFinalEdges:  // The end of a minor phrase.
                if (b.call<"is_minor_phrase_edge">(g::word_start) == 0) {
                    scale(b, unstressed_vowel(b) || vowel_and_glide(b) ? factor(1.20) : factor(1.30), 500);
                    return b.succeed();
                }
                step = kStressEdge;
                break;
            case kStressEdge:  // A stressed word before a destressed one.
                if (b.call<"is_phon_phrase_edge">(g::word_start) == 0) {
                    if (!vowel_and_glide(b)) scale(b, factor(1.05), 500);
                    return b.succeed();
                }
                step = kNasalGlideEnd;
                break;
            case kNasalGlideEnd:  // A word that ends in its nucleus's nasal
                                  // glide: M (falam), or W or Y (mão, bem).
                if (!same_place(b, g::nuc_end, g::word_end) || !scan_last_of_nucleus(b)) return b.succeed();
                if (named(b, phone("M")) && passes(b)) {
                    scale(b, factor(1.20), 200);
                } else if ((named(b, phone("W")) || named(b, phone("Y"))) && passes(b)) {
                    scale(b, factor(1.10), 200);
                }
                return b.succeed();
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- adjust_single_word() ---------------------------------------------------------

std::int32_t adjust_single_word_steps(RuleBody& b) {
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.no_fence();
    b.fence(1, kPhraseFence);
    // A phrase of one word of one syllable: its first syllable already
    // ends the phrase. Longest when the nucleus ends in a glide (other than
    // M: sei, vou), then before an obstruent (paz), else a little (mal).
    if (b.read(g::syll_in_phrase) == 1 && b.read(g::phrase_final_syll) == 1) {
        if (scan_last_of_nucleus(b) && !has(b, kClass, kVowel) && !named(b, phone("M")) && passes(b)) {
            scale(b, factor(1.15), 500);
        } else if (scan_after_nucleus(b) && has(b, kClass, kConsonant) && !has(b, kSonority, kSonorant) &&
                   passes(b)) {
            scale(b, factor(1.10), 500);
        } else {
            scale(b, factor(1.05), 500);
        }
    }
    // A word with a pause after it inside its phrase, longest with one
    // before it too.
    if (scan_right_from(b, Stream::phone, g::word_end) && named_by(b, c::glide_follow_pause) &&
        different_places(b, g::word_end, g::inton_phr_end)) {
        if (scan_left_from(b, Stream::phone, g::word_start) && named_by(b, c::glide_follow_pause) &&
            different_places(b, g::word_start, g::inton_phr_start)) {
            scale(b, factor(1.5), 500);
        } else {
            scale(b, factor(1.25), 500);
        }
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("phrase_word_final_dur", kScaleFrame), &phrase_word_final_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("adjust_single_word", kScaleFrame), &adjust_single_word_steps>)

}  // namespace lorvana
