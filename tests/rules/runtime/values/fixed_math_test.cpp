// Fixed-point maths: the reference values the rules rely on, saturation at
// both ends, agreement with the C library over sweeps, the remainder and
// the gain scaling.
#include "rules/runtime/values/fixed_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lorvana {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

enum class Fn { Exp, Exp2, Log, Pow };

// x, y and expected are fixed-point numbers, so 5000 stands for 0.5; fixed_exp, fixed_exp2 and
// fixed_log ignore y.
struct Reference {
    const char* what;
    Fn fn;
    std::int32_t x;
    std::int32_t y;  // fixed_pow only
    std::int32_t expected;
};

// The four enumerators return inside the switch; the last return only gives the function a value
// for an fn outside them.
std::int32_t evaluate(const Reference& r) {
    switch (r.fn) {
        case Fn::Exp: return fixed_exp(r.x);
        case Fn::Exp2: return fixed_exp2(r.x);
        case Fn::Log: return fixed_log(r.x);
        case Fn::Pow: return fixed_pow(r.x, r.y);
    }
    return 0;
}

// Each the true value rounded to the nearest 0.0001, stored x 10000.
const Reference kReferences[] = {
    {"e^1 = e", Fn::Exp, 10000, 0, 27183},
    {"e^-1 = 1/e", Fn::Exp, -10000, 0, 3679},
    {"2^0.5 = sqrt 2", Fn::Exp2, 5000, 0, 14142},
    {"2.0^0.5 = sqrt 2", Fn::Pow, 20000, 5000, 14142},
    {"2^-1 = 0.5", Fn::Exp2, -10000, 0, 5000},
    {"ln 0.5 = -ln 2", Fn::Log, 5000, 0, -6931},
    {"ln e = 1", Fn::Log, 27183, 0, 10000},
    {"ln 0.9999", Fn::Log, 9999, 0, -1},
    {"0.86^0.86", Fn::Pow, 8600, 8600, 8784},
    {"e^21.5 saturates", Fn::Exp, 215000, 0, kMax32},
    {"e^0 = 1", Fn::Exp, 0, 0, 10000},
    {"e^0.0001", Fn::Exp, 1, 0, 10001},
    {"ln 1 = 0", Fn::Log, 10000, 0, 0},
    {"ln 0.0001", Fn::Log, 1, 0, -92103},
    {"ln of the largest argument", Fn::Log, kMax32, 0, 122772},
    {"2^18 saturates", Fn::Exp2, 180000, 0, kMax32},
    {"e^-20 vanishes", Fn::Exp, -200000, 0, 0},
    {"0^0", Fn::Pow, 0, 0, kMax32},
    {"1^y = 1", Fn::Pow, 10000, 12345, 10000},
    {"1^-y = 1", Fn::Pow, 10000, -98765, 10000},
    {"0.5^-1 = 2", Fn::Pow, 5000, -10000, 20000},
};

TEST(FixedMath, ReferenceValues) {
    for (const Reference& r : kReferences) EXPECT_EQ(evaluate(r), r.expected) << r.what;
}

// With base 0 the sign of the exponent decides: 0 above zero, the largest value below. A negative
// base gives 0 even for a whole exponent, so (-2.0)^2.0 is 0 here and not 4.
TEST(FixedMath, OutOfRangeArgumentsSaturate) {
    const Reference cases[] = {
        {"ln 0", Fn::Log, 0, 0, kFixedNoLogarithm},
        {"ln of a negative", Fn::Log, -10000, 0, kFixedNoLogarithm},
        {"ln of the most negative", Fn::Log, kMin32, 0, kFixedNoLogarithm},
        {"0^y for y > 0", Fn::Pow, 0, 1, 0},
        {"0^y for y < 0", Fn::Pow, 0, -1, kMax32},
        {"a negative base", Fn::Pow, -20000, 20000, 0},
        {"e^largest", Fn::Exp, kMax32, 0, kMax32},
        {"e^most negative", Fn::Exp, kMin32, 0, 0},
        {"2^largest", Fn::Exp2, kMax32, 0, kMax32},
        {"2^most negative", Fn::Exp2, kMin32, 0, 0},
        // These products of logarithm and exponent pass 2^63 in the kernel.
        {"largest^largest", Fn::Pow, kMax32, kMax32, kMax32},
        {"largest^most negative", Fn::Pow, kMax32, kMin32, 0},
        {"0.0001^largest", Fn::Pow, 1, kMax32, 0},
        {"0.0001^most negative", Fn::Pow, 1, kMin32, kMax32},
    };
    for (const Reference& r : cases) EXPECT_EQ(evaluate(r), r.expected) << r.what;
}

// fx_log_kernel takes a number x 10000 and answers its logarithm in the kernel's own scale, where
// ln 2 is kKernelLn2; fx_exp_kernel goes the other way. Powers of two must come out without any
// rounding: 80000 is 8.0 = 2^3 and gives three times kKernelLn2. The lowest 64-bit value stands
// for the logarithm of 0, and the exponential turns it back into 0.
TEST(FixedMath, KernelsAtTheirExactPoints) {
    EXPECT_EQ(fx_log_kernel(10000), 0);
    EXPECT_EQ(fx_log_kernel(20000), kKernelLn2);       // d = 1, c = 1
    EXPECT_EQ(fx_log_kernel(5000), -kKernelLn2);       // d = 1, c = -1
    EXPECT_EQ(fx_log_kernel(80000), 3 * kKernelLn2);
    EXPECT_EQ(fx_log_kernel(0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(fx_exp_kernel(0), 10000);
    EXPECT_EQ(fx_exp_kernel(kKernelLn2), 20000);
    EXPECT_EQ(fx_exp_kernel(-kKernelLn2), 5000);
    EXPECT_EQ(fx_exp_kernel(std::numeric_limits<std::int64_t>::max()), kMax32);
    EXPECT_EQ(fx_exp_kernel(std::numeric_limits<std::int64_t>::min()), 0);
}

// Away from the saturation points the kernels agree with the C library to
// the last fixed-point unit (logarithm) or to a few parts in 10^7.
TEST(FixedMath, AgreesWithTheLibraryOverSweeps) {
    // The counter has 64 bits because the last step goes past kMax32, which would overflow a
    // 32-bit counter before the loop could end. The stride gives about 215,000 arguments.
    for (std::int64_t x = 1; x <= kMax32; x += 9973) {
        const double expected = std::round(std::log(static_cast<double>(x) / 1e4) * 1e4);
        ASSERT_LE(std::fabs(fixed_log(static_cast<std::int32_t>(x)) - expected), 1) << "ln of " << x;
    }
    // The exact value is cut off at kMax32, so a saturated answer counts as right. The one-unit
    // bound governs up to about 3.3 million; above that the relative bound is wider, about 644
    // units at kMax32.
    const auto near = [](std::int32_t got, double exact) {
        const double expected = std::min(std::round(exact * 1e4), double{kMax32});
        const double error = std::fabs(got - expected);
        return error <= 1 || error <= expected * 3e-7;
    };
    // Exponents from -70 to 22 cross both ends: results round to 0 below about -9.9 and saturate
    // above about 12.277.
    for (std::int32_t x = -700000; x <= 220000; x += 7) {
        ASSERT_TRUE(near(fixed_exp(x), std::exp(x / 1e4))) << "e^" << x << " gave " << fixed_exp(x);
    }
    for (std::int32_t x = -400000; x <= 320000; x += 7) {
        ASSERT_TRUE(near(fixed_exp2(x), std::exp2(x / 1e4))) << "2^" << x << " gave " << fixed_exp2(x);
    }
    // Bases from 0.1 to 40 and exponents from -3 to 3 stay below saturation: 40^3 is 64000, while
    // the largest fixed-point value is about 214748.
    for (std::int32_t x = 1000; x <= 400000; x += 997) {
        for (std::int32_t y = -30000; y <= 30000; y += 1499) {
            const double exact = std::pow(x / 1e4, y / 1e4);
            ASSERT_TRUE(near(fixed_pow(x, y), exact)) << x << "^" << y << " gave " << fixed_pow(x, y);
        }
    }
}

// The sign of the divisor has no effect: 7 rem -3 is 1 and -7 rem 3 is -1. kMin32 with divisor -1
// needs a case of its own, because the quotient 2^31 does not fit in 32 bits and the plain
// operator has no defined result.
TEST(FixedMath, ModuloTakesTheSignOfTheDividend) {
    struct Case {
        std::int32_t a, b, expected;
    };
    const Case cases[] = {
        {-7, 3, -1}, {7, -3, 1}, {7, 3, 1}, {-7, -3, -1}, {-7, 10, -7}, {0, 5, 0},
        {kMin32, 3, -2}, {kMax32, kMin32, kMax32}, {kMin32, kMin32, 0},
        // No quotient to take: answered 0 instead of trapping.
        {7, 0, 0}, {kMin32, 0, 0}, {kMin32, -1, 0}, {5, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(modulo(c.a, c.b), c.expected) << c.a << " rem " << c.b;
}

// The index into the table is b x c, clamped to 0..127, and the answer is a x g[index] / 16384.
// Entry i is 16384 x e^(-i/2048), rounded: g[1] = 16376 and g[127] = 15399.
TEST(FixedMath, GainScaleFollowsItsDecayTable) {
    // With a = 16384 the answer is the table entry itself.
    for (std::int32_t i = 0; i < 128; ++i) {
        const auto expected = static_cast<std::int32_t>(std::lround(16384 * std::exp(-i / 2048.0)));
        EXPECT_EQ(gain_scale(16384, 1, i), expected) << "g[" << i << "]";
    }
    struct Case {
        std::int32_t a, b, c, expected;
    };
    // The upper bound is decided on the product, not on the quotient. 40000 x 15399 is
    // 615,960,000, above 2^29, so the answer is 32767 and not 37595; 32769 x 15399 is 504,609,831,
    // below 2^29, and is divided as usual to 30798. Negative products have no such bound, as
    // -100000 shows.
    const Case cases[] = {
        {123456, 0, 99, 123456},           // b = 0 leaves a alone, unbounded
        {-5, 0, 1, -5},
        {1000, -1, 5, 1000},               // i clamped to 0: g = 16384
        {32769, 200, 200, 32769 * 15399 / 16384},  // i clamped to 127
        {32769, kMax32, kMax32, 32769 * 15399 / 16384},
        {32767, 1, 0, 32767},
        {32768, 1, 0, 32767},              // a x g reaches 2^29
        {40000, 1, 127, 32767},
        {-3, 1, 1, -2},                    // -49128 / 16384, truncated
        {-100000, 1, 0, -100000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gain_scale(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
    }
}

}  // namespace
}  // namespace lorvana
