// The one fixed-point conversion of the annotation procedures that the
// shared arithmetic (shared/fixed_point.h) does not make: a whole number as
// a fixed-point value in 64 bits, not kept to a 32-bit cell. The speaking
// rate and the pause length come from the annotation's text or from a
// product, and reach values whose fixed-point form no cell holds (above
// 214748); their quotients are taken from the whole value.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"

namespace lorvana::annotations {

// n as a fixed-point value, in 64 bits: unlike fixed_point::fixed_from_int,
// not wrapped to 32 bits.
constexpr std::int64_t fixed_from_int_unwrapped(std::int32_t n) { return std::int64_t{n} * fixed_point::kFixedOne; }

static_assert(fixed_from_int_unwrapped(327670) == 3276700000 &&
              fixed_point::fixed_from_int(327670) != fixed_from_int_unwrapped(327670));

}  // namespace lorvana::annotations
