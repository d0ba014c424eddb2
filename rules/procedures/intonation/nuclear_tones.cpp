// Rule module f61_27, the nuclear tones: the F0 shape of the phrase's
// nuclear accent on the stressed syllable of its nuclear word, one point
// on t1 and one on the nucleus. H rises high late in the nucleus, HL*
// falls from high to low, H*L rises on the nucleus from a low start, L
// stays low (higher in a comma phrase after a rising accent), L*H is L,
// and LH* rises from low to high, its low start moved back to the vowel
// before when that vowel opens with a consonant of its own syllable.
#include <cstdint>

#include "rules/procedures/intonation/tone_scans.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using cell_arithmetic::add_to;
using phone_tests::has;
using place_tests::different_places;
using place_tests::same_place;
using place_tests::same_value;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::run_listed_rule;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using tone_scans::field_above;
using tone_scans::field_below;
using tone_scans::field_is;
using tone_scans::syllable_is;

namespace g = global::intonation;
namespace kc = constant::intonation;

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kAccValu = field_of(Stream::word, "acc_valu");
constexpr std::uint8_t kAccentLhs = value_of(Stream::word, "acc_valu", "lhs");
constexpr std::uint8_t kAccentLsh = value_of(Stream::word, "acc_valu", "lsh");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");

// Every tone keeps its two points in four locals.
constexpr auto kToneFrame = frame(kShort, kShort, kShort, kShort, kPointer);
constexpr Local kFirstTime = kToneFrame[0];
constexpr Local kFirstHeight = kToneFrame[1];
constexpr Local kSecondTime = kToneFrame[2];
constexpr Local kSecondHeight = kToneFrame[3];
constexpr Local kSaved = kToneFrame[4];  // a saved scan place

void open_tone(RuleBody& b, std::int16_t first_time, std::int16_t first_height, std::int16_t second_time,
               std::int16_t second_height) {
    b.numeric_local(kFirstTime);
    b.numeric_local(kFirstHeight);
    b.numeric_local(kSecondTime);
    b.numeric_local(kSecondHeight);
    b.pointer_local(kSaved);
    b.fence(0, kc::intonation_fence);
    b.move_i(kFirstTime, first_time);
    b.move_i(kFirstHeight, first_height);
    b.move_i(kSecondTime, second_time);
    b.move_i(kSecondHeight, second_height);
}


// The scan passes one unit and the phrase ends there.
bool phrase_end_follows(RuleBody& b) { return passes(b) && scan_is_at(b, g::phrase_end); }

// A first point at the word's start lies at its nucleus's start when the
// word opens with its nucleus, else at its end.
void first_time_at_word_start(RuleBody& b) {
    if (same_place(b, g::word_start, g::t1_ptr)) {
        b.move_i(kFirstTime, same_place(b, g::nucleus_start, g::t1_ptr) ? 0 : 100);
    }
}

// A first point on a vowel that t1 opens lies halfway through it.
// judgement: por_nucl_low_tone the negated advanc is a read: a sync mark
// after the scan place fails the test, as abandoning the block does
void first_time_on_vowel(RuleBody& b) {
    if (scan_right_from(b, Stream::phone, g::t1_ptr) && b.advanc() != 0 && has(b, kClass, kVowel) && passes(b)) {
        b.move_i(kFirstTime, 50);
    }
}

void write_points(RuleBody& b) {
    b.call<"insert_f0">(g::t1_ptr, kFirstTime, kFirstHeight);
    b.call<"insert_f0">(g::nucleus_start, kSecondTime, kSecondHeight);
}

// ---- por_nucl_high_tone (H) ----------------------------------------------------

std::int32_t por_nucl_high_tone_steps(RuleBody& b) {
    open_tone(b, 10, 50, 80, 150);
    // Earlier on the phrase's last syllable and on the one before it.
    if (same_place(b, g::phrase_end, g::syll_end)) b.move_i(kSecondTime, 30);
    if (scan_right_from(b, Stream::syllable, g::syll_end) && phrase_end_follows(b)) b.move_i(kSecondTime, 65);
    b.call<"por_add_target">();
    first_time_at_word_start(b);
    // A strongly stressed nucleus rises far, less at the phrase's end.
    if (b.test_var_gt(g::word_stress_level, 2) == 0) {
        b.move_i(kSecondHeight, b.test_var_eq(g::word_is_phrase_final, 0) == 0 ? 270 : 230);
    }
    write_points(b);
    return b.succeed();
}

// ---- por_nucl_high_low_star_tone (HL*) -----------------------------------------

std::int32_t por_nucl_high_low_star_tone_steps(RuleBody& b) {
    open_tone(b, 10, 120, 90, 30);
    // Earlier on the phrase's last syllable; less deep before the phrase's
    // last word.
    if (same_place(b, g::syll_end, g::phrase_end)) b.move_i(kSecondTime, 40);
    if (different_places(b, g::word_end, g::phrase_end)) b.move_i(kSecondHeight, 70);
    first_time_at_word_start(b);
    // A strongly stressed nucleus falls from far higher.
    if (b.test_var_gt(g::word_stress_level, 2) == 0) {
        const bool final = b.test_var_eq(g::word_is_phrase_final, 0) != 0;
        b.move_i(kFirstHeight, final ? 200 : 240);
        b.move_i(kSecondHeight, final ? 20 : 10);
    }
    write_points(b);
    return b.succeed();
}

// ---- por_nucl_high_star_low_tone (H*L) -----------------------------------------

std::int32_t por_nucl_high_star_low_tone_steps(RuleBody& b) {
    open_tone(b, 98, 25, 75, 100);
    first_time_on_vowel(b);
    // Low at t1 unless t1 is the nucleus's start; high on the nucleus.
    if (different_places(b, g::nucleus_start, g::t1_ptr)) b.call<"insert_f0">(g::t1_ptr, kFirstTime, kFirstHeight);
    b.call<"insert_f0">(g::nucleus_start, kSecondTime, kSecondHeight);
    return b.succeed();
}

// ---- por_nucl_low_tone (L) -----------------------------------------------------

void heights(RuleBody& b, std::int16_t first, std::int16_t second) {
    b.move_i(kFirstHeight, first);
    b.move_i(kSecondHeight, second);
}

// The stressed syllable before the nucleus `skipped` syllables back, the
// nucleus itself stressed; only the syllable edge at syll_start is read (a
// retry from a later sync of the same gap meets the same syllables).
bool stress_before(RuleBody& b, int skipped) {
    if (!scan_left_from(b, Stream::syllable, g::syll_start)) return false;
    keep_scan_place(b, 1, kSaved);
    const bool before = (skipped < 1 || syllable_is(b, -1)) && (skipped < 2 || syllable_is(b, -1)) &&
                        syllable_is(b, 1);
    return before && scan_right_from(b, Stream::syllable, kSaved) && syllable_is(b, 1);
}
// The nucleus stressed, its word ending `after` syllables after it.
bool word_ends_after(RuleBody& b, int after) {
    return scan_right_from(b, Stream::syllable, g::syll_start) && syllable_is(b, 1) &&
           (after < 1 || syllable_is(b, -1)) && (after < 2 || syllable_is(b, -1)) &&
           boundary_at_scan(b, kc::boundary_set);
}

// After an lhs or lsh word in a comma phrase: higher, the nearer the
// stresses on either side.
constexpr Label kCommaRows = 10;
constexpr Label kCommaHeld = 20;
constexpr Label kCommaNone = 21;
constexpr ListRule kCommaRules[] = {
    {[](RuleBody& b) { return stress_before(b, 0); }, [](RuleBody& b) { heights(b, 90, 85); }},
    {[](RuleBody& b) { return stress_before(b, 1); }, [](RuleBody& b) { heights(b, 80, 75); }},
    {[](RuleBody& b) { return stress_before(b, 2); }, [](RuleBody& b) { heights(b, 70, 65); }},
    {[](RuleBody& b) { return word_ends_after(b, 0); }, [](RuleBody& b) { heights(b, 60, 85); }},
    {[](RuleBody& b) { return word_ends_after(b, 1); }, [](RuleBody& b) { heights(b, 60, 75); }},
    {[](RuleBody& b) { return word_ends_after(b, 2); }, [](RuleBody& b) { heights(b, 60, 65); }},
};
constexpr auto kCommaList = rule_list(kCommaRows, kCommaRules, kCommaHeld, kCommaNone, nullptr);

std::int32_t por_nucl_low_tone_steps(RuleBody& b) {
    constexpr Label kPoints = 2;
    open_tone(b, 98, 25, 15, 25);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kCommaList)) continue;
        switch (step) {
            case 1:  // A comma phrase keeps L near mid range.
                if (!same_value(b, g::phrase_kind, g::phrase_kind_comma)) {
                    step = kPoints;
                    break;
                }
                heights(b, 60, 55);
                step = scan_left_from(b, Stream::word, g::word_start) &&
                               (unit_has(b, Stream::word, kAccValu, kAccentLhs) ||
                                unit_has(b, Stream::word, kAccValu, kAccentLsh)) &&
                               passes(b)
                           ? kCommaRows
                           : kPoints;
                break;
            case kCommaNone:
                heights(b, 60, 60);
                step = kPoints;
                break;
            case kCommaHeld:
                step = kPoints;
                break;
            case kPoints:  // Low at t1 unless t1 is the nucleus's start; low
                           // early in the nucleus.
                first_time_on_vowel(b);
                if (different_places(b, g::nucleus_start, g::t1_ptr)) {
                    b.call<"insert_f0">(g::t1_ptr, kFirstTime, kFirstHeight);
                }
                b.call<"insert_f0">(g::nucleus_start, kSecondTime, kSecondHeight);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_nucl_low_star_high_tone (L*H) -----------------------------------------

std::int32_t por_nucl_low_star_high_tone_steps(RuleBody& b) {
    b.fence(0, kc::intonation_fence);
    b.call<"por_nucl_low_tone">();
    return b.succeed();
}

// ---- por_nucl_low_high_star_tone (LH*) -----------------------------------------

std::int32_t por_nucl_low_high_star_tone_steps(RuleBody& b) {
    constexpr Label kTestA = 2;
    constexpr Label kTestB = 3;
    constexpr Label kVowelBefore = 4;
    constexpr Label kInWord = 5;
    constexpr Label kTestC = 6;
    open_tone(b, 100, 30, 100, 160);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Times: a phrase that opens with the nucleus rises from its
                     // start; a phrase-final nucleus peaks early and lower.
                if (same_place(b, g::t1_ptr, g::phrase_start) && same_place(b, g::t1_ptr, g::nucleus_start)) {
                    b.move_i(kFirstTime, 10);
                    b.move_i(kSecondTime,
                             scan_right_from(b, Stream::phone, g::nucleus_start) && phrase_end_follows(b) ? 80 : 98);
                } else if (same_value(b, g::phrase_final_syll, g::pos_final)) {
                    b.move_i(kSecondTime, 35);
                    b.move_i(kSecondHeight, 130);
                } else if (scan_right_from(b, Stream::syllable, g::syll_end) && phrase_end_follows(b)) {
                    b.move_i(kSecondTime, 70);
                }
                step = kTestA;
                break;
            case kTestA:  // A word that opens with its nucleus after a stressed
                          // word-final syllable: a higher start, a lower peak.
                if (same_place(b, g::t1_ptr, g::word_start) && same_place(b, g::nucleus_start, g::word_start) &&
                    scan_left_from(b, Stream::syllable, g::word_start) && syllable_is(b, 1) &&
                    scan_left_from(b, Stream::word, g::word_start) && field_above(b, Stream::word, kStressLevel, 0) &&
                    passes(b)) {
                    b.move_i(kFirstHeight, 50);
                    b.move_i(kSecondHeight, 120);
                    step = kTestC;
                    break;
                }
                step = kTestB;
                break;
            case kTestB:  // Else the start moves back to the vowel before t1 ...
                b.starttest(kTestC);
                step = scan_left_from(b, Stream::phone, g::t1_ptr) ? kVowelBefore : b.backtrack();
                break;
            case kVowelBefore:  // ... past the consonants, and the vowel itself.
                // judgement: por_nucl_low_high_star_tone the walk to the vowel is
                // a read step by step: no phone before the vowel is tried twice,
                // so the stop and the block around the vowel test leave nothing
                if (has(b, kClass, kVowel)) {
                    if (!passes(b)) {
                        step = b.backtrack();
                        break;
                    }
                    keep_scan_place(b, kVowelBefore, kSaved);
                    step = kInWord;
                    break;
                }
                step = passes(b) ? kVowelBefore : b.backtrack();
                break;
            case kInWord: {  // ... when it lies in the word or in an unstressed
                             // word before it, and a consonant of its own
                             // syllable opens it. The word edge left of the
                             // vowel is the word's start ...
                b.lpta_loadp(kSaved);
                bool in_word = false;
                if (b.lpta_ctxtl(Stream::word) == 0) {
                    b.rpta_loadpn(g::word_start);
                    in_word = b.compare_ptas() == 0 && b.testeq() == 0;
                }
                // ... or the vowel's word is unstressed.
                b.lpta_loadp(kSaved);
                if (!in_word && (b.lpta_tstctxtl(Stream::word) != 0 || b.setscan_r(Stream::word) != 0 ||
                                 !field_below(b, Stream::word, kStressLevel, 1))) {
                    step = b.backtrack();
                    break;
                }
                if (!scan_left_from(b, Stream::phone, kSaved) || boundary_at_scan(b, kc::syllable_sync) ||
                    !scan_left_from(b, Stream::phone, kSaved) || !has(b, kClass, kConsonant) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(g::t1_ptr, kSaved);
                b.move_i(kFirstTime, 50);
                step = kTestC;
                break;
            }
            case kTestC:  // A very strong word or an exclamation rises further.
                if ((scan_right_from(b, Stream::word, g::word_start) && field_above(b, Stream::word, kStressLevel, 3) &&
                     passes(b)) ||
                    same_value(b, g::phrase_kind, g::phrase_kind_exclamation)) {
                    add_to(b, kFirstHeight, 20);
                    add_to(b, kSecondHeight, 40);
                }
                write_points(b);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_nucl_high_tone", kToneFrame), &por_nucl_high_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_nucl_high_low_star_tone", kToneFrame), &por_nucl_high_low_star_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_nucl_high_star_low_tone", kToneFrame), &por_nucl_high_star_low_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_nucl_low_tone", kToneFrame), &por_nucl_low_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_nucl_low_star_high_tone", kNoLocals), &por_nucl_low_star_high_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_nucl_low_high_star_tone", kToneFrame), &por_nucl_low_high_star_tone_steps>)

}  // namespace lorvana
