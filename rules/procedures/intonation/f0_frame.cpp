// The frame the F0 targets of a phrase are placed in: the window from the
// baseline to the top line and the baseline itself, both from the voice's
// midline and range, and the exponential declination rate that takes a
// value from its start to its end over the phrase's syllables. F0 values
// are tenths of a hertz, as the voice's midline is.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace fixed_point;
using voice_settings::klatt_field;

constexpr std::uint8_t kMidline = field_of(Stream::klatt, "Midline");
constexpr std::uint8_t kRangeval = field_of(Stream::klatt, "Rangeval");

// ---- set_f0_wind_and_base() ---------------------------------------------------

// The top line lies a tenth of the window above the midline, the baseline
// nine tenths below it.
std::int32_t set_f0_wind_and_base_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    const std::int32_t midline = b.read_fixed(field(global::intonation::klatt_vals, kMidline));
    const std::int32_t range = klatt_field(b, kRangeval);
    const std::int32_t window = fixed_div(fixed_mul(fixed_from_int(range), midline), 100 * kFixedOne);
    b.move_f(global::intonation::f0_window, window);
    const std::int32_t lowered = fixed_div(fixed_mul(window, -9 * kFixedOne), 10 * kFixedOne);
    b.move_f(global::intonation::f0_base, to_cell(std::int64_t{midline} + lowered));
    return b.succeed();
}

// ---- f0_step(count, value, level, scale, rate) -------------------------------

constexpr auto kF0StepFrame = frame(kShort, kShort, kShort, kShort, kFixed);

// The rate per syllable at which `value` falls (or rises) to value + level
// x scale at syllable `count`; an end of 10 or less is cut at 10.
std::int32_t f0_step_steps(RuleBody& b) {
    constexpr Local kCount = kF0StepFrame[0];  // parameter 1
    constexpr Local kValue = kF0StepFrame[1];  // parameter 2, a fixed value taken whole
    constexpr Local kLevel = kF0StepFrame[2];  // parameter 3
    constexpr Local kScale = kF0StepFrame[3];  // parameter 4
    constexpr Local kRate = kF0StepFrame[4];   // parameter 5 (out)
    b.bind(kCount, 1);
    b.bind(kValue, 2);
    b.bind(kLevel, 3);
    b.bind(kScale, 4);
    b.bind(kRate, 5);
    b.fence(0, constant::intonation::intonation_fence);
    const std::int32_t value = b.read(kValue);
    if (value == 0) return b.fail();
    // The end value in 16 bits, as the rule computes it.
    std::int32_t end = to_short(value + b.read(kLevel) * b.read(kScale));
    if (end <= 10) end = 10;
    const std::int32_t ratio = fixed_div(fixed_from_int(value), fixed_from_int(end));
    const std::int32_t count = b.read(kCount);
    b.move_f(kRate, count == 0 ? 0 : fixed_div(b.fixed_log(ratio), fixed_from_int(count)));
    b.write_back(kRate, 5);
    return b.succeed();
}

// ---- modulate_pwind(steps) -----------------------------------------------------

constexpr auto kModulatePwindFrame = frame(kShort);

// Narrows the range and shifts the baseline of the last point computed
// after a stepped-down nuclear tone. insert_f0 recomputes both from the
// phrase's window and base before every point, so no point moves.
std::int32_t modulate_pwind_steps(RuleBody& b) {
    constexpr Local kSteps = kModulatePwindFrame[0];  // parameter 1
    b.bind(kSteps, 1);
    b.fence(0, constant::intonation::intonation_fence);
    if (b.read_fixed(global::intonation::f0_window) == 0) return b.succeed();
    const std::int32_t steps = b.read(kSteps);
    // 0.5 times the reciprocal of 0.86 to the power steps.
    const std::int32_t power = b.fixed_pow(8600, fixed_from_int(steps));
    const std::int32_t narrowing = fixed_mul(5000, fixed_div(kFixedOne, power));
    b.move_f(global::intonation::cur_f0_range, fixed_mul(b.read_fixed(global::intonation::cur_f0_range), narrowing));
    const std::int32_t shift = steps < 5 ? 9500 + 100 * steps : 10500 - 100 * steps;
    b.move_f(global::intonation::cur_f0_base, fixed_mul(b.read_fixed(global::intonation::cur_f0_base), shift));
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("set_f0_wind_and_base", kNoLocals), &set_f0_wind_and_base_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("f0_step", kF0StepFrame), &f0_step_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("modulate_pwind", kModulatePwindFrame), &modulate_pwind_steps>)

}  // namespace lorvana
