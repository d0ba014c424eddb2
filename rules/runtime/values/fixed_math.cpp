#include "rules/runtime/values/fixed_math.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>

namespace lorvana {
namespace {

// (a x b) >> shift without overflowing the product: the kernel's products
// of two scaled values can pass 2^63 for arguments whose answer saturates
// anyway, and the shifted result always fits.
std::int64_t mul_shift(std::int64_t a, std::int64_t b, int shift) {
    return static_cast<std::int64_t>((static_cast<__int128>(a) * b) >> shift);
}

// Fixed point (x 10000) -> kernel format (x 2^30), truncating.
std::int64_t to_kernel(std::int32_t x) { return std::int64_t{x} * kKernelOne / kFixedOne; }

// Beyond this the exponential has long saturated (k would pass 18) or
// vanished (k below -62); the guard keeps the rounding sum in range.
constexpr std::int64_t kKernelFarOut = std::int64_t{1} << 62;

// g[i] = round (16384 e^(-i/2048)), from the Taylor series of e^(-x) in
// 48 fraction bits (x <= 127/2048, so 20 terms are more than enough and the
// truncation stays far below the rounding).
constexpr std::array<std::int32_t, 128> make_gain_table() {
    std::array<std::int32_t, 128> g{};
    constexpr int kBits = 48;
    for (std::uint64_t i = 0; i < g.size(); ++i) {
        std::uint64_t term = std::uint64_t{1} << kBits;
        std::uint64_t sum = term;
        for (std::uint64_t n = 1; n <= 20; ++n) {
            term = term * i / (2048 * n);           // x^n / n!
            sum = n % 2 == 1 ? sum - term : sum + term;
        }
        g[i] = static_cast<std::int32_t>((sum * 16384 + (std::uint64_t{1} << (kBits - 1))) >> kBits);
    }
    return g;
}
constexpr std::array<std::int32_t, 128> kGain = make_gain_table();
static_assert(kGain[0] == 16384 && kGain[1] == 16376 && kGain[127] == 15399);
static_assert(std::ranges::is_sorted(kGain, std::greater<>()));

}  // namespace

std::int64_t fx_log_kernel(std::int32_t a) {
    if (a <= 0) return std::numeric_limits<std::int64_t>::min();
    std::int64_t b = to_kernel(a);
    // Reduce to d in [2^30, 2^31) with b = d x 2^c.
    std::int64_t c = 0;
    std::int64_t d = b;
    if (a >= 2 * kFixedOne) {
        do {
            b >>= 1;
            d = b;
            ++c;
        } while (d >= 2 * kKernelOne);
    } else if (a < kFixedOne) {
        do {
            d *= 2;
            --c;
        } while (d < kKernelOne);
    }
    // y = (d - 1) / (d + 1) for the reduced d.
    const std::int64_t y = (d - kKernelOne) * kKernelOne / (d + kKernelOne);
    if (y == 0) return c * kKernelLn2;
    // artanh y = y/1 + y^3/3 + y^5/5 + ...
    const std::int64_t h = (y * y) >> 30;
    std::int64_t sum = 0;
    std::int64_t t = y;
    for (std::int64_t i = 1; i <= 39 && t != 0; i += 2) {
        sum += t / i;
        t = (t * h) >> 30;
    }
    return c * kKernelLn2 + 2 * sum;
}

std::int32_t fx_exp_kernel(std::int64_t x) {
    if (x > kKernelFarOut) return kFixedLargest;
    if (x < -kKernelFarOut) return 0;
    // k = x / ln 2 to the nearest, r = x - k ln 2.
    const std::int64_t k = x >= 0 ? (x + kKernelHalfLn2) / kKernelLn2 : (x - kKernelHalfLn2) / kKernelLn2;
    const std::int64_t r = x - k * kKernelLn2;
    // e^r = 1 + r + r^2/2! + ... (arithmetic shift, truncating division).
    std::int64_t s = kKernelOne;
    std::int64_t t = kKernelOne;
    for (std::int64_t i = 1; i <= 15; ++i) {
        t = ((t * r) >> 30) / i;
        s += t;
        if (t == 0) break;
    }
    s *= kFixedOne;
    if (k > 18) return kFixedLargest;
    if (k < -62) return 0;
    s = k >= 0 ? s << k : s >> -k;
    return static_cast<std::int32_t>(std::min<std::int64_t>((s + (kKernelOne >> 1)) >> 30, kFixedLargest));
}

std::int32_t fixed_exp(std::int32_t x) { return fx_exp_kernel(to_kernel(x)); }

std::int32_t fixed_exp2(std::int32_t x) {
    // x ln 2, with ln 2 = 46516319 / 2^26.
    return fx_exp_kernel(mul_shift(to_kernel(x) >> 4, 46516319, 22));
}

std::int32_t fixed_log(std::int32_t x) {
    if (x <= 0) return kFixedNoLogarithm;
    const std::int64_t c = fx_log_kernel(x) * kFixedOne;
    // To fixed point, halves away from zero.
    const std::int64_t half = kKernelOne >> 1;
    return static_cast<std::int32_t>(c >= 0 ? (c + half) >> 30 : -((half - c) >> 30));
}

std::int32_t fixed_pow(std::int32_t x, std::int32_t y) {
    if (x == 0) return y > 0 ? 0 : kFixedLargest;
    if (x < 0) return 0;
    // e^(y ln x)
    return fx_exp_kernel(mul_shift(fx_log_kernel(x) >> 4, to_kernel(y) >> 4, 22));
}

std::int32_t modulo(std::int32_t a, std::int32_t b) {
    // Every remainder by -1 is 0; asking the machine for the most negative
    // value's would trap.
    if (b == 0 || b == -1) return 0;
    return a % b;
}

std::int32_t gain_scale(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (b == 0) return a;
    const std::int64_t i = std::clamp<std::int64_t>(std::int64_t{b} * c, 0, 127);
    const std::int64_t product = std::int64_t{a} * kGain[static_cast<std::size_t>(i)];
    if (product >= std::int64_t{1} << 29) return 32767;
    return static_cast<std::int32_t>(product / 16384);
}

}  // namespace lorvana
