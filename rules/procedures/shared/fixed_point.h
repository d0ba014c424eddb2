// The rules' fixed-point arithmetic, shared by every body that computes
// with fixed-point cells (durations, targets, amplitudes, F0, voices).
//
// A fixed-point value is held times 10000 (200000 is 20.0 ms, 8500 a factor
// of 0.85) and computed in 64 bits. A product or quotient is brought to the
// nearest ten-thousandth with halves rounded away from zero, so a product
// such as 100.0001 * 0.95 keeps its last digit (95.0001) instead of losing
// it to truncation; the result is then kept to 32 bits, as a fixed-point
// cell holds it.
//
// Two ways lead from a fixed-point value to a whole number, and they are
// not the same: `whole_of` is the rule language's own conversion (the
// magnitude grows by one ten-thousandth, then is cut toward zero, so 2.9999
// gives 3); `fixed_to_int` only cuts toward zero (2.9999 gives 2), as a
// runtime primitive stores a fixed-point value into an integer cell.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

namespace lorvana::fixed_point {

inline constexpr std::int64_t kFixedOne = 10000;  // 1.0

// a / b to the nearest integer, halves away from zero; 0 for b = 0 (a rule
// never divides by zero on purpose, and a cell cannot hold a trap).
constexpr std::int64_t div_nearest(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    const bool negative = (a < 0) != (b < 0);
    const std::int64_t ua = a < 0 ? -a : a;
    const std::int64_t ub = b < 0 ? -b : b;
    const std::int64_t q = (ua + ub / 2) / ub;
    return negative ? -q : q;
}

// What a 32-bit cell keeps of a wider value.
constexpr std::int32_t to_cell(std::int64_t x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(x)); }

// What a 16-bit cell keeps of a wider value.
constexpr std::int16_t to_short(std::int64_t x) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(x)); }

// Product a * b of two fixed-point values: (|a*b| + 5000) / 10000 with the
// sign of a*b.
constexpr std::int32_t fixed_mul(std::int64_t a, std::int64_t b) { return to_cell(div_nearest(a * b, kFixedOne)); }

// Quotient a / b of two fixed-point values: (|a*10000| + |b|/2) / |b| with
// the sign of the quotient; 0 when b is 0.
constexpr std::int32_t fixed_div(std::int64_t a, std::int64_t b) { return to_cell(div_nearest(a * kFixedOne, b)); }

// A whole number as a fixed-point value, as a 32-bit cell keeps it.
constexpr std::int32_t fixed_from_int(std::int32_t n) { return to_cell(std::int64_t{n} * kFixedOne); }

// A fixed-point value stored into an integer by a primitive: divided by
// 10000, cut toward zero.
constexpr std::int32_t fixed_to_int(std::int64_t f) { return to_cell(f / kFixedOne); }

// The rule language's whole number of a fixed-point value: its magnitude
// plus one ten-thousandth, cut toward zero, with the value's sign; kept to
// 32 bits.
constexpr std::int32_t whole_of(std::int64_t f) {
    const std::int64_t magnitude = (f < 0 ? -f : f) + 1;
    const std::int64_t cut = magnitude / kFixedOne;
    return to_cell(f < 0 ? -cut : cut);
}

static_assert(fixed_mul(500000, 5000) == 250000);     // 50.0 * 0.5
static_assert(fixed_mul(1000001, 9500) == 950001);    // 100.0001 * 0.95
static_assert(fixed_mul(-1000001, 9500) == -950001);  // halves away from zero
static_assert(fixed_mul(5, 5000) == 3 && fixed_mul(-5, 5000) == -3);
static_assert(fixed_div(1000000, 100000) == 100000);  // 100.0 / 10.0
static_assert(fixed_div(1, 20000) == 1 && fixed_div(-1, 20000) == -1);  // 0.00005 -> 0.0001
static_assert(fixed_div(10000, 30000) == 3333 && fixed_div(20000, 30000) == 6667);
static_assert(fixed_to_int(129999) == 12 && fixed_to_int(-129999) == -12);
static_assert(whole_of(29999) == 3 && whole_of(29998) == 2 && whole_of(-29999) == -3);
static_assert(whole_of(8680795) == 868 && whole_of(0) == 0 && whole_of(-1) == 0);
static_assert(to_short(whole_of(625000)) == 62 && to_short(whole_of(-505000)) == -50 && to_short(40000) == -25536);

}  // namespace lorvana::fixed_point
