// The duration rules' fixed-point product and quotient: to the nearest
// ten-thousandth, halves away from zero, on values times 10000.
#include <gtest/gtest.h>

#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"

namespace lorvana::test {
namespace {

using durations::fixed_div;
using durations::fixed_from_int;
using durations::fixed_mul;
using durations::fixed_to_int;

struct Row {
    std::int32_t a;
    std::int32_t b;
    std::int32_t result;
};

TEST(FixedArithmetic, ProductRoundsToNearestHalvesAwayFromZero) {
    const Row rows[] = {
        {500000, 5000, 250000},       // 50.0 * 0.5
        {1000001, 9500, 950001},      // 100.0001 * 0.95: 95.00009500 keeps its last digit
        {-1000001, 9500, -950001},    // the same below zero
        {1000001, -9500, -950001},
        {5, 5000, 3},                 // 0.00025: the half goes up
        {-5, 5000, -3},               // and down below zero
        {4, 5000, 2},                 // 0.0002 exactly
        {3, 3333, 1},                 // 0.00009999 to 0.0001
        {1, 4999, 0},                 // 0.00004999 to 0
        {200000, 120000, 2400000},    // 20.0 * 12.0
        {500000, 1500000, 75000000},  // 50.0 * 150.0, beyond 16 bits
    };
    for (const Row& r : rows) EXPECT_EQ(fixed_mul(r.a, r.b), r.result) << r.a << " * " << r.b;
}

TEST(FixedArithmetic, QuotientRoundsToNearestHalvesAwayFromZero) {
    const Row rows[] = {
        {2400000, 100000, 240000},     // 240.0 / 10.0
        {75000000, 1000000, 750000},   // 7500.0 / 100.0
        {10000, 30000, 3333},          // 1 / 3
        {20000, 30000, 6667},          // 2 / 3
        {-20000, 30000, -6667},
        {20000, -30000, -6667},
        {-20000, -30000, 6667},
        {1, 20000, 1},                 // 0.00005: the half goes up
        {-1, 20000, -1},
        {240000, 0, 0},                // no divisor: 0
    };
    for (const Row& r : rows) EXPECT_EQ(fixed_div(r.a, r.b), r.result) << r.a << " / " << r.b;
}

TEST(FixedArithmetic, WholeNumbersInAndOut) {
    EXPECT_EQ(fixed_from_int(3), 30000);
    EXPECT_EQ(fixed_from_int(-250), -2500000);
    EXPECT_EQ(fixed_to_int(129999), 12);   // truncated, not rounded
    EXPECT_EQ(fixed_to_int(-129999), -12);  // toward zero
    EXPECT_EQ(fixed_to_int(130000), 13);
}

}  // namespace
}  // namespace lorvana::test
