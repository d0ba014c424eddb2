// Gliding, vowel epenthesis and affrication (rule module f61_36): the
// phone rules that adjust_phones applies to one phone of a word's root at a
// time. An unstressed u or i before a vowel becomes a glide and its
// syllable joins the next one (continuar, rádio); a stop that ends its
// syllable takes an added i in a syllable of its own (ritmo, pacto), but
// not the k of an x (táxi, fixo); t and d
// before i become the palatal affricates (tia, dia, ritmo).
#include <cstdint>

#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::scan_right_from;
using scan_steps::string_after;

constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowelPhone = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kConsonantPhone = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kEpenthetic = value_of(Stream::phone, "diaph_ghost", "epen");
constexpr std::uint8_t kAddedVowel = value_of(Stream::phone, "name", "i");

// ---- gliding ----------------------------------------------------------------

// The phone's edges; where its syllable starts; which glide it becomes
// (1 the first, 2 the second).
constexpr auto kGlidingFrame = frame(kPointer, kPointer, kPointer, kShort);

std::int32_t gliding_steps(RuleBody& b) {
    constexpr Local kLeft = kGlidingFrame[0];   // parameter 1
    constexpr Local kRight = kGlidingFrame[1];  // parameter 2
    constexpr Local kSyllableStart = kGlidingFrame[2];
    constexpr Local kGlideKind = kGlidingFrame[3];
    constexpr Label kFirstVowel = 4;
    constexpr Label kSecondVowel = 5;
    constexpr Label kReplace = 6;
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.pointer_local(kSyllableStart);
    b.numeric_local(kGlideKind);
    b.fence(1, L::phone_rules_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A dictionary's phones keep their vowels. Only a vowel
                     // of an unstressed syllable glides.
                b.lpta_loadp(kLeft);
                b.lpta_ctxtl(Stream::syllable);
                b.lpta_storep(kSyllableStart);
                if (b.test_var_eq(global::phonology::dict_phones_found, 1) == 0) return b.fail();
                b.lpta_loadp(kSyllableStart);
                if (b.setscan_r(Stream::syllable) != 0 ||
                    b.test_string_i(Stream::syllable, 1, L::unstressed_value) != 0) {
                    return b.fail();
                }
                step = string_after(b, Stream::phone, kLeft, L::first_glidable_vowel) ? kFirstVowel : kSecondVowel;
                break;
            case kFirstVowel: {  // u before a vowel that no glide follows
                                 // (continuar, muito; not quais), unless
                                 // the word ends in ir right after it
                                 // (construir). The phone after the vowel
                                 // is looked for in the word only.
                // judgement: gliding a vowel that ends the word has no phone
                // after it: the next word's first phone is not read, nor the
                // phones a function word after it already has (preciso o).
                b.lpta_loadp(kRight);
                if (b.setscan_r(Stream::phone) != 0 || boundary_at_scan(b, L::phone_rules_fence)) return b.fail();
                b.lpta_loadp(kRight);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kPhoneClass, kVowelPhone) != 0) {
                    return b.fail();
                }
                const bool glide_after = b.advance_tok() == 0 && !boundary_at_scan(b, L::phone_rules_fence) &&
                                         b.testFldeq(Stream::phone, kManner, kGlide) == 0;
                if (glide_after) return b.fail();
                b.lpta_loadp(kRight);
                if (b.setscan_r(Stream::inp) == 0 && b.test_string_s(Stream::inp, 2, L::glide_exception_pair) == 0 &&
                    boundary_at_scan(b, L::phone_rules_fence)) {
                    return b.fail();
                }
                b.move_i(kGlideKind, 1);
                step = kReplace;
                break;
            }
            case kSecondVowel:  // i right before a u that ends the word
                                // (rádio, Mário).
                if (!string_after(b, Stream::phone, kLeft, L::second_glidable_vowel) ||
                    !string_after(b, Stream::phone, kRight, L::first_glidable_vowel) ||
                    !boundary_at_scan(b, L::phone_rules_fence)) {
                    return b.fail();
                }
                b.move_i(kGlideKind, 2);
                step = kReplace;
                break;
            case kReplace:  // The glide in the vowel's place; its syllable
                            // goes, and the next one, keeping its stress,
                            // begins where it began.
                b.lpta_rpta_loadp(kLeft, kRight);
                if (b.test_var_eq(kGlideKind, 1) == 0) {
                    if (b.insert_2pt_s(Stream::phone, 1, L::first_glide, 0) != 0) {
                        b.lpta_rpta_loadp(kLeft, kRight);
                        if (b.insert_2pt_s(Stream::phone, 1, L::second_glide, 0) != 0) return b.fail();
                    }
                } else if (b.insert_2pt_s(Stream::phone, 1, L::second_glide, 0) != 0) {
                    return b.fail();
                }
                b.lpta_rpta_loadp(kSyllableStart, kRight);
                if (b.delete_2pt(Stream::syllable, 0) != 0) return b.fail();
                b.lpta_loadp(kRight);
                b.delete_1pt(Stream::syllable);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- vowel_epenthesis -------------------------------------------------------

// The phone's edges (the right one in-out); the end of the stop's
// syllable; the stop's right edge once the vowel is in; the added vowel.
constexpr auto kEpenthesisFrame = frame(kPointer, kPointer, kPointer, kPointer, token_of(Stream::phone));

std::int32_t vowel_epenthesis_steps(RuleBody& b) {
    constexpr Local kLeft = kEpenthesisFrame[0];   // parameter 1
    constexpr Local kRight = kEpenthesisFrame[1];  // parameter 2, in-out
    constexpr Local kSyllableEnd = kEpenthesisFrame[2];
    constexpr Local kStopEnd = kEpenthesisFrame[3];
    constexpr Local kVowel = kEpenthesisFrame[4];
    constexpr Label kAtRight = 2;
    constexpr Label kAfterConsonant = 3;
    constexpr Label kInsert = 4;
    constexpr Label kUnchanged = 5;
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.pointer_local(kSyllableEnd);
    b.pointer_local(kStopEnd);
    b.token_local(kVowel);
    b.fence(1, L::phone_rules_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Only a stop. The k that an x brings takes no vowel
                     // (táxi, fixo, tórax): its phones begin where the x does.
                     // judgement: vowel_epenthesis the k of an x closes its
                     // syllable as it is (tak.si), never as ta.ki.si.
                b.lpta_loadp(kLeft);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kManner, kStop) != 0) {
                    return b.fail();
                }
                if (string_after(b, Stream::inp, kLeft, L::x)) return b.succeed();
                step = kAtRight;
                break;
            case kAtRight:  // The stop ends its syllable (rit.mo, pac.to) ...
                b.starttest(kAfterConsonant);
                b.lpta_loadp(kRight);
                if (b.setscan_r(Stream::phone) == 0 && boundary_at_scan(b, L::epenthesis_boundary)) {
                    keep_scan_place(b, kAtRight, kSyllableEnd);
                    step = kInsert;
                    break;
                }
                step = b.backtrack();
                break;
            case kAfterConsonant:  // ... or one consonant after it does (ab.so);
                                   // before a vowel or two consonants it
                                   // takes nothing (pe.dra).
                b.starttest(kUnchanged);
                b.lpta_loadp(kRight);
                if (b.setscan_r(Stream::phone) == 0 && b.testFldeq(Stream::phone, kPhoneClass, kConsonantPhone) == 0 &&
                    b.advance_tok() == 0 && boundary_at_scan(b, L::epenthesis_boundary)) {
                    keep_scan_place(b, kAfterConsonant, kSyllableEnd);
                    step = kInsert;
                    break;
                }
                step = b.backtrack();
                break;
            case kInsert:  // The added i, marked as such, right after the stop;
                           // the stop, its i and the consonant up to the
                           // syllable's end make an unstressed syllable.
                b.lpta_rpta_loadp(kRight, kRight);
                b.insert_l(Stream::phone, 1, L::epenthesis_slot_phone, 0);
                b.lpta_storep(kStopEnd);
                b.settvar_s(kVowel, kAddedVowel);
                b.move_i(field(kVowel, kGhost), kEpenthetic);
                if (b.insert_2ptv(Stream::phone, kVowel, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kSyllableEnd);
                b.rpta_loadp(kLeft);
                b.proj_l(Stream::syllable);
                b.lpta_rpta_loadp(kLeft, kSyllableEnd);
                if (b.insert_2pt_i(Stream::syllable, 2, L::unstressed_value, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                // judgement: vowel_epenthesis hands back the stop's own right
                // edge, now left of the added i: affrication then sees the i
                // after the stop, and the caller's walk goes on left of it.
                b.copyvar(kRight, kStopEnd);
                b.write_back(kRight, 2);
                return b.succeed();
            default:  // kUnchanged: a stop that takes no vowel.
                if (step == kUnchanged) return b.succeed();
                return b.fail_at(step);
        }
    }
}

// ---- affrication ------------------------------------------------------------

// The phone's edges; which stop it is (1 the first, 2 the second).
constexpr auto kAffricationFrame = frame(kPointer, kPointer, kShort);

std::int32_t affrication_steps(RuleBody& b) {
    constexpr Local kLeft = kAffricationFrame[0];   // parameter 1
    constexpr Local kRight = kAffricationFrame[1];  // parameter 2
    constexpr Local kStopKind = kAffricationFrame[2];
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.numeric_local(kStopKind);
    b.fence(1, L::phone_rules_fence);
    // t or d, one phone ending at the right edge ...
    if (string_after(b, Stream::phone, kLeft, L::first_stop)) {
        b.move_i(kStopKind, 1);
    } else if (string_after(b, Stream::phone, kLeft, L::second_stop)) {
        b.move_i(kStopKind, 2);
    } else {
        return b.fail();
    }
    b.lpta_loadp(kRight);
    if (b.test_ptr() != 0) return b.fail();
    // ... before i, i~ or the glide y, in the word (tia, ponte, rádio).
    if (!string_after(b, Stream::phone, kRight, L::affrication_trigger_1) &&
        !string_after(b, Stream::phone, kRight, L::affrication_trigger_2) &&
        !string_after(b, Stream::phone, kRight, L::second_glide)) {
        return b.fail();
    }
    b.lpta_rpta_loadp(kLeft, kRight);
    if (b.test_var_eq(kStopKind, 1) == 0) {
        if (b.insert_2pt_s(Stream::phone, 1, L::first_affricate, 0) == 0) return b.succeed();
        b.lpta_rpta_loadp(kLeft, kRight);
    }
    if (b.insert_2pt_s(Stream::phone, 1, L::second_affricate, 0) == 0) return b.succeed();
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("gliding", kGlidingFrame), &gliding_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("vowel_epenthesis", kEpenthesisFrame), &vowel_epenthesis_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("affrication", kAffricationFrame), &affrication_steps>)

}  // namespace lorvana
