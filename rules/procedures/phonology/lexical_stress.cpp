// Lexical stress (rule module f61_42): every syllable of a word gets a
// stress value, a `syllable` unit between two syllable boundaries. Phonetic
// input keeps the stress written for it; a one-syllable word is stressed
// unless it is a function word; a longer word takes a stressed suffix, the
// root's primary stress (dictionary mark, written accent, final diphthong,
// paroxytone ending, the names of word set 67, else the last syllable) and
// a secondary stress on its first syllable; what is left is unstressed.
#include <cstdint>

#include "rules/procedures/phonology/letter_reads.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using place_tests::is_null;
using scan_steps::keep_scan_place;

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kMorphName = field_of(Stream::morph, "name");
constexpr std::uint8_t kSuffixMorph = value_of(Stream::morph, "name", "suf");
constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowelLetter = value_of(Stream::inp, "letter_type", "vow");
constexpr std::uint8_t kAccent = field_of(Stream::inp, "accent");
constexpr std::uint8_t kNoAccent = value_of(Stream::inp, "accent", "none");
constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowelPhone = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");

// assign_stress: the word's edges, the root's end and the root's stress.
constexpr auto kAssignStressFrame = frame(kPointer, kPointer, kPointer, kShort);
// assign_suffix_stress: the root's end and stress (both in-out), and the
// primary stress the suffix takes.
constexpr auto kSuffixStressFrame = frame(kPointer, kShort, kShort);
// assign_root_stress: the word's start, the root's end and stress, and
// where the letters before a final consonant end.
constexpr auto kRootStressFrame = frame(kPointer, kPointer, kShort, kPointer);
// dict_assigned_stress: the word's start, the marked vowel's right edge,
// and the primary stress it takes.
constexpr auto kDictStressFrame = frame(kPointer, kPointer, kShort);
// accented_vowel: the word's start, the root's end, the stress, and the
// edges of the letter looked at.
constexpr auto kAccentedVowelFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer);
// stress_vowel: the word's start, the vowel's edges, the stress, the
// syllable's edges, and the place the count has reached.
constexpr auto kStressVowelFrame = frame(kPointer, kPointer, kPointer, kShort, kPointer, kPointer, kPointer);
// insert_por_final_stress and insert_por_penult_stress: the end and the stress.
constexpr auto kPorStressFrame = frame(kPointer, kShort);
// assign_secondary_stress: the word's start, the root's end, and the end
// of the first syllable.
constexpr auto kSecondaryStressFrame = frame(kPointer, kPointer, kPointer);

// ---- assign_stress ----------------------------------------------------------

std::int32_t assign_stress_steps(RuleBody& b) {
    constexpr Local kStart = kAssignStressFrame[0];
    constexpr Local kEnd = kAssignStressFrame[1];
    constexpr Local kRootEnd = kAssignStressFrame[2];
    constexpr Local kRootStress = kAssignStressFrame[3];
    constexpr Label kStressedMonosyllable = 4;
    constexpr Label kNoUnit = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kRootEnd);
    b.numeric_local(kRootStress);
    b.fence(1, L::stress_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The root runs to the word's end and takes the primary stress,
                     // until a suffix says otherwise. Phonetic input keeps its own stress.
                b.copyvar(kRootEnd, kEnd);
                b.move_i(kRootStress, 1);
                if (b.test_var_eq(global::phonology::spr_word, 1) == 0) {
                    b.call<"assign_user_stress">(kStart, kEnd);
                    return b.succeed();
                }
                step = b.test_var_eq(global::phonology::word_syllable_count, 1) == 0 ? 3 : 6;
                break;
            case 3:  // One syllable: a function word (level below 0) is a clitic.
                b.starttest(kStressedMonosyllable);
                b.lpta_loadp(kStart);
                if (b.setscan_r(Stream::word) != 0 || b.npush_fld(Stream::word, kStressLevel) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_i(0);
                if (b.if_testgt() != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_rpta_loadp(kStart, kEnd);
                if (b.insert_2pt_i(Stream::syllable, 2, L::clitic_syllable, 0) == 0) return b.succeed();
                step = b.backtrack();
                break;
            case kStressedMonosyllable:  // Any other one-syllable word is stressed.
                b.starttest(kNoUnit);
                b.lpta_rpta_loadp(kStart, kEnd);
                if (b.insert_2pt_i(Stream::syllable, 2, L::stressed_syllable, 0) == 0) return b.succeed();
                step = b.backtrack();
                break;
            case 6:  // Longer words: the suffix, the root, the first syllable, then
                     // every syllable still without a value is unstressed.
                b.call<"assign_suffix_stress">(kRootEnd, kRootStress);
                b.call<"assign_root_stress">(kStart, kRootEnd, kRootStress);
                if (b.test_var_eq(kRootStress, 1) == 0) b.call<"assign_secondary_stress">(kStart, kRootEnd);
                b.call<"insert_zero_sylls">(kStart, kEnd);
                return b.succeed();
            default:  // kNoUnit: the syllable could take neither unit.
                return b.fail_at(step, kNoUnit);
        }
    }
}

// ---- assign_suffix_stress ---------------------------------------------------

std::int32_t assign_suffix_stress_steps(RuleBody& b) {
    constexpr Local kRootEnd = kSuffixStressFrame[0];
    constexpr Local kRootStress = kSuffixStressFrame[1];
    constexpr Local kPrimary = kSuffixStressFrame[2];
    constexpr Label kSuffixRun = 2;
    constexpr Label kRootStressOf = 4;
    b.bind(kRootEnd, 1);
    b.bind(kRootStress, 2);
    b.numeric_local(kPrimary);
    b.fence(1, L::stress_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // No suffix: the root keeps the word's end and the primary stress.
                if (b.test_var_eq(global::phonology::suffix_found, 1) != 0) return b.succeed();
                // The stressed suffix: the word's last but one syllable.
                b.move_i(kPrimary, 1);
                b.call<"insert_penult_stress">(kRootEnd, kPrimary);
                step = kSuffixRun;
                break;
            case kSuffixRun:  // The root ends where the run of suffix morphs ending the word begins:
                              // one suffix morph at a time, leftward.
                b.lpta_loadp(kRootEnd);
                step = b.setscan_l(Stream::morph) != 0 ? kRootStressOf : 3;
                break;
            case 3:  // A suffix morph before the root's end: the root ends before it.
                if (b.testFldeq(Stream::morph, kMorphName, kSuffixMorph) != 0 || b.advance_tok() != 0) {
                    step = kRootStressOf;
                    break;
                }
                keep_scan_place(b, kRootStressOf, kRootEnd);
                step = 3;
                break;
            case kRootStressOf:  // A short word has no room for a root stress, nor has a
                                 // root whose final accent was put back; else the root's is 2.
                if (b.test_var_le(global::phonology::word_syllable_count, 3) == 0 ||
                    b.read(global::phonology::restored_accent) == b.read(global::phonology::final_accent_code)) {
                    b.move_i(kRootStress, 0);
                } else {
                    b.move_i(kRootStress, 2);
                }
                b.write_back(kRootEnd, 1);
                b.write_back(kRootStress, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- assign_root_stress -----------------------------------------------------

// Does the root end (leftward from `end`) in the letters given, the last
// one first?
bool root_ends_in(RuleBody& b, Var end, Constant last) { return phonology::letter_before_is(b, end, last); }
bool root_ends_in(RuleBody& b, Var end, Constant last, Constant before) {
    return root_ends_in(b, end, last) && b.test_string_s(Stream::inp, 1, before) == 0;
}
bool root_ends_in(RuleBody& b, Var end, Constant last, Constant before, Constant first) {
    return root_ends_in(b, end, last, before) && b.test_string_s(Stream::inp, 1, first) == 0;
}

// A root stressed on its last but one syllable by its ending: o, e or a,
// with or without the plural s; em and am; en and ens.
bool paroxytone_ending(RuleBody& b, Var end) {
    return root_ends_in(b, end, L::paroxytone_1) || root_ends_in(b, end, L::paroxytone_2) ||
           root_ends_in(b, end, L::paroxytone_3) || root_ends_in(b, end, L::plural_letter, L::paroxytone_1) ||
           root_ends_in(b, end, L::plural_letter, L::paroxytone_2) ||
           root_ends_in(b, end, L::plural_letter, L::paroxytone_3) ||
           root_ends_in(b, end, L::paroxytone_nasal_1, L::paroxytone_2) ||
           root_ends_in(b, end, L::paroxytone_nasal_1, L::paroxytone_3) ||
           root_ends_in(b, end, L::paroxytone_nasal_2, L::paroxytone_2) ||
           root_ends_in(b, end, L::plural_letter, L::paroxytone_nasal_2, L::paroxytone_2);
}

std::int32_t assign_root_stress_steps(RuleBody& b) {
    constexpr Local kStart = kRootStressFrame[0];
    constexpr Local kRootEnd = kRootStressFrame[1];
    constexpr Local kRootStress = kRootStressFrame[2];
    constexpr Local kBeforeConsonant = kRootStressFrame[3];
    constexpr Label kNoConsonant = 41;
    constexpr Label kDiphthong = 42;
    constexpr Label kParoxytone = 5;
    b.bind(kStart, 1);
    b.bind(kRootEnd, 2);
    b.bind(kRootStress, 3);
    b.pointer_local(kBeforeConsonant);
    b.fence(1, L::stress_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A root without stress; else the dictionary's mark, then a written accent.
                if (b.test_var_eq(kRootStress, 0) == 0) return b.fail();
                if (b.call<"dict_assigned_stress">(kStart) == 0) return b.succeed();
                if (b.call<"accented_vowel">(kStart, kRootEnd, kRootStress) == 0) return b.succeed();
                step = 4;
                break;
            case 4:  // A final diphthong, perhaps before a final s (papai, papais), is stressed:
                     // first with the s ...
                b.starttest(kParoxytone);
                b.lpta_loadp(kRootEnd);
                if (b.setscan_l(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNoConsonant);
                step = b.test_string_s(Stream::phone, 1, L::final_consonant_phone) != 0 ? b.backtrack() : kDiphthong;
                break;
            case kNoConsonant:  // ... then without it.
                step = kDiphthong;
                break;
            case kDiphthong:  // A vowel and a glide as phones, two vowel letters as letters.
                b.savescptr(kDiphthong, kBeforeConsonant);
                if (b.testFldeq(Stream::phone, kManner, kGlide) != 0 || b.advance_tok() != 0 ||
                    b.testFldeq(Stream::phone, kPhoneClass, kVowelPhone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kBeforeConsonant);
                if (b.setscan_l(Stream::inp) != 0 || b.testFldeq(Stream::inp, kLetterType, kVowelLetter) != 0 ||
                    b.advance_tok() != 0 || b.testFldeq(Stream::inp, kLetterType, kVowelLetter) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"insert_por_final_stress">(kRootEnd, kRootStress);
                return b.succeed();
            case kParoxytone:  // A paroxytone ending, or a name of word set 67: the last
                               // but one syllable; any other root: the last.
                if (paroxytone_ending(b, kRootEnd)) {
                    b.call<"insert_por_penult_stress">(kRootEnd, kRootStress);
                    return b.succeed();
                }
                b.lpta_rpta_loadp(kStart, kRootEnd);
                if (b.setd_lookup(Stream::inp, 67) == 0) {
                    b.call<"insert_por_penult_stress">(kRootEnd, kRootStress);
                } else {
                    b.call<"insert_por_final_stress">(kRootEnd, kRootStress);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- dict_assigned_stress ---------------------------------------------------

std::int32_t dict_assigned_stress_steps(RuleBody& b) {
    constexpr Local kStart = kDictStressFrame[0];
    constexpr Local kVowelEnd = kDictStressFrame[1];
    constexpr Local kPrimary = kDictStressFrame[2];
    b.bind(kStart, 1);
    b.pointer_local(kVowelEnd);
    b.numeric_local(kPrimary);
    b.fence(1, L::stress_fence);
    // No mark: the pointer is null_ptr's.
    if (is_null(b, global::phonology::dict_stress_ptr)) return b.fail();
    // The marked vowel is the phone right of the mark.
    b.lpta_loadp(global::phonology::dict_stress_ptr);
    if (b.setscan_r(Stream::phone) == 0 && b.advance_tok() == 0) keep_scan_place(b, 1, kVowelEnd);
    // Its syllable takes the primary stress, whatever the root's; the mark is used up.
    b.move_i(kPrimary, 1);
    b.call<"stress_vowel">(kStart, global::phonology::dict_stress_ptr, kVowelEnd, kPrimary);
    b.copyvar(global::phonology::dict_stress_ptr, global::phonology::null_ptr);
    return b.succeed();
}

// ---- accented_vowel ---------------------------------------------------------

std::int32_t accented_vowel_steps(RuleBody& b) {
    constexpr Local kStart = kAccentedVowelFrame[0];
    constexpr Local kRootEnd = kAccentedVowelFrame[1];
    constexpr Local kStress = kAccentedVowelFrame[2];
    constexpr Local kLeft = kAccentedVowelFrame[3];
    constexpr Local kRight = kAccentedVowelFrame[4];
    constexpr Label kLetter = 2;
    constexpr Label kStressIt = 3;
    b.bind(kStart, 1);
    b.bind(kRootEnd, 2);
    b.bind(kStress, 3);
    b.pointer_local(kLeft);
    b.pointer_local(kRight);
    b.fence(1, L::stress_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A dictionary pronunciation keeps its own stress.
                if (b.test_var_eq(global::phonology::dict_phones_found, 1) == 0) return b.fail();
                b.lpta_loadp(kRootEnd);
                if (b.setscan_l(Stream::inp) != 0) return b.fail();
                step = kLetter;
                break;
            case kLetter: {  // The root's letters from its end leftward, up to the first
                             // accented vowel letter; none in the word: fail.
                keep_scan_place(b, kLetter, kRight);
                const bool accented = b.testFldeq(Stream::inp, kLetterType, kVowelLetter) == 0 &&
                                      b.testFldeq(Stream::inp, kAccent, kNoAccent) != 0;
                if (b.advance_tok() != 0) return b.fail();
                if (!accented) break;
                keep_scan_place(b, kLetter, kLeft);
                step = kStressIt;
                break;
            }
            case kStressIt:  // Its syllable takes the stress.
                b.call<"stress_vowel">(kStart, kLeft, kRight, kStress);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- stress_vowel -----------------------------------------------------------

std::int32_t stress_vowel_steps(RuleBody& b) {
    constexpr Local kStart = kStressVowelFrame[0];
    constexpr Local kVowelStart = kStressVowelFrame[1];
    constexpr Local kVowelEnd = kStressVowelFrame[2];
    constexpr Local kStress = kStressVowelFrame[3];
    constexpr Local kSyllStart = kStressVowelFrame[4];
    constexpr Local kSyllEnd = kStressVowelFrame[5];
    constexpr Local kAt = kStressVowelFrame[6];
    constexpr Label kCount = 3;
    b.bind(kStart, 1);
    b.bind(kVowelStart, 2);
    b.bind(kVowelEnd, 3);
    b.bind(kStress, 4);
    b.pointer_local(kSyllStart);
    b.pointer_local(kSyllEnd);
    b.pointer_local(kAt);
    b.fence(1, L::stress_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The syllable around the vowel takes the stress. (Edges that hold
                     // no place have no syllable.)
                b.lpta_loadpn(kVowelEnd);
                if (b.lpta_tstctxtr(Stream::syllable) != 0) return b.fail();
                b.lpta_storep(kSyllEnd);
                b.lpta_loadpn(kVowelStart);
                if (b.lpta_tstctxtl(Stream::syllable) != 0) return b.fail();
                b.lpta_storep(kSyllStart);
                b.lpta_rpta_loadp(kSyllStart, kSyllEnd);
                if (b.insert_2ptv(Stream::syllable, kStress, 0) != 0) return b.fail();
                b.copyvar(kAt, kStart);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::syllable) != 0) return b.succeed();
                step = kCount;
                break;
            case kCount:  // Count the syllables before it, from the word's start: one for
                          // each syllable boundary the walk steps on from.
                b.lpta_rpta_loadp(kAt, kSyllStart);
                if (b.compare_ptas() == 0 && b.testeq() == 0) return b.succeed();
                if (b.advanc() != 0 && b.advance_tok() != 0) return b.succeed();
                keep_scan_place(b, kCount, kAt);
                b.assign(global::phonology::stressed_syllable_index,
                         b.read(global::phonology::stressed_syllable_index) + 1);
                break;
            default:
                return b.fail_at(step);
        }
    }
}

// ---- insert_por_final_stress, insert_por_penult_stress ----------------------

// The last syllable (`Insert` insert_final_stress, `Before` 1) or the last
// but one (insert_penult_stress, 2) takes the stress; that many syllables
// from the end is where the word's stress lies.
template <SymbolName Insert, std::int16_t Before>
std::int32_t insert_por_stress_steps(RuleBody& b) {
    constexpr Local kEnd = kPorStressFrame[0];
    constexpr Local kStress = kPorStressFrame[1];
    b.bind(kEnd, 1);
    b.bind(kStress, 2);
    b.fence(1, L::stress_fence);
    b.call<Insert>(kEnd, kStress);
    b.assign(global::phonology::stressed_syllable_index, b.read(global::phonology::word_syllable_count) - Before);
    return b.succeed();
}

// ---- assign_secondary_stress ------------------------------------------------

std::int32_t assign_secondary_stress_steps(RuleBody& b) {
    constexpr Local kStart = kSecondaryStressFrame[0];
    constexpr Local kFirstEnd = kSecondaryStressFrame[2];
    constexpr Label kFirstEndSaved = 2;
    constexpr Label kNoRoom = 3;
    b.bind(kStart, 1);
    b.bind(kSecondaryStressFrame[1], 2);
    b.pointer_local(kFirstEnd);
    b.fence(1, L::stress_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Only a stress with three syllables or more before it leaves room.
                if (b.test_var_le(global::phonology::stressed_syllable_index, 2) == 0) return b.fail();
                b.starttest(kNoRoom);
                b.lpta_loadp(kStart);
                step = b.setscan_r(Stream::syllable) != 0 || b.advanc() != 0 ? b.backtrack() : kFirstEndSaved;
                break;
            case kFirstEndSaved:  // The word's first syllable takes the secondary stress.
                b.savescptr(kFirstEndSaved, kFirstEnd);
                b.lpta_rpta_loadp(kStart, kFirstEnd);
                if (b.insert_2pt_i(Stream::syllable, 2, L::secondary_syllable, 0) == 0) return b.succeed();
                step = b.backtrack();
                break;
            default:  // kNoRoom: the first syllable cannot take the unit.
                return b.fail_at(step, kNoRoom);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("assign_stress", kAssignStressFrame), &assign_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_suffix_stress", kSuffixStressFrame), &assign_suffix_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_root_stress", kRootStressFrame), &assign_root_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("dict_assigned_stress", kDictStressFrame), &dict_assigned_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("accented_vowel", kAccentedVowelFrame), &accented_vowel_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("stress_vowel", kStressVowelFrame), &stress_vowel_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_por_final_stress", kPorStressFrame), &insert_por_stress_steps<"insert_final_stress", 1>>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_por_penult_stress", kPorStressFrame), &insert_por_stress_steps<"insert_penult_stress", 2>>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_secondary_stress", kSecondaryStressFrame), &assign_secondary_stress_steps>)

}  // namespace lorvana
