// Rule module f61_08, the generic tone placement: between the driver and
// the Portuguese tones. The nuclear tone of a phrase, the shape of a
// prenuclear accent by the word's accent value, the first postnuclear
// syllable, a third target that a tone left pending, and the tones at a
// phrase's end. The shapes themselves are reached through the language
// hooks.
#include <cstdint>

#include "rules/procedures/intonation/tone_scans.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::is_null;
using place_tests::same_value;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using tone_scans::current_word_has;

namespace g = global::intonation;

constexpr std::uint8_t kDStep = field_of(Stream::word, "d_step");
constexpr std::uint8_t kDown = value_of(Stream::word, "d_step", "down");
constexpr std::uint8_t kAccValu = field_of(Stream::word, "acc_valu");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kPhraseType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kQuestion = value_of(Stream::inton_phr, "type", "?");

// ---- nucl_f0() ---------------------------------------------------------------

// The nuclear tones by code, in the order they are tried.
struct NuclearTone {
    const GlobalEntry& code;
    std::int32_t (*hook)(RuleBody&);
};
constexpr NuclearTone kNuclearTones[] = {
    {g::tone_high, [](RuleBody& b) { return b.call<"nucl_high_tone">(); }},
    {g::tone_low, [](RuleBody& b) { return b.call<"nucl_low_tone">(); }},
    {g::tone_low_high_star, [](RuleBody& b) { return b.call<"nucl_low_high_star_tone">(); }},
    {g::tone_low_star_high, [](RuleBody& b) { return b.call<"nucl_low_star_high_tone">(); }},
    {g::tone_high_low_star, [](RuleBody& b) { return b.call<"nucl_high_low_star_tone">(); }},
    {g::tone_high_star_low, [](RuleBody& b) { return b.call<"nucl_high_star_low_tone">(); }},
};

constexpr auto kNuclF0Frame = frame(kShort);

std::int32_t nucl_f0_steps(RuleBody& b) {
    constexpr Local kSteps = kNuclF0Frame[0];  // the steps modulate_pwind narrows by
    b.numeric_local(kSteps);
    b.fence(0, constant::intonation::intonation_fence);
    // Only the stressed syllable of the nuclear word.
    if (!same_value(b, g::syll_nucl_position, g::position_at)) return b.fail();
    b.call<"position_t_ptrs">();
    for (const NuclearTone& tone : kNuclearTones) {
        if (same_value(b, g::nuclear_tone_kind, tone.code)) {
            tone.hook(b);
            break;
        }
    }
    // A stepped-down nucleus narrows the range.
    if (current_word_has(b, g::word_start, kDStep, kDown)) {
        b.move_i(kSteps, 3);
        b.call<"modulate_pwind">(kSteps);
    }
    return b.succeed();
}

// ---- realize_prenucl_tone() --------------------------------------------------

// The prenuclear shapes by the word's accent value, in the order they are
// tried; "r" and "undefined" have none.
struct PrenuclearShape {
    std::uint8_t accent;
    std::int32_t (*hook)(RuleBody&);
};
constexpr PrenuclearShape kPrenuclearShapes[] = {
    {value_of(Stream::word, "acc_valu", "h"), [](RuleBody& b) { return b.call<"high_tone">(); }},
    {value_of(Stream::word, "acc_valu", "l"), [](RuleBody& b) { return b.call<"low_tone">(); }},
    {value_of(Stream::word, "acc_valu", "lhs"), [](RuleBody& b) { return b.call<"low_high_star_tone">(); }},
    {value_of(Stream::word, "acc_valu", "lsh"), [](RuleBody& b) { return b.call<"low_star_high_tone">(); }},
    {value_of(Stream::word, "acc_valu", "hls"), [](RuleBody& b) { return b.call<"high_low_star_tone">(); }},
    {value_of(Stream::word, "acc_valu", "hsl"), [](RuleBody& b) { return b.call<"high_star_low_tone">(); }},
};

std::int32_t realize_prenucl_tone_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    for (const PrenuclearShape& shape : kPrenuclearShapes) {
        if (current_word_has(b, g::word_start, kAccValu, shape.accent)) {
            shape.hook(b);
            break;
        }
    }
    return b.succeed();
}

// ---- first_postnucl_accent() -------------------------------------------------

std::int32_t first_postnucl_accent_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    // The syllable right after the nucleus, unless it ends the phrase.
    if (!same_value(b, g::syll_nucl_position, g::position_just_after)) return b.fail();
    if (same_value(b, g::phrase_final_syll, g::pos_final)) return b.fail();
    if (same_value(b, g::current_language, g::lang_portuguese)) b.call<"por_first_postnucl_accent">();
    return b.succeed();
}

// ---- insert_target_t3() ------------------------------------------------------

// No third target is pending any more.
void clear_pending_target(RuleBody& b) {
    b.copyvar(g::t3_ptr, g::nil_ptr);
    b.move_i(g::t3_time_percent, 0);
    b.move_i(g::t3_range_percent, 0);
}

constexpr auto kTargetT3Frame = frame(kPointer);

std::int32_t insert_target_t3_steps(RuleBody& b) {
    constexpr Local kPrevSyllStart = kTargetT3Frame[0];  // the start of the syllable before
    constexpr Label kInSyllable = 2;
    constexpr Label kPhone = 3;
    constexpr Label kBoundary = 4;
    constexpr Label kWrite = 5;
    constexpr Label kOutside = 6;
    constexpr Label kLastPhone = 7;
    constexpr Label kPrevStart = 8;
    constexpr Label kPrevPhone = 9;
    constexpr Label kPending = 10;
    b.pointer_local(kPrevSyllStart);
    b.fence(0, constant::intonation::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing pending.
                if (is_null(b, g::t3_ptr)) {
                    clear_pending_target(b);
                    return b.succeed();
                }
                // judgement: insert_target_t3 in_syllable's third place is the
                // syllable's nucleus start, as set_f0_range_ptrs gives it: a
                // place inside the syllable, so the answer is the syllable edge's
                step = b.call<"in_syllable">(g::t3_ptr, g::syll_start, g::nucleus_start) == 0 ? kInSyllable
                                                                                                : kOutside;
                break;
            case kInSyllable:  // A target in the phrase's last syllable, or right
                               // after the nucleus, is dropped.
                if (same_value(b, g::phrase_final_syll, g::pos_final) ||
                    same_value(b, g::syll_nucl_position, g::position_just_after)) {
                    clear_pending_target(b);
                    return b.succeed();
                }
                // Otherwise it moves right to the next syllable boundary, when
                // there is one.
                b.starttest(kWrite);
                step = scan_right_from(b, Stream::phone, g::t3_ptr) ? kPhone : b.backtrack();
                break;
            case kPhone:
                step = passes(b) ? kBoundary : b.backtrack();
                break;
            case kBoundary:
                b.bspush_ca_scan(kPhone);
                if (!boundary_at_scan(b, constant::intonation::syllable_sync)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kWrite, g::t3_ptr);
                step = kWrite;
                break;
            case kWrite:  // Later in the postnuclear stretch it takes the first
                          // postnuclear height.
                if (same_value(b, g::syll_nucl_position, g::position_after)) {
                    b.copyvar(g::t3_range_percent, g::first_postnuc_value);
                }
                b.call<"insert_f0">(g::t3_ptr, g::t3_time_percent, g::t3_range_percent);
                clear_pending_target(b);
                return b.succeed();
            case kOutside:  // Outside the syllable: the start of the syllable
                            // before, when there is one.
                b.starttest(kLastPhone);
                if (!scan_left_from(b, Stream::syllable, g::syll_start) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kLastPhone, kPrevSyllStart);
                step = kLastPhone;
                break;
            case kLastPhone:  // A target left at the start of that syllable's
                              // last phone is dropped.
                b.starttest(kPending);
                if (!scan_left_from(b, Stream::phone, g::syll_start) || !passes(b) || !scan_is_at(b, g::t3_ptr)) {
                    step = b.backtrack();
                    break;
                }
                step = kPrevStart;
                break;
            case kPrevStart:
                b.bspush_ca_scan(kPrevPhone);
                if (!scan_is_at(b, kPrevSyllStart)) {
                    step = b.backtrack();
                    break;
                }
                clear_pending_target(b);
                return b.succeed();
            case kPrevPhone:
                step = passes(b) ? kPrevStart : b.backtrack();
                break;
            case kPending:  // Any other target stays pending.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- insert_phrase_final_tones() ---------------------------------------------

std::int32_t insert_phrase_final_tones_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    // Every syllable of the phrase's last word, the boundary on its last.
    if (!same_value(b, g::word_is_phrase_final, g::TRUE)) return b.succeed();
    b.call<"phrase_tone">();
    b.call<"insert_preset_phrase_tone">();
    if (same_value(b, g::phrase_final_syll, g::pos_final)) b.call<"boundary_tone">();
    return b.succeed();
}

// ---- insert_preset_phrase_tone() ---------------------------------------------

// judgement: insert_preset_phrase_tone no rule sets preset_tone_ptr, so this
// always fails; it is built as the rule has it, for a preset tone to come
std::int32_t insert_preset_phrase_tone_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    if (is_null(b, g::preset_tone_ptr)) return b.fail();
    // A preset tone placed at the start of this syllable goes on its nucleus.
    if (!scan_left_from(b, Stream::syllable, g::syll_start) || !scan_is_at(b, g::preset_tone_ptr)) return b.fail();
    b.copyvar(g::preset_tone_ptr, g::nucleus_start);
    b.call<"insert_f0">(g::preset_tone_ptr, g::preset_tone_time_percent, g::preset_tone_range_percent);
    b.copyvar(g::preset_tone_ptr, g::nil_ptr);
    b.move_i(g::preset_tone_time_percent, 0);
    b.move_i(g::preset_tone_range_percent, 0);
    return b.succeed();
}

// ---- shift_tone(value) ---------------------------------------------------------

constexpr auto kShiftToneFrame = frame(kShort);

std::int32_t shift_tone_steps(RuleBody& b) {
    constexpr Local kValue = kShiftToneFrame[0];  // parameter 1, in-out
    constexpr Label kAhead = 2;
    constexpr Label kNextWord = 3;
    constexpr Label kLower = 4;
    constexpr Label kRaise = 5;
    constexpr Label kDone = 6;
    b.bind(kValue, 1);
    b.fence(0, constant::intonation::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A strongly stressed word before the nuclear word.
                b.starttest(kDone);
                if (!scan_right_from(b, Stream::word, g::word_start)) {
                    step = b.backtrack();
                    break;
                }
                if (b.npush_fld(Stream::word, kStressLevel) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_v(g::accent_stress_threshold);
                step = b.if_testlt() != 0 || !passes(b) ? b.backtrack() : kAhead;
                break;
            case kAhead:
                b.bspush_ca_scan(kNextWord);
                step = scan_is_at(b, g::nuclear_word_start) ? kLower : b.backtrack();
                break;
            case kNextWord:
                step = passes(b) ? kAhead : b.backtrack();
                break;
            case kLower:  // Lower in a question, higher otherwise.
                b.starttest(kRaise);
                if (!scan_right_from(b, Stream::inton_phr, g::phrase_start) ||
                    !unit_has(b, Stream::inton_phr, kPhraseType, kQuestion)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kValue, b.read(kValue) - 20);
                step = kDone;
                break;
            case kRaise:
                b.assign(kValue, b.read(kValue) + 20);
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

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("nucl_f0", kNuclF0Frame), &nucl_f0_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("realize_prenucl_tone", kNoLocals), &realize_prenucl_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("first_postnucl_accent", kNoLocals), &first_postnucl_accent_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_target_t3", kTargetT3Frame), &insert_target_t3_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_phrase_final_tones", kNoLocals), &insert_phrase_final_tones_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_preset_phrase_tone", kNoLocals), &insert_preset_phrase_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("shift_tone", kShiftToneFrame), &shift_tone_steps>)

}  // namespace lorvana
