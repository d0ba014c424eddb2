// Second-order resonators and antiresonators of the synthesizer.
//
// Resonator (all-pole):   y[n] = 4 A x[n] + 2 B y[n-1] + C y[n-2]
//   with A in Q13, B = r cos(theta) and C = -r^2 in Q15, so that
//   4A + 2B + C = 1 (unity gain at 0 Hz).
// Antiresonator (zero):   y[n] = A' x[n] + B' x[n-1] + C' x[n-2]  (Q4)
//   the inverse of the resonator set for the zero's frequency and bandwidth.
//
// After a change of frequency or bandwidth the first three samples use
// coefficients stepped a quarter of the way each (the ramp), so that the
// filter does not click. Records live in the synthesizer handle; one thread.
#pragma once

#include <cstdint>

#include "synth/klatt_fixed.h"

namespace lorvana {

struct KlattResonator {
    std::int16_t a;          // input coefficient, Q13 (8192 = 1.0)
    std::int16_t b;          // half the first feedback coefficient, Q15, low bit 0
    std::int16_t c;          // second feedback coefficient, Q15, low two bits 0
    std::uint8_t a_scale;    // 2: A enters times 4
    std::uint8_t b_scale;    // 1: B enters times 2
    std::int32_t valid;      // 1 once coefficients were set
    std::int16_t a_ramp[3];  // coefficients of the three samples after a change
    std::int16_t b_ramp[3];
    std::int16_t c_ramp[3];
    std::int32_t y1;         // last two outputs (antiresonator: last two inputs)
    std::int32_t y2;
    std::int32_t prev_f;     // Hz at the end of the previous frame; 0: none
    std::int32_t prev_bw;    // Hz at the end of the previous frame
    std::int16_t prev_a;     // coefficients at the end of the previous frame
    std::int16_t prev_b;
    std::int16_t prev_c;
    std::uint8_t prev_a_scale;
    std::uint8_t prev_b_scale;
    std::int32_t prev_valid;
    std::int32_t hold;          // nonzero while the resonator takes part
    std::int32_t ramp_count;    // ramp samples still to use (3 .. 0)
    std::int32_t frames_active; // frames in a row in which it took part
};

// The coefficients of the next sample: a ramp entry while the ramp runs.
struct ResonatorCoeffs {
    std::int32_t a, b, c;
};
inline ResonatorCoeffs resonator_next_coeffs(KlattResonator& res) {
    if (res.ramp_count > 0) {
        const int j = 3 - res.ramp_count;
        --res.ramp_count;
        return {res.a_ramp[j], res.b_ramp[j], res.c_ramp[j]};
    }
    return {res.a, res.b, res.c};
}

// One sample of the recursion, on outputs y1, y2 kept by the caller. Here in
// the header so that the loops over resonators inline it.
inline std::int32_t resonator_step(KlattResonator& res, std::int32_t& y1, std::int32_t& y2,
                                   std::int32_t x) {
    const ResonatorCoeffs k = resonator_next_coeffs(res);
    // y = C y2 + 2 B y1 + 4 A x, each product scaled to 32 bits; the sum in 64.
    const std::int64_t y = std::int64_t{mul_q15(y2, k.c)} + 2 * std::int64_t{mul_q15(y1, k.b)} +
                           4 * std::int64_t{mul_q15(x, k.a)};
    y2 = y1;
    y1 = clamp32(y);
    return y1;
}

// Q4 coefficients of an antiresonator (16 = 1.0), with their ramp entries.
// 32-bit: a zero of very low frequency and bandwidth has coefficients beyond
// 16 bits.
struct KlattAntiCoeffs {
    std::int32_t a, b, c;
    std::int32_t a_ramp[3], b_ramp[3], c_ramp[3];
};

// A = 8192 - B/2 - C/4: unity gain at 0 Hz (4A + 2B + C = 32768).
constexpr std::int32_t resonator_unity_a(std::int32_t b, std::int32_t c) {
    return 8192 - (b >> 1) - (c >> 2);
}

// Coefficients from a bandwidth-table value r = exp(-pi bw / rate) and a
// frequency-table value c = cos(2 pi f / rate), both Q15:
//   B = r c, C = -r^2, A = 8192 - B/2 - C/4.
// Here in the header: every frame sets up to a dozen of them.
inline void set_resonator(KlattResonator& res, std::int32_t r, std::int32_t c) {
    const std::int32_t b = ((c * r) >> 15) & ~1;    // r cos(theta), low bit 0
    const std::int32_t cc = ((-r * r) >> 15) & ~3;  // -r^2, low two bits 0
    res.b = static_cast<std::int16_t>(b);
    res.c = static_cast<std::int16_t>(cc);
    res.a = static_cast<std::int16_t>(resonator_unity_a(b, cc));
    res.a_scale = 2;
    res.b_scale = 1;
    res.valid = 1;
}

// Fills the ramp from the previous frame's B and C to the current ones in
// four equal steps and sets the ramp count to 3.
inline void resonator_fill_ramp(KlattResonator& res) {
    const std::int32_t db = (res.b - res.prev_b) >> 2;
    const std::int32_t dc = (res.c - res.prev_c) >> 2;
    for (int j = 1; j <= 3; ++j) {
        const std::int32_t bj = (res.prev_b + j * db) & ~1;
        const std::int32_t cj = (res.prev_c + j * dc) & ~3;
        res.b_ramp[j - 1] = static_cast<std::int16_t>(bj);
        res.c_ramp[j - 1] = static_cast<std::int16_t>(cj);
        res.a_ramp[j - 1] = static_cast<std::int16_t>(resonator_unity_a(bj, cj));
    }
    res.ramp_count = 3;
}

// Runs the resonator in place over n samples (nothing while hold is 0).
void resonator_run(KlattResonator& res, std::int32_t* buffer, int n);
// Runs resonators one after the other over n samples, each taking the one
// before as input: the same samples as resonator_run on each in turn, but
// sample by sample, so that the recursions of the chain overlap.
// Resonators whose hold is 0 take no part; at most kResonatorChainMax.
// Defined with its vector variants in klatt_resonator_lanes.cpp.
inline constexpr int kResonatorChainMax = 8;
void resonator_run_chain(KlattResonator* const* chain, int count, std::int32_t* buffer, int n);
// Same recursion with 64-bit products: y = nearest((C y2 + 2B y1 + 4A x) / 2^15).
void resonator_run_exact(KlattResonator& res, std::int32_t* buffer, int n);
// Writes n samples of free decay (no input, no ramp), whatever the hold.
void resonator_ring(KlattResonator& res, std::int32_t* buffer, int n);

// Q4 antiresonator coefficients from the resonator set for the zero:
// B' = -(8B)/A, C' = -(4C)/A, A' = 16 - B' - C' (ramp entries too when the
// resonator ramps).
void antiresonator_coeffs(const KlattResonator& res, KlattAntiCoeffs& anti);
// Runs the antiresonator in place (nothing while hold is 0); res keeps the
// last two inputs in y1, y2 and the ramp count.
void antiresonator_run(KlattResonator& res, const KlattAntiCoeffs& anti,
                       std::int32_t* buffer, int n);

}  // namespace lorvana
