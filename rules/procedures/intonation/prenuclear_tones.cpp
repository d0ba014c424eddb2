// Rule module f61_27, the prenuclear tone shapes: the F0 shape of an
// accent before the phrase's nucleus, by the word's accent value, and the
// high target of an accented word after the nucleus. "h", "lhs" and "lsh"
// are peaks; "l" dips from mid range to the baseline and "hsl" rises to
// the top, both leaving a mid-range point pending late in a later
// syllable; "hls" falls from above the range to low on the nucleus.
#include <cstdint>

#include "rules/procedures/intonation/stepped_height.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::different_places;
using place_tests::same_place;
using place_tests::same_value;
using stepped_heights::stepped_height;

namespace g = global::intonation;
namespace kc = constant::intonation;

// ---- por_high_tone, por_low_high_star_tone, por_low_star_high_tone -----------

constexpr auto kPeakShapeFrame = frame(kShort);

// The peak of kind `Kind`; a failing peak leaves the shape without points.
template <std::int16_t Kind>
std::int32_t peak_shape_steps(RuleBody& b) {
    constexpr Local kKind = kPeakShapeFrame[0];
    b.numeric_local(kKind);
    b.fence(0, kc::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.starttest(2);
                b.move_i(kKind, Kind);
                step = b.call<"por_peak">(kKind) == 0 ? 2 : b.backtrack();
                break;
            case 2:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_low_tone, por_high_star_low_tone ------------------------------------

constexpr auto kTwoPointFrame = frame(kShort, kShort);

// The first height on t1, the second on t2 unless t2 is where the third
// target lies; a mid-range point pending late in a later syllable.
template <std::int16_t First, std::int16_t Second>
std::int32_t two_point_steps(RuleBody& b) {
    constexpr Local kTime = kTwoPointFrame[0];
    constexpr Local kHeight = kTwoPointFrame[1];
    b.numeric_local(kTime);
    b.numeric_local(kHeight);
    b.fence(0, kc::intonation_fence);
    b.move_i(g::t3_time_percent, 97);
    b.move_i(g::t3_range_percent, 50);
    b.move_i(kTime, 0);
    b.move_i(kHeight, First);
    b.call<"insert_f0">(g::t1_ptr, kTime, kHeight);
    if (different_places(b, g::t2_ptr, g::t3_ptr)) {
        b.move_i(kHeight, Second);
        b.call<"insert_f0">(g::t2_ptr, kTime, kHeight);
    }
    return b.succeed();
}

// ---- por_high_low_star_tone ---------------------------------------------------

constexpr auto kFallFrame = frame(kShort, kShort, kShort, kShort);

std::int32_t por_high_low_star_tone_steps(RuleBody& b) {
    constexpr Local kFirstTime = kFallFrame[0];
    constexpr Local kFirstHeight = kFallFrame[1];
    constexpr Local kSecondTime = kFallFrame[2];
    constexpr Local kSecondHeight = kFallFrame[3];
    b.numeric_local(kFirstTime);
    b.numeric_local(kFirstHeight);
    b.numeric_local(kSecondTime);
    b.numeric_local(kSecondHeight);
    b.fence(0, kc::intonation_fence);
    b.move_i(kFirstTime, 10);
    b.move_i(kFirstHeight, 120);
    b.move_i(kSecondTime, 90);
    b.move_i(kSecondHeight, 30);
    // Earlier low on the phrase's last syllable.
    if (same_place(b, g::syll_end, g::phrase_end)) b.move_i(kSecondTime, 40);
    // High at the word's start: early when the word opens with its nucleus.
    if (same_place(b, g::word_start, g::t1_ptr)) {
        b.move_i(kFirstTime, same_place(b, g::nucleus_start, g::t1_ptr) ? 0 : 100);
    }
    b.call<"insert_f0">(g::t1_ptr, kFirstTime, kFirstHeight);
    if (different_places(b, g::t2_ptr, g::t3_ptr)) b.call<"insert_f0">(g::nucleus_start, kSecondTime, kSecondHeight);
    return b.succeed();
}

// ---- por_postnucl_high_tone ----------------------------------------------------

constexpr auto kPostnuclFrame = frame(kShort, kShort, kShort, kShort);

std::int32_t por_postnucl_high_tone_steps(RuleBody& b) {
    constexpr Local kCount = kPostnuclFrame[0];
    constexpr Local kTime = kPostnuclFrame[1];
    constexpr Local kHeight = kPostnuclFrame[2];
    constexpr Local kStep = kPostnuclFrame[3];
    b.numeric_local(kCount);
    b.numeric_local(kTime);
    b.numeric_local(kHeight);
    b.numeric_local(kStep);
    b.fence(0, kc::intonation_fence);
    // Without a nuclear tone the phrase's length in words decides.
    const bool no_nucleus = same_value(b, g::nuclear_tone_kind, g::nuclear_tone_none);
    b.move_i(kCount, 0);
    if (no_nucleus) b.call<"num_words_in_range">(g::phrase_start, g::phrase_end, kCount);
    const bool long_phrase = no_nucleus && b.test_var_gt(kCount, 5) == 0;
    const bool yes_no = no_nucleus && same_value(b, g::phrase_kind, g::phrase_kind_yn_question);
    // A long phrase without nucleus steps by 20 from here on.
    if (long_phrase) b.move_i(g::postnuc_step_percent, 20);
    const std::int32_t first = b.read(g::first_postnuc_value);
    const std::int32_t step = b.read(g::postnuc_step_percent);
    // The first point a little above the first postnuclear height, the
    // less when t1 is the nucleus start.
    std::int32_t height = stepped_height(first, step, same_place(b, g::nucleus_start, g::t1_ptr) ? 40 : 50,
                                         long_phrase ? 100 : 200);
    if (yes_no) height += b.test_var_eq(kCount, 1) == 0 ? 75 : 125;
    b.move_i(kTime, 1);
    b.assign(kHeight, height);
    b.call<"insert_f0">(g::t1_ptr, kTime, kHeight);
    // The second a step below it in the phrase's last word, above it before.
    b.assign(kStep, long_phrase ? 2 * step : step);
    height = stepped_height(first, b.read(kStep), same_place(b, g::word_end, g::phrase_end) ? -10 : 10);
    if (yes_no) height += b.test_var_eq(kCount, 1) == 0 ? 95 : 150;
    b.move_i(kTime, 0);
    b.assign(kHeight, height);
    b.call<"insert_f0">(g::t2_ptr, kTime, kHeight);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_high_tone", kPeakShapeFrame), &peak_shape_steps<0>>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_low_high_star_tone", kPeakShapeFrame), &peak_shape_steps<1>>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_low_star_high_tone", kPeakShapeFrame), &peak_shape_steps<2>>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_low_tone", kTwoPointFrame), &two_point_steps<50, 0>>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_high_star_low_tone", kTwoPointFrame), &two_point_steps<60, 100>>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_high_low_star_tone", kFallFrame), &por_high_low_star_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_postnucl_high_tone", kPostnuclFrame), &por_postnucl_high_tone_steps>)

}  // namespace lorvana
