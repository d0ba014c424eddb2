/*
 * Integer-only helpers for gain, noise, sine and cosine, and square roots. They share no changing
 * state: the noise generator takes its state as an argument and returns the next one, which the
 * caller must pass back to continue the sequence. The gain conversion reads the level table, and
 * the sine code relies on the rounding helpers of the header.
 */
#include "synth/klatt_fixed.h"

#include <initializer_list>

namespace lorvana {

// 16384 * 2^(i/20), nearest.
const std::int16_t kLevelTable[20] = {
    16384, 16962, 17560, 18179, 18820, 19484, 20171, 20882, 21619, 22381,
    23170, 23988, 24834, 25709, 26616, 27554, 28526, 29532, 30574, 31652,
};

std::int32_t db_to_gain(std::int32_t a) {
    if (a <= 0) return 0;
    if (std::int64_t{a} * 299 > 35999) return 1048576;
    const std::int32_t b = a * 299 / 90;  // steps of 1/20 of a 6 dB octave
    const std::int32_t c = b / 20;
    const std::int32_t r = b - 20 * c;
    // The doubled power of two cancels the table's scale of 16384 against the Q15 shift. For 60
    // dB, b = 199, c = 9 and r = 19, giving 1024 * 31652 / 32768 = 989.
    return mul_q15(2 << c, kLevelTable[r]);
}

std::uint32_t lcg_noise(std::int16_t* buffer, int n, std::uint32_t x) {
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        buffer[i] = static_cast<std::int16_t>(x & 0xFFFFu);
    }
    return x;
}

SinCos fixed_sincos(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t kOne = std::int64_t{1} << 30;
    constexpr std::int64_t kQuarterPi = 843314857;  // pi / 4 in Q30
    std::int64_t x = a % b;
    if (x < 0) x += b;
    const std::int64_t o = 8 * x / b;  // octant
    std::int64_t r = 8 * x - o * b;
    // Odd octants are measured back from their far end, which keeps theta within 0 to pi/4. For a
    // / b = 1/6, o = 1 and r turns from 2 into 4, so theta is 30 degrees and case 1 swaps sine and
    // cosine.
    if (o & 1) r = b - r;
    // theta = nearest(r * pi/4 / b); r <= b, so the 128-bit product never
    // overflows whatever b is.
    const __int128 num = static_cast<__int128>(r) * kQuarterPi;
    const std::int64_t theta = static_cast<std::int64_t>((num + b / 2) / b);
    const std::int64_t t = nearest_shift(theta * theta, 30);
    // sin = theta (1 - t/6 (1 - t/20 (1 - ...))), cos = 1 - t/2 (1 - t/12 ...)
    std::int64_t g = kOne;
    for (int d : {156, 110, 72, 42, 20, 6}) g = kOne - nearest_div(nearest_shift(g * t, 30), d);
    const std::int64_t s = nearest_shift(theta * g, 30);
    g = kOne;
    for (int d : {182, 132, 90, 56, 30, 12, 2}) g = kOne - nearest_div(nearest_shift(g * t, 30), d);
    const std::int64_t c = g;
    std::int64_t cs, sn;
    switch (o) {
        case 0: cs = c; sn = s; break;
        case 1: cs = s; sn = c; break;
        case 2: cs = -s; sn = c; break;
        case 3: cs = -c; sn = s; break;
        case 4: cs = -c; sn = -s; break;
        case 5: cs = -s; sn = -c; break;
        case 6: cs = s; sn = -c; break;
        default: cs = c; sn = -s; break;
    }
    return {static_cast<std::int32_t>(cs), static_cast<std::int32_t>(sn)};
}

std::uint64_t isqrt64(std::uint64_t v) {
    std::uint64_t bit = std::uint64_t{1} << 62;
    while (bit > v) bit >>= 2;
    std::uint64_t root = 0;
    while (bit != 0) {
        // Each pass settles one bit of the root, while v holds the remainder. For 10, bit 4 leaves
        // v = 6 and root = 4, then bit 1 leaves root = 3.
        if (v >= root + bit) {
            v -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

}  // namespace lorvana
