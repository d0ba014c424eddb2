// Rule module f61_20, phonetic output: while it is switched on, every
// sentence processed is written to "sprout" as the phones of its words,
// each word as "`[" and its syllables ".1k a.0z a" up to "]", with a mark
// for a word stress other than 1 and the punctuation that stood between
// the words. A word of level 1 prints as valid phonetic input.
#include <cstdint>

#include "rules/procedures/annotations/annotation_reads.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace ka = constant::annotations;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kSyllableName = field_of(Stream::syllable, "name");
constexpr std::int32_t kSprout = 8;
// The empty format of print_stream (nothing between two units) and the
// separator printed between words.
constexpr Constant kNoFormat = constant::word_classes::trace_separator;
constexpr Constant kSeparator = constant::word_classes::trace_space;
constexpr Constant kWordBoundary = constant::driver::word_boundary_fence;
constexpr Constant kSyllableBoundary = constant::intonation::syllable_sync;
constexpr Constant kPhraseBoundary = constant::consonants::phrase_sync;

using annotations::character_at_scan;
using annotations::place_before_next_unit;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::unit_has;

void fence_words(RuleBody& b) { b.fence(1, kWordBoundary); }

// Do the two places compare as one (compare_ptas)?
bool at_place(RuleBody& b, Var x, Var y) {
    b.lpta_loadp(x);
    b.rpta_loadp(y);
    return b.compare_ptas() == 0 && b.testeq() == 0;
}

// Is there a sync of the one stream `list` names at the place of the phone
// sync `at`, among the syncs before it (leftward) or after it? It goes to
// `found`.
constexpr bool kLeftward = true;
constexpr bool kRightward = false;
bool boundary_at_place(RuleBody& b, Var at, bool leftward, Constant list, Var found) {
    const bool started = leftward ? scan_left_from(b, Stream::phone, at) : scan_right_from(b, Stream::phone, at);
    if (!started || !scan_steps::boundary_at_scan(b, list)) return false;
    keep_scan_place(b, 1, found);
    return true;
}

constexpr auto kPrintSprFrame = frame(kPointer, kPointer, token_of(Stream::syllable));
constexpr auto kWordStressFrame = frame(kPointer, kPointer);
constexpr auto kBetweenFrame = frame(kPointer, kPointer);
constexpr auto kAfterWordFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t print_spr_steps(RuleBody& b) {
    constexpr Local kBound = kPrintSprFrame[0];
    constexpr Local kNext = kPrintSprFrame[1];      // the next word's start, then the next phone's
    constexpr Local kSyllable = kPrintSprFrame[2];  // the syllable starting at the phone
    constexpr Label kLoopStart = 1;
    constexpr Label kLoopTest = 2;
    constexpr Label kPhone = 3;
    constexpr Label kNextUnit = 4;
    constexpr Label kNextPhone = 5;
    constexpr Label kDone = 6;
    b.pointer_local(kBound);
    b.pointer_local(kNext);
    b.token_local(kSyllable);
    // No fence: the boundaries are found across the syncs of one place.
    b.no_fence();
    const Var w = global::text::curr_phone;
    const Var w_end = global::text::curr_phone_end;
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // Every phone of the sentence.
                b.startloop(kDone);
                place_before_next_unit(b, Stream::phone, global::text::input_start, w);
                place_before_next_unit(b, Stream::phone, global::text::sentence_end, kBound);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(w, kBound) != 0 ? b.backtrack() : kPhone;
                break;
            case kPhone:
                // A pause prints nothing.
                if (!scan_right_from(b, Stream::phone, w) ||
                    b.test_string_s(Stream::phone, 1, ka::voice_pause_phone) == 0) {
                    step = kNextUnit;
                    break;
                }
                if (!scan_right_from(b, Stream::phone, w) || !passes(b)) {
                    step = kNextUnit;
                    break;
                }
                keep_scan_place(b, kPhone, w_end);
                // judgement: print_spr a word or syllable boundary is looked for
                // across the syncs of the phone's place (test_synch), not at
                // the loop's own sync: a word's edges and its phones' places
                // are separate syncs of one place, and only the phone's lies
                // on the walk, so no word or syllable scan could start there.
                // A word's start: what stands before the sentence's first
                // word, the word's stress mark and the word mark.
                if (boundary_at_place(b, w, kLeftward, kWordBoundary, kNext)) {
                    if (at_place(b, w, global::text::sentence_start)) {
                        b.call<"print_between_word_chars">(global::text::input_start, w);
                    }
                    b.call<"print_word_stress">(kNext);
                    b.print_lit(kSprout, ka::print_word_start);
                }
                // A syllable's start: its mark and its stress.
                if (boundary_at_place(b, w, kLeftward, kSyllableBoundary, kNext) &&
                    scan_right_from(b, Stream::syllable, kNext) && passes(b) && b.savetok(kSyllable) == 0) {
                    b.print_lit(kSprout, ka::print_syllable_start);
                    b.print_var(kSprout, field(kSyllable, kSyllableName));
                }
                // The phone's symbol; a pair moves the end past its second phone.
                b.call<"lang_specific_SPR">(w, w_end);
                // A word's end: its mark and what follows up to the next word.
                if (boundary_at_place(b, w_end, kRightward, kWordBoundary, kNext)) {
                    b.print_lit(kSprout, ka::print_word_end);
                    place_before_next_unit(b, Stream::word, w_end, kNext);
                    b.call<"print_between_word_chars">(w_end, kNext);
                }
                if (at_place(b, w_end, global::text::sentence_end)) return b.succeed();
                step = kNextPhone;
                break;
            case kNextPhone:
                place_before_next_unit(b, Stream::phone, w_end, kNext);
                if (b.forall_cont_from(kDone, kLoopStart, 0, w, kNext) == 2) b.backtrack();
                step = kLoopTest;
                break;
            case kNextUnit:
                step = b.forto_adv_upto_r(kDone, kLoopStart, kPhone, Stream::phone, w, kBound) == 2 ? b.backtrack()
                                                                                                    : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// Does the word after `at` have stress level `level`? The value stack
// compares them (if_testeq).
bool level_is(RuleBody& b, Var at, std::int16_t level) {
    if (!scan_right_from(b, Stream::word, at) || b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_i(level);
    return b.if_testeq() == 0;
}

std::int32_t print_word_stress_steps(RuleBody& b) {
    constexpr Local kWordPos = kWordStressFrame[0];  // parameter 1
    constexpr Local kPhrase = kWordStressFrame[1];   // the phrase start before it
    b.bind(kWordPos, 1);
    b.pointer_local(kPhrase);
    fence_words(b);
    // A word alone in its phrase prints no mark.
    b.lpta_loadp(kWordPos);
    if (b.lpta_tstctxtl(Stream::inton_phr) == 0) {
        b.lpta_storep(kPhrase);
        if (scan_right_from(b, Stream::word, kPhrase) && passes(b) && scan_steps::boundary_at_scan(b, kPhraseBoundary)) {
            return b.succeed();
        }
    }
    // Level 1 has no mark; below 0, 2, 3 and 4 have their own.
    if (level_is(b, kWordPos, 1)) return b.succeed();
    if (scan_right_from(b, Stream::word, kWordPos) && b.npush_fld(Stream::word, kStressLevel) == 0) {
        b.npush_i(0);
        if (b.if_testgt() == 0) {
            b.print_lit(kSprout, ka::print_stress_below_0);
            return b.succeed();
        }
    }
    if (level_is(b, kWordPos, 2)) {
        b.print_lit(kSprout, ka::print_stress_2);
        return b.succeed();
    }
    if (level_is(b, kWordPos, 3)) {
        b.print_lit(kSprout, ka::print_stress_3);
        return b.succeed();
    }
    if (level_is(b, kWordPos, 4)) {
        b.print_lit(kSprout, ka::print_stress_4);
        return b.succeed();
    }
    // Any other level as its number: "<0 ".
    if (!scan_right_from(b, Stream::word, kWordPos) || !passes(b) || b.savetok(global::text::new_word) != 0) {
        return b.succeed();
    }
    b.print_lit(kSprout, ka::print_level_open);
    b.print_var(kSprout, field(global::text::new_word, kStressLevel));
    b.print_lit(kSprout, kSeparator);
    return b.succeed();
}

std::int32_t print_between_word_chars_steps(RuleBody& b) {
    constexpr Local kFrom = kBetweenFrame[0];  // parameter 1
    constexpr Local kTo = kBetweenFrame[1];    // parameter 2
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    fence_words(b);
    // The punctuation, then the separator unless the sentence ends here.
    b.call<"print_after_word_chars">(kFrom, kTo);
    b.lpta_loadp(kFrom);
    b.rpta_loadp(global::text::sentence_end);
    // judgement: print_between_word_chars the separator also needs a word
    // after `to`: the sentence's closing pause lies between its last word
    // and its end, so the end alone let a separator follow the last word.
    if (b.compare_ptas() == 0 && b.testneq() == 0 && scan_right_from(b, Stream::word, kTo) && passes(b)) {
        b.print_lit(kSprout, kSeparator);
    }
    return b.succeed();
}

// The characters after which the text is printed up to the next space:
// an apostrophe, a dollar sign before a digit, a quote mark, either
// parenthesis and the percent sign.
constexpr Constant kApostrophe = constant::text_input::apostrophe;
constexpr Constant kDollar = constant::text_input::dollar_sign;
constexpr Constant kToSpaceAfter[] = {constant::text_input::quote_mark_1, constant::text_input::opening_parenthesis,
                                      constant::text_input::closing_parenthesis, constant::word_classes::trace_percent};

// Is one of the characters of step 3 at `at`?
bool printed_to_space(RuleBody& b, Var at) {
    if (string_after(b, Stream::inp, at, kApostrophe)) return true;
    if (string_after(b, Stream::inp, at, kDollar) && unit_has(b, Stream::inp, kCharacterType, kDigit)) return true;
    for (Constant c : kToSpaceAfter) {
        if (string_after(b, Stream::inp, at, c)) return true;
    }
    return false;
}

std::int32_t print_after_word_chars_steps(RuleBody& b) {
    constexpr Local kFrom = kAfterWordFrame[0];  // parameter 1
    constexpr Local kTo = kAfterWordFrame[1];    // parameter 2
    constexpr Local kP = kAfterWordFrame[2];
    constexpr Local kQ = kAfterWordFrame[3];
    constexpr Label kLoopStart = 1;
    constexpr Label kLoopTest = 2;
    constexpr Label kMark = 3;
    constexpr Label kToSpace = 4;
    constexpr Label kNotSpace = 5;
    constexpr Label kPrintToSpace = 6;
    constexpr Label kContinue = 7;
    constexpr Label kNextUnit = 8;
    constexpr Label kDone = 9;
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.pointer_local(kP);
    b.pointer_local(kQ);
    // The usual fence is the one stream this walk must not cross: a word
    // boundary.
    fence_words(b);
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:
                b.startloop(kDone);
                b.copyvar(kP, kFrom);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(kP, kTo) != 0 ? b.backtrack() : kMark;
                break;
            case kMark: {  // Step 1: punctuation or a hyphen.
                const bool punct = scan_right_from(b, Stream::inp, kP) && unit_has(b, Stream::inp, kCharacterType, kPunct);
                if (!(punct && passes(b)) &&
                    !string_after(b, Stream::inp, kP, constant::word_classes::hyphen)) {
                    step = kNextUnit;
                    break;
                }
                keep_scan_place(b, kMark, kQ);
                // Step 2: punctuation heard as one phone is printed as it stands.
                if (punct) {
                    b.lpta_loadp(kP);
                    if (b.lpta_tstctxtl(Stream::phone) == 0 && b.setscan_r(Stream::phone) == 0 && passes(b)) {
                        b.lpta_loadp(kQ);
                        if (b.lpta_tstctxtr(Stream::phone) == 0 && b.test_ptr() == 0) {
                            b.lpta_rpta_loadp(kP, kQ);
                            b.print_stream(kSprout, Stream::inp, 0, kNoFormat);
                            step = kContinue;
                            break;
                        }
                    }
                }
                // Step 3: before one of the listed characters, the text up
                // to the next space; step 4: otherwise nothing.
                if (!printed_to_space(b, kQ)) {
                    step = kContinue;
                    break;
                }
                scan_right_from(b, Stream::inp, kQ);
                step = kToSpace;
                break;
            }
            case kToSpace:
                keep_scan_place(b, kToSpace, kQ);
                if (!character_at_scan(b, kNotSpace, constant::text_input::space_tested)) {
                    step = b.backtrack();
                    break;
                }
                step = kPrintToSpace;
                break;
            case kNotSpace:
                step = passes(b) ? kToSpace : kPrintToSpace;
                if (step == kPrintToSpace) keep_scan_place(b, kNotSpace, kQ);
                break;
            case kPrintToSpace:
                b.print_lit(kSprout, kSeparator);
                b.lpta_rpta_loadp(kP, kQ);
                b.print_stream(kSprout, Stream::inp, 0, kNoFormat);
                step = kContinue;
                break;
            case kContinue:  // Step 5: on from the end of what was read.
                if (b.forall_cont_from(kDone, kLoopStart, 0, kP, kQ) == 2) b.backtrack();
                step = kLoopTest;
                break;
            case kNextUnit:
                step = b.forto_adv_r(kDone, kLoopStart, kMark, Stream::inp, kP, kTo) == 2 ? b.backtrack() : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("print_spr", kPrintSprFrame), &print_spr_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_word_stress", kWordStressFrame), &print_word_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_between_word_chars", kBetweenFrame), &print_between_word_chars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_after_word_chars", kAfterWordFrame), &print_after_word_chars_steps>)

}  // namespace lorvana
