// Rule module f61_27, its first share: the Portuguese F0 targets of a
// syllable outside the nuclear accent. The phrase-initial target, the
// prenuclear accent, the postnuclear stretch and its first target, and the
// height that this first postnuclear target takes. Every point goes through
// insert_f0 as an anchor, a time in percent of the anchored span and a
// height in percent of the range above the baseline.
#include <cstdint>

#include "rules/procedures/intonation/tone_scans.h"
#include "rules/procedures/intonation/stepped_height.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;
using place_tests::same_value;
using stepped_heights::stepped_height;
using tone_scans::field_is;

namespace g = global::intonation;

constexpr std::uint8_t kSyllName = field_of(Stream::syllable, "name");
constexpr std::uint8_t kWordStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kCat2Det = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kCat2Pro = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kVoiceless = value_of(Stream::phone, "voicing", "~voic");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kPhoneStress = field_of(Stream::phone, "stress");

void intonation_fence(RuleBody& b) { b.fence(0, constant::intonation::intonation_fence); }

// ---- set_first_postnuc_value -------------------------------------------------

// Does the phrase end where the word scan stands, across sync marks? A miss
// leaves the scan before the next word, from where it steps on.
bool phrase_ends_here(RuleBody& b) {
    b.lpta_loadp(g::phrase_end);
    return b.test_ptr() == 0;
}

constexpr auto kFirstValueFrame = frame(kShort);

std::int32_t set_first_postnuc_value_steps(RuleBody& b) {
    constexpr Local kValue = kFirstValueFrame[0];  // parameter 1, in-out
    constexpr Label kHigh = 1;
    constexpr Label kLow = 2;
    constexpr Label kExclamation = 3;
    constexpr Label kExclamationWords = 4;
    constexpr Label kExclamationEnd = 5;
    constexpr Label kBreakNot2 = 6;
    constexpr Label kThreeAfter = 7;
    constexpr Label kThreeAfterWords = 8;
    constexpr Label kThreeAfterEnd = 9;
    constexpr Label kFew = 10;
    constexpr Label kDone = 11;
    b.bind(kValue, 1);
    intonation_fence(b);
    for (Label step = same_value(b, g::phrase_tone_code, g::tone_high) ? kHigh : kLow;;) {
        switch (step) {
            case kHigh:  // A high phrase tone: a low start for a yes/no question
                         // without nuclear accent and after LH*, higher
                         // after a comma, and by the kind of question.
                if ((same_value(b, g::nuclear_tone_kind, g::nuclear_tone_none) &&
                     same_value(b, g::phrase_kind, g::phrase_kind_yn_question)) ||
                    same_value(b, g::nuclear_tone_kind, g::tone_low_high_star)) {
                    b.assign(kValue, 20);
                } else if (same_value(b, g::phrase_kind, g::phrase_kind_comma)) {
                    b.assign(kValue, 85);
                } else if (same_value(b, g::phrase_kind, g::phrase_kind_wh_question)) {
                    b.assign(kValue, 30);
                } else {
                    b.assign(kValue, 70);
                }
                step = kDone;
                break;
            case kLow:  // A strong break falls below the baseline.
                if (b.test_var_gt(g::phrase_break_index, 2) == 0) {
                    b.assign(kValue, -25);
                    step = kDone;
                    break;
                }
                step = kExclamation;
                break;
            case kExclamation:  // An exclamation whose nuclear word has at
                                // least one more word of the phrase after it.
                if (!same_value(b, g::phrase_kind, g::phrase_kind_exclamation)) {
                    step = kBreakNot2;
                    break;
                }
                b.starttest(kBreakNot2);
                b.lpta_loadp(g::nuclear_word_start);
                step = b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0 || b.advance_tok() != 0
                           ? b.backtrack()
                           : kExclamationWords;
                break;
            case kExclamationWords:  // Every later word edge is a place the
                                     // phrase may end at.
                // judgement: set_first_postnuc_value the word edges are tried nearest first,
                // one by one as the scan reaches them, instead of each kept as a way back
                // and tried from the furthest: the answer is the same, and a phrase of
                // hundreds of words no longer fills the backtracking stack
                step = phrase_ends_here(b) ? kExclamationEnd : b.advance_tok() != 0 ? b.backtrack() : kExclamationWords;
                break;
            case kExclamationEnd:
                b.assign(kValue, 45);
                step = kDone;
                break;
            case kBreakNot2:  // Any break other than 2 (a weak one among them).
                if (b.test_var_ne(g::phrase_break_index, 2) == 0) {
                    b.assign(kValue, 25);
                    step = kDone;
                    break;
                }
                step = kThreeAfter;
                break;
            case kThreeAfter:  // Break 2: a little higher when at least three
                               // words of the phrase follow the nuclear word.
                b.starttest(kFew);
                b.lpta_loadp(g::nuclear_word_start);
                step = b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0 || b.advance_tok() != 0 ||
                               b.advance_tok() != 0 || b.advance_tok() != 0
                           ? b.backtrack()
                           : kThreeAfterWords;
                break;
            case kThreeAfterWords:  // The same walk.
                step = phrase_ends_here(b) ? kThreeAfterEnd : b.advance_tok() != 0 ? b.backtrack() : kThreeAfterWords;
                break;
            case kThreeAfterEnd:
                b.assign(kValue, 15);
                step = kDone;
                break;
            case kFew:
                b.assign(kValue, 5);
                step = kDone;
                break;
            case kDone:
                b.write_back(kValue, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_first_postnucl_accent ------------------------------------------------

constexpr auto kFirstAccentFrame = frame(kShort, kShort);

std::int32_t por_first_postnucl_accent_steps(RuleBody& b) {
    constexpr Local kTime = kFirstAccentFrame[0];
    constexpr Local kHeight = kFirstAccentFrame[1];
    b.numeric_local(kTime);
    b.numeric_local(kHeight);
    intonation_fence(b);
    // Early after a high phrase tone; late in an exclamation's last word,
    // earlier in its other words; halfway otherwise.
    if (same_value(b, g::phrase_tone_code, g::tone_high)) {
        b.assign(kTime, 7);
    } else if (!same_value(b, g::phrase_kind, g::phrase_kind_exclamation)) {
        b.assign(kTime, 50);
    } else if (b.test_var_eq(g::word_is_phrase_final, 1) == 0) {
        b.assign(kTime, 90);
    } else {
        b.assign(kTime, 40);
    }
    // The height is kept for the later postnuclear targets.
    b.call<"set_first_postnuc_value">(kHeight);
    b.copyvar(g::first_postnuc_value, kHeight);
    b.call<"insert_f0">(g::nucleus_start, kTime, kHeight);
    return b.succeed();
}

// ---- por_prenucl_f0 -----------------------------------------------------------

std::int32_t por_prenucl_f0_steps(RuleBody& b) {
    intonation_fence(b);
    // Only an accented word gets a prenuclear tone.
    if (b.test_var_gt(g::word_stress_level, 0) == 0) {
        b.call<"por_add_target">();
        b.call<"por_position_t_ptrs">();
        b.call<"realize_prenucl_tone">();
    }
    return b.succeed();
}

// ---- por_postnucl_f0 ----------------------------------------------------------

std::int32_t por_postnucl_f0_steps(RuleBody& b) {
    constexpr Label kNuclear = 1;
    constexpr Label kNoNuclear = 2;
    constexpr Label kSecondWord = 3;
    constexpr Label kHighTone = 4;
    constexpr Label kPhraseTone = 5;
    intonation_fence(b);
    b.call<"first_postnucl_accent">();
    b.call<"por_position_t_ptrs">();
    for (Label step = same_value(b, g::nuclear_tone_kind, g::nuclear_tone_none) ? kNoNuclear : kNuclear;;) {
        switch (step) {
            case kNuclear:  // After a nuclear accent: accented words keep their high tone.
                if (b.test_var_gt(g::word_stress_level, 0) == 0) b.call<"por_postnucl_high_tone">();
                step = kPhraseTone;
                break;
            case kNoNuclear:  // No nuclear accent: a two-word phrase of a clitic
                              // and a one-syllable word gets no high tone.
                b.starttest(kHighTone);
                b.lpta_loadp(g::phrase_start);
                if (b.setscan_r(Stream::word) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_fld(Stream::word, kWordStressLevel);
                b.npush_i(0);
                step = b.if_testgt() != 0 || b.advance_tok() != 0 || b.advance_tok() != 0 ? b.backtrack()
                                                                                           : kSecondWord;
                break;
            case kSecondWord:
                b.lpta_loadp(g::phrase_end);
                if (b.test_ptr() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(g::word_start);
                if (b.setscan_r(Stream::syllable) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(g::phrase_end);
                step = b.test_ptr() != 0 ? b.backtrack() : kPhraseTone;
                break;
            case kHighTone:  // Otherwise a phrase-final or accented word keeps a high tone.
                if (b.test_var_eq(g::word_is_phrase_final, 1) == 0 || b.test_var_gt(g::word_stress_level, 0) == 0) {
                    b.call<"por_postnucl_high_tone">();
                }
                step = kPhraseTone;
                break;
            case kPhraseTone:  // The phrase's last word carries the phrase tone.
                if (b.test_var_eq(g::word_is_phrase_final, 1) == 0) b.call<"por_phrase_tone">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_phr_initial_F0 -------------------------------------------------------

constexpr auto kInitialFrame = frame(kShort, kShort, kPointer, kPointer, kShort);

std::int32_t por_phr_initial_F0_steps(RuleBody& b) {
    constexpr Local kTime = kInitialFrame[0];
    constexpr Local kHeight = kInitialFrame[1];
    constexpr Local kAnchor = kInitialFrame[2];
    constexpr Local kProbe = kInitialFrame[3];
    constexpr Local kOnset = kInitialFrame[4];
    constexpr Label kNoNuclear = 1;
    constexpr Label kAccented = 2;
    constexpr Label kSecondSyll = 3;
    constexpr Label kThirdSyll = 4;
    constexpr Label kStressedHere = 5;
    constexpr Label kOnsetDet = 6;
    constexpr Label kOnsetPro = 7;
    constexpr Label kOnsetOther = 8;
    constexpr Label kOnsetPoint = 9;
    constexpr Label kUnaccented = 10;
    constexpr Label kProbeFinal = 11;
    constexpr Label kLate = 12;
    constexpr Label kVoiced = 13;
    constexpr Label kNextPhone = 14;
    constexpr Label kLatePoint = 15;
    constexpr Label kNoTarget = 16;
    b.numeric_local(kTime);
    b.numeric_local(kHeight);
    b.pointer_local(kAnchor);
    b.pointer_local(kProbe);
    b.numeric_local(kOnset);
    intonation_fence(b);
    b.move_i(kTime, 0);
    b.move_i(kHeight, 70);
    b.copyvar(kAnchor, g::syll_start);
    b.copyvar(kProbe, g::nil_ptr);
    Label first = kUnaccented;
    if (same_value(b, g::nuclear_tone_kind, g::nuclear_tone_none)) {
        first = kNoNuclear;
    } else if (b.test_var_gt(g::word_stress_level, 0) == 0) {
        first = kAccented;
    }
    for (Label step = first;;) {
        switch (step) {
            case kNoNuclear:  // No nuclear accent: one point at the phrase start,
                              // a step above the first postnuclear height.
                b.call<"set_first_postnuc_value">(g::first_postnuc_value);
                b.assign(kHeight, stepped_height(b.read(g::first_postnuc_value), b.read(g::postnuc_step_percent),
                                                 b.read(kHeight)));
                b.call<"insert_f0">(kAnchor, kTime, kHeight);
                return b.succeed();
            case kAccented:  // An accented word: an onset only when its accent
                             // lies two syllables ahead or more.
                b.starttest(kNoTarget);
                b.lpta_loadp(g::syll_start);
                if (b.setscan_r(Stream::syllable) != 0 || field_is(b, Stream::syllable, kSyllName, 1) ||
                    b.advance_tok() != 0) {
                    step = kNoTarget;
                    break;
                }
                step = kSecondSyll;
                break;
            case kSecondSyll:
                step = field_is(b, Stream::syllable, kSyllName, 1) || b.advance_tok() != 0 ? kNoTarget : kThirdSyll;
                break;
            case kThirdSyll:  // On to the first stressed syllable, each place
                              // passed on the way remembered.
                if (field_is(b, Stream::syllable, kSyllName, 1)) {
                    step = kStressedHere;
                    break;
                }
                b.bspush_ca_scan(kStressedHere);
                step = b.advance_tok() != 0 ? kNoTarget : kThirdSyll;
                break;
            case kStressedHere:  // The word's stressed syllable there, or at a
                                 // place passed before it.
                b.lpta_loadp(g::stressed_syll);
                step = b.test_ptr() != 0 ? b.backtrack() : kOnsetDet;
                break;
            case kOnsetDet:  // The onset height by the kind of word: low for a
                             // determiner, lower for a pronoun.
                b.starttest(kOnsetPro);
                b.lpta_loadp(g::word_start);
                if (b.setscan_r(Stream::word) != 0 || b.testFldeq(Stream::word, kCat2, kCat2Det) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kOnset, 80);
                step = kOnsetPoint;
                break;
            case kOnsetPro:
                b.starttest(kOnsetOther);
                b.lpta_loadp(g::word_start);
                if (b.setscan_r(Stream::word) != 0 || b.testFldeq(Stream::word, kCat2, kCat2Pro) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kOnset, 100);
                step = kOnsetPoint;
                break;
            case kOnsetOther:
                b.move_i(kOnset, 130);
                step = kOnsetPoint;
                break;
            case kOnsetPoint:
                b.call<"insert_f0">(g::nucleus_start, kTime, kOnset);
                return b.succeed();
            case kUnaccented:  // An unaccented word: high at the syllable's start ...
                b.move_i(kTime, 0);
                b.move_i(kHeight, 130);
                b.call<"insert_f0">(kAnchor, kTime, kHeight);
                b.copyvar(kProbe, g::syll_end);
                if (!same_place(b, kProbe, g::word_end)) {
                    step = kLate;
                    break;
                }
                // ... looking from before the last phone of a word-final syllable.
                b.starttest(kLate);
                b.lpta_loadp(kProbe);
                step = b.setscan_l(Stream::phone) != 0 || b.advance_tok() != 0 ? b.backtrack() : kProbeFinal;
                break;
            case kProbeFinal:
                b.savescptr(kProbeFinal, kProbe);
                step = kLate;
                break;
            case kLate:  // ... then low late in it, a little higher before a voiceless phone ...
                b.move_i(kTime, 97);
                b.move_i(kHeight, 80);
                b.starttest(kVoiced);
                b.lpta_loadp(kProbe);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0 ||
                    b.testFldeq(Stream::phone, kVoicing, kVoiceless) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kHeight, b.read(kHeight) + 20);
                step = kNextPhone;
                break;
            case kVoiced:
                step = kNextPhone;
                break;
            case kNextPhone:  // ... and none before a stressed sonorant.
                b.starttest(kLatePoint);
                b.lpta_loadp(kProbe);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) return b.succeed();
                if (b.testFldeq(Stream::phone, kSonority, kSonorant) == 0 &&
                    field_is(b, Stream::phone, kPhoneStress, 1) && b.advance_tok() == 0) {
                    return b.succeed();
                }
                step = b.backtrack();
                break;
            case kLatePoint:  // A syllable of one phone at a word's end has no room for it.
                if (!same_place(b, kAnchor, kProbe)) b.call<"insert_f0">(kAnchor, kTime, kHeight);
                return b.succeed();
            case kNoTarget:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("set_first_postnuc_value", kFirstValueFrame), &set_first_postnuc_value_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_first_postnucl_accent", kFirstAccentFrame), &por_first_postnucl_accent_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_prenucl_f0", kNoLocals), &por_prenucl_f0_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_postnucl_f0", kNoLocals), &por_postnucl_f0_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_phr_initial_F0", kInitialFrame), &por_phr_initial_F0_steps>)

}  // namespace lorvana
