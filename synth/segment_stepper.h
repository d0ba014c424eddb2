// A track segment read at evenly spaced times without a division per
// reading. The range sampler reads the segment (ta, va) .. (tb, vb) at
// t, t + step, t + 2 step, ... as
//   v(t) = va + (t - ta) dv / dt      (division truncating toward zero)
// With dt > 0 and t > ta the quotient is sign(dv) floor((t - ta) |dv| / dt),
// so it is kept as a quotient and a remainder below dt: each step adds
// floor(step |dv| / dt) and its remainder, and one more when the remainder
// reaches dt. The same value as the division at every step; two divisions
// when the reading starts instead of one per frame.
//
// Plain data of one sampler call; no thread of its own.
#pragma once

#include <cstdint>

namespace lorvana {

struct SegmentStepper {
    std::int64_t value;       // v(t)
    std::int64_t rem;         // (t - ta) |dv| mod dt, 0 .. dt - 1
    std::int64_t dt;
    std::int64_t step_value;  // sign(dv) floor(step |dv| / dt)
    std::int64_t step_rem;    // step |dv| mod dt
    std::int64_t carry;       // sign(dv)

    // The reading at t of the segment from (ta, va) with the given dt and
    // dv. False, and nothing set, where the stepping does not hold: dv and
    // dt nonzero but t <= ta, t - ta beyond 32 bits, or dt < 0.
    bool start(std::int32_t ta, std::int32_t va, std::int32_t seg_dt, std::int32_t dv, std::int32_t t,
               std::int32_t step) {
        if (dv == 0 || seg_dt == 0) {  // flat: va everywhere
            value = va;
            rem = step_value = step_rem = carry = 0;
            dt = 1;
            return true;
        }
        const std::int64_t since = std::int64_t{t} - ta;
        if (seg_dt < 0 || since <= 0 || since > INT32_MAX) return false;
        dt = seg_dt;
        carry = dv < 0 ? -1 : 1;
        const std::int64_t mag = dv < 0 ? -std::int64_t{dv} : std::int64_t{dv};
        const std::int64_t n = since * mag;
        const std::int64_t s = std::int64_t{step} * mag;
        value = va + carry * (n / dt);
        rem = n % dt;
        step_value = n == s ? value - va : carry * (s / dt);
        step_rem = n == s ? rem : s % dt;
        return true;
    }

    // The reading step ms later. Without a branch: where the carry falls
    // follows no pattern a predictor could learn.
    void next() {
        const std::int64_t r = rem + step_rem - dt;
        const std::int64_t under = r >> 63;  // -1: no carry
        rem = r + (dt & under);
        value += step_value + (carry & ~under);
    }
};

}  // namespace lorvana
