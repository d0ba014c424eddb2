#include "synth/klatt_resonator.h"

#include "synth/klatt_fixed.h"

namespace lorvana {

void resonator_run(KlattResonator& res, std::int32_t* buffer, int n) {
    if (res.hold == 0) return;
    std::int32_t y1 = res.y1, y2 = res.y2;
    for (int i = 0; i < n; ++i) buffer[i] = resonator_step(res, y1, y2, buffer[i]);
    res.y1 = y1;
    res.y2 = y2;
}

void resonator_run_exact(KlattResonator& res, std::int32_t* buffer, int n) {
    if (res.hold == 0) return;
    std::int32_t y1 = res.y1, y2 = res.y2;
    for (int i = 0; i < n; ++i) {
        const ResonatorCoeffs k = resonator_next_coeffs(res);
        const std::int64_t acc = std::int64_t{k.c} * y2 + 2 * std::int64_t{k.b} * y1 +
                                 4 * std::int64_t{k.a} * buffer[i];
        y2 = y1;
        y1 = clamp32(nearest_shift(acc, 15));
        buffer[i] = y1;
    }
    res.y1 = y1;
    res.y2 = y2;
}

void resonator_ring(KlattResonator& res, std::int32_t* buffer, int n) {
    std::int32_t y1 = res.y1, y2 = res.y2;
    for (int i = 0; i < n; ++i) {
        // y = C y2 + 2 B y1: free decay.
        const std::int64_t y = std::int64_t{mul_q15(y2, res.c)} + 2 * std::int64_t{mul_q15(y1, res.b)};
        y2 = y1;
        y1 = clamp32(y);
        buffer[i] = y1;
    }
    res.y1 = y1;
    res.y2 = y2;
}

namespace {
// Q4 inverse of one resonator coefficient set: B' = -(8B)/A, C' = -(4C)/A,
// A' = 16 - B' - C' (division truncating toward zero; A >= 1).
void invert(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t& ao, std::int32_t& bo,
            std::int32_t& co) {
    if (a == 0) a = 1;  // never at the supported rates; keeps a corrupt record from dividing by 0
    bo = -(8 * b) / a;
    co = -(4 * c) / a;
    ao = 16 - bo - co;
}
}  // namespace

void antiresonator_coeffs(const KlattResonator& res, KlattAntiCoeffs& anti) {
    invert(res.a, res.b, res.c, anti.a, anti.b, anti.c);
    if (res.ramp_count > 0)
        for (int j = 0; j < 3; ++j)
            invert(res.a_ramp[j], res.b_ramp[j], res.c_ramp[j], anti.a_ramp[j], anti.b_ramp[j],
                   anti.c_ramp[j]);
}

void antiresonator_run(KlattResonator& res, const KlattAntiCoeffs& anti, std::int32_t* buffer,
                       int n) {
    if (res.hold == 0) return;
    std::int32_t x1 = res.y1, x2 = res.y2;
    for (int i = 0; i < n; ++i) {
        std::int32_t a = anti.a, b = anti.b, c = anti.c;
        if (res.ramp_count > 0) {
            const int j = 3 - res.ramp_count;
            --res.ramp_count;
            a = anti.a_ramp[j];
            b = anti.b_ramp[j];
            c = anti.c_ramp[j];
        }
        const std::int32_t x = buffer[i];
        // y = A' x + B' x1 + C' x2 in Q4, each product shifted on its own.
        const std::int64_t y = ((std::int64_t{a} * x) >> 4) + ((std::int64_t{b} * x1) >> 4) +
                               ((std::int64_t{c} * x2) >> 4);
        buffer[i] = clamp32(y);
        x2 = x1;
        x1 = x;
    }
    res.y1 = x1;
    res.y2 = x2;
}

}  // namespace lorvana
