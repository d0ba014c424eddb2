// Fixed-point helpers of the synthesizer against worked values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "synth/klatt_fixed.h"

namespace lorvana {
namespace {

TEST(KlattFixed, NoiseProductIsTheScaledProductOfSixteenTimesTheSample) {
    // The coefficients go far beyond 16 bits, out to both ends of the 32-bit range.
    for (const std::int32_t c : {0, 1, -1, 4, -4, 12800, 409600, -409600, 1 << 20, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        // The counter is wider than the sample, since a 16-bit one could never pass 32767 and end
        // the loop.
        for (std::int32_t n = -32768; n <= 32767; ++n)
            ASSERT_EQ(mul_q15_noise(static_cast<std::int16_t>(n), c), mul_q15(n * 16, c)) << n << " " << c;
    }
}

TEST(KlattFixed, NearestRoundsHalvesAwayFromZero) {
    EXPECT_EQ(nearest_shift(3, 1), 2);    // 1.5
    EXPECT_EQ(nearest_shift(-3, 1), -2);  // -1.5
    EXPECT_EQ(nearest_shift(5, 2), 1);    // 1.25
    // -1.25 goes to the nearer -1, where a plain right shift would floor it to -2.
    EXPECT_EQ(nearest_shift(-5, 2), -1);
    EXPECT_EQ(nearest_div(7, 2), 4);
    EXPECT_EQ(nearest_div(-7, 2), -4);
    EXPECT_EQ(nearest_div(7, -2), -4);
    EXPECT_EQ(nearest_div(5, 3), 2);
}

TEST(KlattFixed, ScaledProduct) {
    struct Case { std::int32_t x, c, want; };
    const Case cases[] = {
        {65535, 32767, 65533},    // direct product
        {65536, 32767, 65534},    // shift 4
        {3, 16384, 1},            // plain shift floors: 1.5 -> 1
        {-3, 16384, -2},          // -1.5 -> -2
        {1 << 20, 16384, 1 << 19},  // shift 8
        {1 << 24, 16384, 1 << 23},  // shift 12
        {1 << 28, 16384, 1 << 27},  // shift 15
        {std::numeric_limits<std::int32_t>::min(), 16384, -(1 << 30)},
        {1000, -4, -1},
    };
    // Results are floored, so a tiny negative product does not vanish: 1000 * -4 / 32768 is about
    // -0.12 and gives -1.
    for (const Case& c : cases) EXPECT_EQ(mul_q15(c.x, c.c), c.want) << c.x << " * " << c.c;
}

TEST(KlattFixed, SaturatingDivision) {
    struct Case { std::int32_t a, b, want; };
    // Quotients are Q15, rounded to nearest: 1/3 is 10922.67 and gives 10923. A ratio of 1 or more
    // saturates at 32767, and a zero divisor saturates by the sign of the dividend, with 0/0
    // counted as positive.
    const Case cases[] = {
        {1, 3, 10923}, {2, 3, 21845}, {5, 5, 32767}, {-5, 5, -32767}, {0, 0, 32767},
        {-1, 0, -32767}, {0, 7, 0}, {1, -3, -10923}, {-1, -3, 10923}, {1, 2, 16384},
        {70000, 140000, 16384},  // numerator beyond 16 bits
        {3, 4, 24576},
    };
    for (const Case& c : cases) EXPECT_EQ(q15_div(c.a, c.b), c.want) << c.a << " / " << c.b;
}

// The division as it was first written, normalising with a bit loop: the
// closed form must give the same answer everywhere.
std::int32_t q15_div_by_loop(std::int32_t a32, std::int32_t b32) {
    // Widened to 64 bits so that INT32_MIN can be negated without overflow.
    std::int64_t a = a32, b = b32;
    // Moves the sign to the dividend, leaving the divisor zero or positive for the tests below.
    if (b < 0) { a = -a; b = -b; }
    bool negate = false;
    if (a >= 0) {
        // The zero divisor is tested before the zero dividend, so 0/0 gives 32767 and not 0.
        if (b == 0 || a >= b) return 32767;
        if (a == 0) return 0;
    } else {
        if (b == 0 || -a >= b) return -32767;
        a = -a;
        negate = true;
    }
    // n is always a * 2^k. The loop raises it to at least 2^31 so that the integer quotient keeps
    // as many bits as it can. Here a is at least 1, so the loop ends with k no higher than 31;
    // from a = 32768 upwards it does not run at all.
    int k = 16;
    std::uint64_t n = static_cast<std::uint64_t>(a) << 16;
    while (n < (std::uint64_t{1} << 31)) { n <<= 1; ++k; }
    std::uint64_t q = n / static_cast<std::uint64_t>(b);
    // Brings the quotient to Q31 whatever the shift was. For 1/3, k reaches 31 and q = 2^31 / 3 =
    // 715827882, which needs no further shift.
    if (k <= 31) q <<= (31 - k);
    // Keeps the upper bits as Q15 and adds the highest dropped bit, which rounds to nearest: for
    // 1/3, 10922 plus 1 is 10923.
    const std::int32_t r = static_cast<std::int32_t>((q >> 16) + ((q >> 15) & 1));
    return negate ? -r : r;
}

TEST(KlattFixed, DivisionMatchesTheBitLoop) {
    int mismatches = 0;
    auto compare = [&](std::int32_t a, std::int32_t b) {
        // Counts each mismatch but prints only the first ten, so a broken division does not flood
        // the log.
        if (q15_div(a, b) != q15_div_by_loop(a, b) && ++mismatches <= 10)
            ADD_FAILURE() << a << " / " << b << ": " << q15_div(a, b) << " != " << q15_div_by_loop(a, b);
    };
    // Every small pair, signs included.
    for (std::int32_t a = -300; a <= 300; ++a)
        for (std::int32_t b = -300; b <= 300; ++b) compare(a, b);
    // Every pulse position of every open phase the source can have.
    for (std::int32_t op = 1; op <= 1500; ++op)
        for (std::int32_t j = 0; j <= op; ++j) compare(j, op);
    // The ends of the range and the powers of two around them.
    std::vector<std::int32_t> edges = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    // Stops at 2^30, because 2^31 does not fit in a signed 32-bit value.
    for (int p = 1; p < 31; ++p)
        for (std::int32_t d : {-1, 0, 1}) {
            edges.push_back((std::int32_t{1} << p) + d);
            edges.push_back(-(std::int32_t{1} << p) + d);
        }
    for (std::int32_t a : edges)
        for (std::int32_t b : edges) compare(a, b);
    // Random pairs of every magnitude class.
    std::mt19937_64 random(45);
    for (int i = 0; i < 1000000; ++i) {
        const std::uint64_t bits = random();
        // The top five bits of the draw choose a shift of 0 to 31, which spreads the sizes over
        // all magnitudes. Only a shift of 0 can leave a negative number.
        const auto a = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) >> (bits >> 59));
        const auto b = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32) >> ((bits >> 54) & 31));
        compare(a, b);
        // Most unequal positive pairs saturate in one order, so the swapped order makes sure the
        // real division is also exercised.
        compare(b, a);
    }
    EXPECT_EQ(mismatches, 0);
}

// The prepared divisor of the glottal pulse divides as q15_div: every
// position of open phases up to 3000 samples, and dividends and divisors at
// and past the ends of its multiplying range.
TEST(KlattFixed, PreparedDivisorDividesAsQ15Div) {
    // Starts below zero to include negative and zero divisors. The dividends run to two past the
    // divisor, across the point where the result saturates.
    for (std::int32_t b = -2; b <= 3000; ++b) {
        const Q15Divisor d = q15_divisor(b);
        for (std::int32_t a = -2; a <= std::max(b, 0) + 2; ++a) ASSERT_EQ(q15_div(a, d), q15_div(a, b)) << a << " / " << b;
    }
    std::mt19937 rng(31);
    const std::int32_t wide[] = {65535, 65536, 65537, 1 << 20, (1 << 30) + 1, INT32_MAX, INT32_MIN};
    for (const std::int32_t b : wide) {
        const Q15Divisor d = q15_divisor(b);
        // b - 1 wraps to INT32_MAX for INT32_MIN, itself a dividend worth a look.
        const auto below = static_cast<std::int32_t>(std::int64_t{b} - 1);
        for (const std::int32_t a : {1, 2, 65534, 65535, 65536, 65537, below, b, INT32_MAX})
            ASSERT_EQ(q15_div(a, d), q15_div(a, b)) << a << " / " << b;
        for (int i = 0; i < 20000; ++i) {
            // Random dividends stay within 16 bits here; the larger ones come from the fixed list
            // above.
            const auto a = static_cast<std::int32_t>(rng() % 65536);
            ASSERT_EQ(q15_div(a, d), q15_div(a, b)) << a << " / " << b;
        }
    }
    for (int i = 0; i < 200000; ++i) {
        // Dropping one bit keeps the divisor between 0 and INT32_MAX.
        const auto b = static_cast<std::int32_t>(rng() >> 1);
        const auto a = static_cast<std::int32_t>(rng() % 65536);
        ASSERT_EQ(q15_div(a, q15_divisor(b)), q15_div(a, b)) << a << " / " << b;
    }
}

TEST(KlattFixed, LevelTableAndGain) {
    // The table is in Q14, with 16384 as 1.0, and climbs one octave in 20 steps: entry i is
    // 2^(i/20).
    EXPECT_EQ(kLevelTable[0], 16384);
    EXPECT_EQ(kLevelTable[10], 23170);  // sqrt(2)
    EXPECT_EQ(kLevelTable[19], 31652);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(kLevelTable[i], std::lround(16384 * std::pow(2.0, i / 20.0))) << i;

    EXPECT_EQ(db_to_gain(-3), 0);
    // Level 0 and below mean silence, not the gain of 1 that 10^0 would give.
    EXPECT_EQ(db_to_gain(0), 0);
    EXPECT_EQ(db_to_gain(1), 1);
    EXPECT_EQ(db_to_gain(60), 989);
    // 2 << 19 is 2^20 and entry 18 is 30574, so the product is 2^20 * 30574 / 32768 = 978368, just
    // under the ceiling of 2^20 that holds from 121 on.
    EXPECT_EQ(db_to_gain(120), mul_q15(2 << 19, kLevelTable[18]));
    EXPECT_EQ(db_to_gain(121), 1048576);
    EXPECT_EQ(db_to_gain(30000), 1048576);
    // About 10^(a/20) between the ends.
    for (int a = 20; a <= 110; a += 10)
        EXPECT_NEAR(db_to_gain(a), std::pow(10.0, a / 20.0), 1 + std::pow(10.0, a / 20.0) * 0.06) << a;
}

TEST(KlattFixed, NoiseGenerator) {
    std::int16_t buf[3];
    const std::uint32_t x = lcg_noise(buf, 3, 8);
    // One step from seed 8 gives 8 * 1664525 + 1013904223 = 1027220423, whose low 16 bits are
    // 9159.
    EXPECT_EQ(buf[0], 9159);
    std::uint32_t y = 8;
    for (int i = 0; i < 3; ++i) y = y * 1664525u + 1013904223u;
    // The return value is the state after the last sample, so passing it as the next seed
    // continues the same sequence.
    EXPECT_EQ(x, y);
    EXPECT_EQ(buf[2], static_cast<std::int16_t>(y & 0xFFFF));
    // A negative seed is the same 32-bit state.
    std::int16_t a[1], b[1];
    lcg_noise(a, 1, static_cast<std::uint32_t>(-2));
    lcg_noise(b, 1, 0xFFFFFFFEu);
    EXPECT_EQ(a[0], b[0]);
}

TEST(KlattFixed, SineAndCosine) {
    const SinCos zero = fixed_sincos(0, 100);
    // The angle is a/b of a full turn, and results are Q30, so 1 << 30 is 1.0.
    EXPECT_EQ(zero.cos, 1 << 30);
    EXPECT_EQ(zero.sin, 0);
    // Worked through the octant reduction and the series step by step.
    const struct { std::int64_t a, b; std::int32_t cos, sin; } exact[] = {
        {1, 8, 759250125, 759250125},         // 45 degrees: octant 1 swaps the series
        {-1, 12, 929887696, -536870912},      // -30 degrees: octant 7
        {3, 7, -967407955, 465879118},        // octant 3
        {5512, 22050, 152982, 1073741813},    // the noise low-pass corner at 22050 Hz
    };
    for (const auto& e : exact) {
        const SinCos r = fixed_sincos(e.a, e.b);
        EXPECT_EQ(r.cos, e.cos) << e.a << "/" << e.b;
        EXPECT_EQ(r.sin, e.sin) << e.a << "/" << e.b;
    }
    const SinCos neg = fixed_sincos(-25, 100);  // -90 degrees
    EXPECT_NEAR(neg.cos, 0, 2);
    EXPECT_NEAR(neg.sin, -(1 << 30), 2);
    for (std::int64_t b : {7, 100, 11025, 22050, 44100}) {
        // Covers two full turns, so angles beyond one turn are reduced too. The step is at least 1
        // because 7 / 97 is 0 and the loop would never advance.
        for (std::int64_t a = 0; a < 2 * b; a += std::max<std::int64_t>(1, b / 97)) {
            const SinCos r = fixed_sincos(a, b);
            const double w = 2 * std::numbers::pi * static_cast<double>(a) / static_cast<double>(b);
            EXPECT_NEAR(r.cos, std::cos(w) * (1 << 30), 8) << a << "/" << b;
            EXPECT_NEAR(r.sin, std::sin(w) * (1 << 30), 8) << a << "/" << b;
        }
    }
}

TEST(KlattFixed, IntegerSquareRoot) {
    const std::uint64_t cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10},
                                      {~std::uint64_t{0}, 4294967295u},
                                      {(std::uint64_t{22050} << 32) / 11025, 92681}};
    // The root is rounded down, so 99 gives 9. The last case is 2^33, whose root 92681 is the gain
    // of the noise low-pass at 22050 Hz.
    for (const auto& c : cases) EXPECT_EQ(isqrt64(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace lorvana
