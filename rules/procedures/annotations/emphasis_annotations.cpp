// Rule module f61_12, the prominence of the next word: an emphasis gives it
// a stress level, by a digit or at the fixed low level, and a word accent
// gives it a pitch-accent type and a down-step. Both write into the word
// record that the next word unit is made from, and mark there that the
// value came by annotation; neither inserts or deletes a unit.
#include <cstddef>
#include <cstdint>

#include "rules/procedures/annotations/annotation_reads.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kAccValu = field_of(Stream::word, "acc_valu");
constexpr std::uint8_t kDStep = field_of(Stream::word, "d_step");
constexpr std::uint8_t kAnnot = field_of(Stream::word, "annot");
constexpr std::uint8_t kDown = value_of(Stream::word, "d_step", "down");
constexpr std::uint8_t kLhs = value_of(Stream::word, "acc_valu", "lhs");
constexpr std::uint8_t kAnnotNone = value_of(Stream::word, "annot", "none");
constexpr std::uint8_t kAnnotStr = value_of(Stream::word, "annot", "str");
constexpr std::uint8_t kAnnotAcc = value_of(Stream::word, "annot", "acc");
constexpr std::uint8_t kAnnotStrAcc = value_of(Stream::word, "annot", "str_acc");

constexpr Var kNewStress = field(global::text::new_word, kStressLevel);
constexpr Var kNewAccent = field(global::text::new_word, kAccValu);
constexpr Var kNewDownStep = field(global::text::new_word, kDStep);
constexpr Var kNewAnnot = field(global::text::new_word, kAnnot);

using scan_steps::scan_right_from;
using scan_steps::takes;

// Does the one-character string `c` follow `at`? The scan then stands
// right after it.
bool char_follows(RuleBody& b, Var at, Constant c) { return annotations::string_follows(b, at, 1, c); }

// Field `f` of the word record := the enumeration value `v`; whether it
// holds `v`.
void set_word_field(RuleBody& b, Var f, std::uint8_t v) {
    b.npush_s(v);
    b.npop(f);
}
bool word_field_is(RuleBody& b, Var f, std::uint8_t v) {
    b.npush_v(f);
    b.npush_s(v);
    return b.if_testeq() == 0;
}

// The stress levels a digit of the emphasis names, from 0 on.
constexpr Var kStressOfDigit[] = {
    global::text::stress_level_const_0, global::text::stress_level_const_1, global::text::stress_level_const_2,
    global::text::stress_level_const_3, global::text::stress_level_const_4,
};
constexpr std::size_t kStressDigits = sizeof kStressOfDigit / sizeof kStressOfDigit[0];

// The letters of a word accent, each with its second form, in the order
// they are tried: the accent each gives (or none, keeping the one there),
// and whether it steps the pitch down.
struct AccentLetter {
    Constant letter;
    Constant alternative;
    bool sets_accent;
    std::uint8_t accent;
    bool steps_down;
};
constexpr AccentLetter kAccentLetters[] = {
    {constant::annotations::accent_l_char, constant::annotations::accent_l_alt, true,
     value_of(Stream::word, "acc_valu", "l"), false},
    {constant::annotations::accent_h_char, constant::annotations::accent_h_alt, true,
     value_of(Stream::word, "acc_valu", "h"), false},
    {constant::annotations::spellout_code, constant::annotations::accent_lsh_alt, true,
     value_of(Stream::word, "acc_valu", "lsh"), true},
    {constant::annotations::accent_lhs_char, constant::annotations::accent_lhs_alt, true,
     value_of(Stream::word, "acc_valu", "lhs"), true},
    {constant::annotations::accent_hls_char, constant::annotations::accent_hls_alt, true,
     value_of(Stream::word, "acc_valu", "hls"), true},
    {constant::annotations::dict_code, constant::annotations::accent_down_alt, false, 0, true},
};
constexpr std::size_t kAccentLetterCount = sizeof kAccentLetters / sizeof kAccentLetters[0];

// The accent letter right after `at`; the count of letters when none is.
std::size_t accent_letter_after(RuleBody& b, Var at) {
    for (std::size_t k = 0; k < kAccentLetterCount; ++k) {
        if (char_follows(b, at, kAccentLetters[k].letter) || char_follows(b, at, kAccentLetters[k].alternative)) {
            return k;
        }
    }
    return kAccentLetterCount;
}

// emphasis_anno: the place after the opener, the annotation's end (out),
// and the level the digit names.
constexpr auto kEmphasisFrame = frame(kPointer, kPointer, kShort);
// word_accent_anno: the place before the opener, the place after it (then
// the place after the accent code), the annotation's extent (in and out),
// and the end of the accent form.
constexpr auto kWordAccentFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t emphasis_anno_steps(RuleBody& b) {
    constexpr Local kP = kEmphasisFrame[0];      // parameter 1
    constexpr Local kEnd = kEmphasisFrame[1];    // parameter 2 (out)
    constexpr Local kLevel = kEmphasisFrame[2];  // the digit's value
    constexpr Label kDigitEnd = 2;
    constexpr Label kDigitLevel = 3;
    constexpr Label kFixed = 4;
    constexpr Label kFixedEnd = 5;
    constexpr Label kFixedLevel = 6;
    constexpr Label kAnnotStep = 7;
    // judgement: new_word written field by field, through kNewStress and its neighbours
    // judgement: stress_level_const_0 the levels of the digits 0 to 4 are read through kStressOfDigit
    // judgement: stress_level_const_1 as stress_level_const_0
    // judgement: stress_level_const_3 as stress_level_const_0
    // judgement: stress_level_const_4 as stress_level_const_0
    b.bind(kP, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kLevel);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A digit, kept; when the digit form does not hold
                     // anywhere, the fixed form is tried.
                b.starttest(kFixed);
                if (!scan_right_from(b, Stream::inp, kP) || !takes(b, Stream::inp, kCharacterType, kDigit) ||
                    b.savetok(global::text::anno_token) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kDigitEnd;
                break;
            case kDigitEnd:  // The annotation ends right after the digit.
                b.savescptr(kDigitEnd, kEnd);
                step = b.test_string_s(Stream::inp, 1, constant::annotations::anno_end_char) != 0 ? b.backtrack()
                                                                                                    : kDigitLevel;
                break;
            case kDigitLevel: {  // The digits 0 to 4 name a level; a higher one
                                 // keeps the level there. A strong level is
                                 // heard as a rising, stepped-down accent.
                b.bsclear();
                b.call<"token_to_number">(global::text::anno_token, kLevel);
                const std::int32_t digit = b.read(kLevel);
                if (digit >= 0 && static_cast<std::size_t>(digit) < kStressDigits) {
                    b.copyvar(kNewStress, kStressOfDigit[digit]);
                }
                if (b.read(kNewStress) > b.read(global::text::stress_level_const_2)) {
                    set_word_field(b, kNewDownStep, kDown);
                    set_word_field(b, kNewAccent, kLhs);
                    set_word_field(b, kNewAnnot, kAnnotStrAcc);
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                step = kAnnotStep;
                break;
            }
            case kFixed:  // The fixed form: its code,
                if (!scan_right_from(b, Stream::inp, kP) ||
                    b.test_string_s(Stream::inp, 2, constant::annotations::emphasis_code) != 0) {
                    return b.fail();
                }
                step = kFixedEnd;
                break;
            case kFixedEnd:  // and the annotation ends right after it.
                b.savescptr(kFixedEnd, kEnd);
                step = b.test_string_s(Stream::inp, 1, constant::annotations::anno_end_char) != 0 ? b.backtrack()
                                                                                                    : kFixedLevel;
                break;
            case kFixedLevel:  // The word is destressed.
                b.bsclear();
                b.copyvar(kNewStress, global::text::stress_level_const_minus_1);
                step = kAnnotStep;
                break;
            case kAnnotStep:  // The word's stress now comes by annotation.
                if (word_field_is(b, kNewAnnot, kAnnotNone)) {
                    set_word_field(b, kNewAnnot, kAnnotStr);
                } else if (word_field_is(b, kNewAnnot, kAnnotAcc)) {
                    set_word_field(b, kNewAnnot, kAnnotStrAcc);
                }
                b.write_back(kEnd, 2);
                return b.succeed();
            default:  // No alternative left: neither form ends the annotation.
                return b.fail_at(step);
        }
    }
}

std::int32_t word_accent_anno_steps(RuleBody& b) {
    constexpr Local kStart = kWordAccentFrame[0];      // parameter 1
    constexpr Local kQ = kWordAccentFrame[1];          // parameter 2, then after the code
    constexpr Local kEnd = kWordAccentFrame[2];        // parameter 3 (in and out)
    constexpr Local kLetterEnd = kWordAccentFrame[3];  // right after the accent letter
    constexpr Label kCodeEnd = 2;
    constexpr Label kLetterStep = 3;
    constexpr Label kLetterEndStep = 4;
    constexpr Label kSelect = 5;
    constexpr Label kInvalid = 6;
    constexpr Label kAnnotStep = 7;
    b.bind(kStart, 1);
    b.bind(kQ, 2);
    b.bind(kEnd, 3);
    b.pointer_local(kLetterEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The accent code in either form; without it this is no
                     // word accent.
                if (!char_follows(b, kQ, constant::annotations::accent_code) &&
                    !char_follows(b, kQ, constant::annotations::accent_code_alt)) {
                    return b.fail();
                }
                step = kCodeEnd;
                break;
            case kCodeEnd:  // Only the place after the code is wanted, not a
                            // way back to it.
                b.savescptr(kCodeEnd, kQ);
                b.bsclear();
                step = kLetterStep;
                break;
            case kLetterStep:  // Once the code is there the annotation is taken:
                               // a letter must follow it, and end the annotation.
                b.starttest(kInvalid);
                if (!scan_right_from(b, Stream::inp, kQ) || !takes(b, Stream::inp, kCharacterType, kLetter)) {
                    step = b.backtrack();
                    break;
                }
                step = kLetterEndStep;
                break;
            case kLetterEndStep:
                b.savescptr(kLetterEndStep, kLetterEnd);
                step = b.test_string_s(Stream::inp, 1, constant::annotations::anno_end_char) != 0 ? b.backtrack()
                                                                                                    : kSelect;
                break;
            case kSelect: {  // The letter names the accent, the down-step or both.
                b.bsclear();
                const std::size_t k = accent_letter_after(b, kQ);
                if (k == kAccentLetterCount) {
                    step = kInvalid;
                    break;
                }
                if (kAccentLetters[k].sets_accent) set_word_field(b, kNewAccent, kAccentLetters[k].accent);
                if (kAccentLetters[k].steps_down) set_word_field(b, kNewDownStep, kDown);
                b.copyvar(kEnd, kLetterEnd);
                step = kAnnotStep;
                break;
            }
            case kInvalid:  // A malformed accent is spelled out, changing nothing.
                b.call<"handle_invalid_anno">(kStart, kEnd);
                b.write_back(kEnd, 3);
                return b.succeed();
            case kAnnotStep:  // The word's accent now comes by annotation.
                if (word_field_is(b, kNewAnnot, kAnnotNone)) {
                    set_word_field(b, kNewAnnot, kAnnotAcc);
                } else if (word_field_is(b, kNewAnnot, kAnnotStr)) {
                    set_word_field(b, kNewAnnot, kAnnotStrAcc);
                }
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("emphasis_anno", kEmphasisFrame), &emphasis_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("word_accent_anno", kWordAccentFrame), &word_accent_anno_steps>)

}  // namespace lorvana
