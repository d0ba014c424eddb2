// Polyphase rows of the Kaiser-windowed sinc (beta = 8), all fixed point.
//
// The prototype, over t in taps of the lower rate, |t| <= h:
//   W(t) = c sinc(c t) I0(8 sqrt(1 - (t/h)^2)) / I0(8)
// tabulated at 128 points per tap. Row p of the table weighs the 2 hw inputs
// around an output that lies phi(p) / out input samples past an input; each
// row is scaled to sum to exactly 1.0 (Q30) so that a constant stays constant.
#include <cstdlib>
#include <numeric>

#include "synth/klatt_fixed.h"
#include "synth/resampler.h"
#include "synth/resampler_sinc_table.h"

namespace lorvana {
namespace {

constexpr int kPointsPerTap = 128;
constexpr std::int64_t kQ30 = std::int64_t{1} << 30;
constexpr std::int64_t kKaiserBeta = std::int64_t{8} << 26;  // Q26
constexpr std::int64_t kInversePi = 341782638;                // 1/pi, Q30

// W[0 .. N], Q30, N = 128 h. W[0] is the sinc's peak, c.
void fill_window(std::int32_t* w, std::int64_t n, std::int32_t cutoff) {
    const std::int64_t i0_beta = bessel_i0(kKaiserBeta);
    w[0] = static_cast<std::int32_t>(nearest_div(cutoff * kQ30, 10000));
    for (std::int64_t j = 1; j <= n; ++j) {
        // s = sqrt(1 - (j/N)^2), Q30
        const std::int64_t q = nearest_div((n * n - j * j) * kQ30, n * n);
        const auto s = static_cast<std::int64_t>(isqrt64(static_cast<std::uint64_t>(q) << 30));
        // a = beta s, Q26; window = I0(a) / I0(beta), Q30
        const std::int64_t a = nearest_div(8 * s, 16);
        const std::int64_t window = 4 * nearest_div(bessel_i0(a) << 28, i0_beta);
        // sin(pi c j / 128) / (pi j / 128): the angle is 2 pi (c j) / 2560000
        const SinCos sc = fixed_sincos(cutoff * j, 2560000);
        const std::int64_t z = nearest_div(std::int64_t{sc.sin} * kPointsPerTap, j);
        const std::int64_t sinc = nearest_shift(z * kInversePi, 30);
        w[j] = static_cast<std::int32_t>(nearest_shift(window * sinc, 30));
    }
}

}  // namespace

void normalise_row(std::int32_t* row, int taps) {
    if (taps < 1) return;
    std::int64_t sum = 0;
    for (int k = 0; k < taps; ++k) sum += row[k];
    std::int64_t new_sum = 0;
    int largest = 0;
    for (int k = 0; k < taps; ++k) {
        // A row that sums to zero cannot be scaled: it is kept as it is.
        if (sum != 0) row[k] = static_cast<std::int32_t>(nearest_div(row[k] * kQ30, sum));
        new_sum += row[k];
        if (std::llabs(row[k]) > std::llabs(row[largest])) largest = k;
    }
    row[largest] = static_cast<std::int32_t>(row[largest] + (kQ30 - new_sum));
}

std::int64_t bessel_i0(std::int64_t x) {
    // I0(x) = sum_k ((x/2)^k / k!)^2; term_k = term_(k-1) (x / 2k)^2.
    std::int64_t sum = std::int64_t{1} << 26;
    std::int64_t term = std::int64_t{1} << 26;
    for (std::int64_t k = 1; k <= 63 && term != 0; ++k) {
        // x / 2k in one rounding: halving x first would lose its low bit.
        const std::int64_t q = nearest_div(x, 2 * k);
        term = nearest_shift(q * nearest_shift(term * q, 26), 26);
        sum += term;
    }
    return sum;
}

int build_sinc_rows(ResamplerCore& core, std::int32_t cutoff) {
    const std::int64_t h = core.half_taps;
    const std::int64_t hw = core.half_width;
    const std::int64_t out = core.out_rate;
    const std::int64_t top = core.in_rate > core.out_rate ? core.in_rate : core.out_rate;
    const std::int64_t n = kPointsPerTap * h;
    const int taps = static_cast<int>(2 * hw);

    // Phases: exact when the rates share a large enough divisor, else 2048
    // evenly spaced ones.
    std::int32_t g = std::gcd(core.in_rate, core.out_rate);
    std::int32_t phases = core.out_rate / g;
    if (phases > kMaxSincPhases) {
        phases = kMaxSincPhases;
        g = 0;
    }

    auto* window = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * (n + 1)));
    auto* table = static_cast<std::int32_t*>(
        std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(phases) * taps));
    if (window == nullptr || table == nullptr) {
        std::free(window);
        std::free(table);
        return 0;
    }
    fill_window(window, n, cutoff);

    for (std::int64_t p = 0; p < phases; ++p) {
        const std::int64_t phi = g != 0 ? p * g : nearest_div(p * out, kMaxSincPhases);
        std::int32_t* row = table + p * taps;
        for (std::int64_t k = 0; k < taps; ++k) {
            // u: where tap k falls in the window, in 1/(128 top) taps from its start.
            const std::int64_t u = ((k - hw + 1) * out - phi + top * h) * kPointsPerTap;
            if (u <= 0 || u >= 2 * n * top) {
                row[k] = 0;
                continue;
            }
            const std::int64_t i = u / top;
            const std::int64_t f = u % top;
            const std::int64_t a = window[std::llabs(n - i)];
            const std::int64_t b = window[std::llabs(n - i - 1)];
            // Linear interpolation between the two nearest window points.
            row[k] = static_cast<std::int32_t>(a + nearest_div((b - a) * f, top));
        }
        normalise_row(row, taps);
    }
    std::free(window);
    core.phases = phases;
    core.exact_phases = g;
    core.table = table;
    return 1;
}

}  // namespace lorvana
