// Fixed-point arithmetic of the intonation procedures: the rounded product
// and quotient of the duration procedures, and the rules' own way of making
// a fixed-point value a whole number (a ten-thousandth away from zero, then
// cut toward zero, so 2.9999 gives 3 and 2.9998 gives 2).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"

namespace lorvana::intonation {

using durations::fixed_div;
using durations::fixed_from_int;
using durations::fixed_mul;
using durations::kFixedOne;
using durations::to_cell;

constexpr std::int32_t whole_of(std::int32_t f) {
    const std::int64_t magnitude = (f < 0 ? -std::int64_t{f} : std::int64_t{f}) + 1;
    const std::int64_t cut = magnitude / kFixedOne;
    return static_cast<std::int32_t>(f < 0 ? -cut : cut);
}

static_assert(whole_of(29999) == 3 && whole_of(29998) == 2 && whole_of(-29999) == -3);
static_assert(whole_of(8680795) == 868 && whole_of(0) == 0);

}  // namespace lorvana::intonation
