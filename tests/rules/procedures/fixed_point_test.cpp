// The rules' fixed-point arithmetic: the product and quotient to the
// nearest ten-thousandth, halves away from zero, on values times 10000; and
// the conversions to a whole number and to a 16-bit cell.
#include <gtest/gtest.h>

#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"

namespace lorvana::test {
namespace {

using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::fixed_to_int;
using fixed_point::to_short;
using fixed_point::whole_of;

struct Row {
    std::int32_t a;
    std::int32_t b;
    std::int32_t result;
};

TEST(FixedPoint, ProductRoundsToNearestHalvesAwayFromZero) {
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

TEST(FixedPoint, QuotientRoundsToNearestHalvesAwayFromZero) {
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

TEST(FixedPoint, WholeNumbersInAndOut) {
    EXPECT_EQ(fixed_from_int(3), 30000);
    EXPECT_EQ(fixed_from_int(-250), -2500000);
    EXPECT_EQ(fixed_to_int(129999), 12);   // truncated, not rounded
    EXPECT_EQ(fixed_to_int(-129999), -12);  // toward zero
    EXPECT_EQ(fixed_to_int(130000), 13);
}

TEST(FixedPoint, WholeNumberOfTheRulesGrowsTheMagnitudeByOneTenThousandth) {
    const struct {
        std::int64_t fixed;
        std::int32_t whole;
    } rows[] = {
        {29999, 3},    // 2.9999: the ten-thousandth carries it to 3
        {29998, 2},    // 2.9998: not enough
        {-29999, -3},  // the magnitude grows below zero too
        {-1, 0},       // -0.0001
        {30000, 3},
    };
    for (const auto& r : rows) EXPECT_EQ(whole_of(r.fixed), r.whole) << r.fixed;
}

TEST(FixedPoint, ShortKeepsTheLow16Bits) {
    const struct {
        std::int64_t value;
        std::int16_t kept;
    } rows[] = {
        {40000, -25536},
        {-40000, 25536},
        {65536 + 7, 7},
    };
    for (const auto& r : rows) EXPECT_EQ(to_short(r.value), r.kept) << r.value;
}

}  // namespace
}  // namespace lorvana::test
