// Fixed-point arithmetic of the synthesizer. Samples are signed 32-bit with
// 4 fraction bits below the 16-bit scale; coefficients are Q15 (32768 = 1.0)
// or Q13; angles and the sine/cosine results are Q30. No floating point.
//
// A plain right shift of a signed value is arithmetic (floor); nearest(v/2^k)
// rounds halves away from zero. Pure functions: any thread.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace lorvana {

// nearest(v / 2^k), halves away from zero; k >= 1.
constexpr std::int64_t nearest_shift(std::int64_t v, int k) {
    const std::int64_t half = std::int64_t{1} << (k - 1);
    return v >= 0 ? (v + half) >> k : -((half - v) >> k);
}

// nearest(n / d), halves away from zero; d != 0.
constexpr std::int64_t nearest_div(std::int64_t n, std::int64_t d) {
    if (d < 0) { n = -n; d = -d; }
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// Saturates to the 32-bit range: sums and products of samples are formed in
// 64 bits and stored in 32, limited rather than wrapped.
constexpr std::int32_t clamp32(std::int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

// A source level in dB: a frame amplitude plus its offsets, summed in 64 bits
// and limited to 32. Any 32-bit values give the gain of their true sum, since
// db_to_gain is flat below 1 dB and from 121 dB on.
constexpr std::int32_t level_sum(std::int64_t a, std::int64_t b, std::int64_t c,
                                 std::int64_t d = 0) {
    return clamp32(a + b + c + d);
}

// Saturates to the 16-bit sample range.
constexpr std::int32_t clamp16(std::int64_t v) {
    return v > 32767 ? 32767 : v < -32768 ? -32768 : static_cast<std::int32_t>(v);
}

// Scaled product x * c / 2^15 that never leaves 32 bits: small samples use
// the direct product; larger ones drop low bits of x first (shift by the
// magnitude class of |x|: 2^16.. -> 4, 2^20.. -> 8, 2^24.. -> 12, 2^28.. -> 15).
// Here in the header so that the resonator loops inline it.
inline std::int32_t mul_q15(std::int32_t x, std::int32_t c) {
    // 64-bit products: the most negative x and factors beyond 16 bits stay
    // defined; the result is limited to 32 bits.
    if (x >= -65535 && x <= 65535) [[likely]]
        return clamp32((std::int64_t{x} * c) >> 15);
    // Right shift by the magnitude class (leading zero bits / 4).
    static constexpr int kScaledShift[8] = {15, 12, 8, 4, 0, 0, 0, 0};
    const std::uint32_t mag = x < 0 ? 0u - static_cast<std::uint32_t>(x) : static_cast<std::uint32_t>(x);
    const int s = kScaledShift[std::countl_zero(mag) / 4];
    return clamp32((std::int64_t{x >> s} * c) >> (15 - s));
}

// mul_q15(16 n, c) for a 16-bit noise sample n, without mul_q15's branch:
// up to 65535 the direct product floors 16 n c / 2^15, above it the shift
// by 4 takes 16 n back to n; both are (n c) >> 11.
inline std::int32_t mul_q15_noise(std::int16_t n, std::int32_t c) {
    return clamp32((std::int64_t{n} * c) >> 11);
}

// a / b in Q15, saturated to +-32767, rounded to nearest (halves up).
inline std::int32_t q15_div(std::int32_t a32, std::int32_t b32) {
    std::int64_t a = a32, b = b32;
    if (b < 0) { a = -a; b = -b; }
    bool negate = false;
    if (a >= 0) {
        if (b == 0 || a >= b) return 32767;
        if (a == 0) return 0;
    } else {
        if (b == 0 || -a >= b) return -32767;
        a = -a;
        negate = true;
    }
    // 0 < a < b <= 2^31. a is shifted up until bit 31 is set, but by at
    // least 16 places (k = max(16, leading zeros of a)), divided, and the
    // quotient brought to 2^31 scale with its low bits cleared; bits 16..31
    // plus bit 15 give the Q15 result rounded half up.
    const int k = std::max(16, std::countl_zero(static_cast<std::uint32_t>(a)));
    const std::uint64_t q = ((static_cast<std::uint64_t>(a) << k) / static_cast<std::uint64_t>(b))
                            << (31 - k);
    const std::int32_t r = static_cast<std::int32_t>((q >> 16) + ((q >> 15) & 1));
    return negate ? -r : r;
}

// q15_div by one divisor many times, as a multiplication: the glottal
// pulse divides every sample's position by the same open phase. For
// 0 < a < 2^16 the dividend a << k stays below 2^32, and then
// floor(N m / 2^64) with m = floor((2^64 - 1) / b) + 1 is floor(N / b)
// exactly (the error N (m b - 2^64) / (b 2^64) stays below 1 / b); other
// dividends and divisors take q15_div itself.
struct Q15Divisor {
    std::int32_t b;
    std::uint64_t m;  // 0: q15_div itself
};

inline Q15Divisor q15_divisor(std::int32_t b) {
    return {b, b >= 2 ? UINT64_MAX / static_cast<std::uint64_t>(b) + 1 : 0};
}

// Exactly q15_div(a, d.b).
inline std::int32_t q15_div(std::int32_t a, const Q15Divisor& d) {
    if (d.m == 0 || a <= 0 || a >= d.b || a >= 65536) return q15_div(a, d.b);
    const int k = std::countl_zero(static_cast<std::uint32_t>(a));  // >= 16
    const std::uint64_t n = static_cast<std::uint64_t>(a) << k;
    const auto q0 = static_cast<std::uint64_t>((static_cast<unsigned __int128>(n) * d.m) >> 64);
    const std::uint64_t q = q0 << (31 - k);
    return static_cast<std::int32_t>((q >> 16) + ((q >> 15) & 1));
}

// 16384 * 2^(i/20), i = 0 .. 19: one 6 dB octave in 20 steps.
extern const std::int16_t kLevelTable[20];

// dB -> linear gain as a plain integer, about 10^(a/20): 0 for a <= 0,
// 1048576 from 121 dB on (60 dB gives 989).
std::int32_t db_to_gain(std::int32_t a);

// Linear congruential noise: x = x * 1664525 + 1013904223 (mod 2^32); each
// sample is the low 16 bits of x. Answers the new state.
std::uint32_t lcg_noise(std::int16_t* buffer, int n, std::uint32_t x);

// cos and sin of 2 pi a / b in Q30 (b > 0), from octant reduction and
// Taylor series in Horner form.
struct SinCos {
    std::int32_t cos;
    std::int32_t sin;
};
SinCos fixed_sincos(std::int64_t a, std::int64_t b);

// floor(sqrt(v)).
std::uint64_t isqrt64(std::uint64_t v);

}  // namespace lorvana
