// The height of a postnuclear target a step away from the first
// postnuclear height: first + factor x step / divisor, the product and
// quotient in fixed point, the sum made a whole number the rules' way.
//
// Threads: any; a pure computation.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"

namespace lorvana::stepped_heights {

inline std::int32_t stepped_height(std::int32_t first, std::int32_t step, std::int32_t factor,
                                   std::int32_t divisor = 100) {
    using namespace fixed_point;
    const std::int64_t share =
        fixed_div(fixed_mul(fixed_from_int(step), fixed_from_int(factor)), fixed_from_int(divisor));
    return whole_of(std::int64_t{fixed_from_int(first)} + share);
}

}  // namespace lorvana::stepped_heights
