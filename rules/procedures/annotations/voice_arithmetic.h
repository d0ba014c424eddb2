// The rules' fixed-point arithmetic as the voice procedures compute it:
// values times 10000 in 32 bits; a product or quotient of two such values
// is brought to the nearest 0.0001, halves away from zero; a fixed-point
// value becomes a 16-bit integer by truncation after 0.0001 is added to
// its magnitude. Results wrap at 32 bits as the rules' cells do.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::annotations {

inline constexpr std::int64_t kFixedUnit = 10000;  // 1.0

// a / b to the nearest integer, halves away from zero; 0 for b = 0.
constexpr std::int64_t divide_rounded(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return a < 0 ? -((-a + b / 2) / b) : (a + b / 2) / b;
}
static_assert(divide_rounded(5, 2) == 3 && divide_rounded(-5, 2) == -3 && divide_rounded(5, -2) == -3 &&
              divide_rounded(4, 3) == 1);

// What a 32-bit cell keeps of a wider result.
constexpr std::int32_t wrap32(std::int64_t x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(x)); }

// An integer as a fixed-point value.
constexpr std::int64_t fixed_of_int(std::int32_t n) { return std::int64_t{n} * kFixedUnit; }

// The product and the quotient of two fixed-point values (0 for a
// divisor of 0).
constexpr std::int32_t fixed_times(std::int64_t a, std::int64_t b) { return wrap32(divide_rounded(a * b, kFixedUnit)); }
constexpr std::int32_t fixed_over(std::int64_t a, std::int64_t b) { return wrap32(divide_rounded(a * kFixedUnit, b)); }

// A fixed-point value as a 16-bit integer.
constexpr std::int16_t short_of_fixed(std::int32_t f) {
    const std::int64_t magnitude = (f < 0 ? -std::int64_t{f} : std::int64_t{f}) + 1;
    const std::int64_t whole = magnitude / kFixedUnit;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(f < 0 ? -whole : whole));
}
static_assert(short_of_fixed(625000) == 62 && short_of_fixed(72000) == 7 && short_of_fixed(-4999) == 0 &&
              short_of_fixed(499999) == 50 && short_of_fixed(-505000) == -50);

// The value of a fixed-point global, times 10000 (0 for a cell of another
// type). It changes nothing.
inline std::int32_t fixed_global(RuleBody& b, Var v) { return b.read_fixed(v); }

}  // namespace lorvana::annotations
