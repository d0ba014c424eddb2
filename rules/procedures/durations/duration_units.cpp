// Duration units and the factors that act on them. Every settled duration
// becomes one Ms unit through insert_dur, after the focus stretching
// (stretch_focus) and the speaking rate (apply_speed_anno); the nucleus
// duration is instead scaled in place by setdur, step by step, until it is
// distributed. Durations are fixed-point milliseconds (times 10000), rates
// are percentages in fixed point (100.0 is the normal rate).
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::kFixedOne;
using fixed_point::to_cell;

constexpr std::uint8_t kPhoneName = field_of(Stream::phone, "name");
constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kPhoneManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kPause = value_of(Stream::phone, "name", "#");
constexpr std::uint8_t kVoiceChange = value_of(Stream::phone, "manner_of_artic", "VC");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");

constexpr std::int32_t kNormalRate = 100 * kFixedOne;  // 100.0 percent
constexpr std::int32_t kFocusStretch = 12 * kFixedOne;  // 12.0, then / 10.0
constexpr std::int32_t kTen = 10 * kFixedOne;
constexpr std::int32_t kHalfMs = kFixedOne / 2;

// ---- setdur(factor, limit) ---------------------------------------------------

constexpr auto kSetdurFrame = frame(kFixed, kShort);

std::int32_t setdur_steps(RuleBody& b) {
    constexpr Local kFactor = kSetdurFrame[0];
    constexpr Local kLimit = kSetdurFrame[1];
    b.bind(kFactor, 1);
    b.bind(kLimit, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Scale the nucleus by the factor.
                b.move_f(global::durations::nuc_dur,
                         fixed_mul(b.read_fixed(global::durations::nuc_dur), b.read_fixed(kFactor)));
                step = b.read_fixed(kFactor) < kFixedOne ? 2 : 3;
                break;
            case 2:  // Shortening: never below the limit.
                if (b.read_fixed(global::durations::nuc_dur) < fixed_from_int(b.read(kLimit))) {
                    b.copyvar(global::durations::nuc_dur, kLimit);
                }
                return b.succeed();
            case 3:  // Lengthening, or a factor of 1.0: never above the limit.
                if (b.read_fixed(global::durations::nuc_dur) > fixed_from_int(b.read(kLimit))) {
                    b.copyvar(global::durations::nuc_dur, kLimit);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- stretch_focus(dur) ------------------------------------------------------

constexpr auto kStretchFocusFrame = frame(kFixed);

std::int32_t stretch_focus_steps(RuleBody& b) {
    constexpr Local kDur = kStretchFocusFrame[0];
    b.bind(kDur, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The syllable is in focus when it is the most stressed
                     // one of a word stressed above the ordinary level.
                if (b.read(global::durations::word_stress_level) > b.read(global::stress_2) &&
                    b.read(global::durations::stress_position) == 2) {
                    step = 2;
                    break;
                }
                return b.fail();
            case 2:  // Lengthen by one fifth and hand the value back.
                b.move_f(kDur, fixed_div(fixed_mul(b.read_fixed(kDur), kFocusStretch), kTen));
                b.write_back(kDur, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- apply_speed_anno(dur, at) ------------------------------------------------

constexpr auto kApplySpeedAnnoFrame = frame(kFixed, kPointer, kFixed);

std::int32_t apply_speed_anno_steps(RuleBody& b) {
    constexpr Local kDur = kApplySpeedAnnoFrame[0];
    constexpr Local kAt = kApplySpeedAnnoFrame[1];
    constexpr Local kFactor = kApplySpeedAnnoFrame[2];
    constexpr Label kPauseTest = 2;
    constexpr Label kChooseFactor = 3;
    constexpr Label kOwnRate = 4;
    constexpr Label kWordEnd = 5;
    constexpr Label kScale = 6;
    constexpr Label kDone = 7;
    b.bind(kDur, 1);
    b.bind(kAt, 2);
    b.numeric_local(kFactor);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Both words at the normal rate: nothing to scale.
                step = b.read_fixed(global::durations::word_rate) == kNormalRate &&
                               b.read_fixed(global::durations::next_word_rate) == kNormalRate
                           ? kDone
                           : kPauseTest;
                break;
            case kPauseTest:  // A voice-change pause right of the unit keeps
                              // its length whatever the rate.
                b.starttest(kChooseFactor);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kPhoneName, kPause) != 0 ||
                    b.testFldeq(Stream::phone, kPhoneManner, kVoiceChange) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kDone;
                break;
            case kChooseFactor:  // The same rate on both sides of the word's
                                 // end: that rate.
                if (b.read_fixed(global::durations::word_rate) == b.read_fixed(global::durations::next_word_rate)) {
                    b.copyvar(kFactor, global::durations::next_word_rate);
                    step = kScale;
                    break;
                }
                // The rate changes at the word's end: does the unit start
                // there?
                step = place_tests::same_place(b, kAt, global::durations::syll_word_end) ? kWordEnd : kOwnRate;
                break;
            case kOwnRate:  // Inside the word: the word's own rate.
                b.copyvar(kFactor, global::durations::word_rate);
                step = kScale;
                break;
            case kWordEnd:  // At the word's end before a vowel, the unit is
                            // left for the next word's rate, applied once that
                            // word is reached; before anything else the
                            // word's own rate holds.
                b.starttest(kOwnRate);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kPhoneClass, kVowel) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(global::durations::rate_change_pending, 1);
                step = kDone;
                break;
            case kScale:  // dur * factor / 100.0.
                if (b.read_fixed(kFactor) != kNormalRate) {
                    b.move_f(kDur, fixed_div(fixed_mul(b.read_fixed(kDur), b.read_fixed(kFactor)), kNormalRate));
                }
                step = kDone;
                break;
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- insert_dur(dur, left, right, kind) ------------------------------------------

constexpr auto kInsertDurFrame = frame(kFixed, kPointer, kPointer, kShort);

std::int32_t insert_dur_steps(RuleBody& b) {
    constexpr Local kDur = kInsertDurFrame[0];
    constexpr Local kLeft = kInsertDurFrame[1];
    constexpr Local kRight = kInsertDurFrame[2];
    constexpr Local kKind = kInsertDurFrame[3];
    b.bind(kDur, 1);
    b.bind(kLeft, 2);
    b.bind(kRight, 3);
    b.bind(kKind, 4);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Focus and rate act on the local copy; outside focus
                     // stretch_focus fails and changes nothing.
                b.call<"stretch_focus">(kDur);
                b.call<"apply_speed_anno">(kDur, kLeft);
                // Half a millisecond, so that the truncation of the unit's
                // name gives the nearest whole millisecond.
                b.move_f(kDur, to_cell(std::int64_t{b.read_fixed(kDur)} + kHalfMs));
                step = 2;
                break;
            case 2:  // Floors: a transition is never left out (1 ms), any
                     // other unit lasts at least the shortest segment.
                if (b.read_fixed(kDur) < fixed_from_int(b.read(global::durations::min_seg_dur))) {
                    if (b.read(kKind) == b.read(global::durations::trans_kind)) {
                        if (b.read_fixed(kDur) < fixed_from_int(b.read(global::durations::min_trans_dur))) {
                            b.move_i(kDur, 1);
                        }
                    } else {
                        b.move_i(kDur, 3);
                    }
                }
                step = 3;
                break;
            case 3:  // The unit between the two positions.
                b.lpta_rpta_loadp(kLeft, kRight);
                if (b.insert_2ptv(Stream::Ms, kDur, 0) != 0) return b.fail();
                // A burst keeps the length it was given in whole ms; the
                // ten-thousandth guards against a value just below it.
                if (b.read(kKind) == b.read(global::durations::burst_kind)) {
                    b.move_f(global::durations::burst_dur, to_cell(std::int64_t{b.read_fixed(kDur)} + 1));
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("setdur", kSetdurFrame), &setdur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("stretch_focus", kStretchFocusFrame), &stretch_focus_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_speed_anno", kApplySpeedAnnoFrame), &apply_speed_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_dur", kInsertDurFrame), &insert_dur_steps>)

}  // namespace lorvana
