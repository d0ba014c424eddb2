// Fixed-point maths of the rule runtime: exponentials, the logarithm and
// the power that the intonation and duration rules use, the integer
// remainder, and the gain scaling kept beside them.
//
// Rule numbers in fixed point are 32-bit integers holding the value times
// 10000 (10000 is 1.0). The transcendental functions work inside in a
// 64-bit kernel format, the value times 2^30, with integer arithmetic only
// and no tables, so every engine gives bit-identical results:
//   ln x  = c ln 2 + 2 artanh ((d - 1) / (d + 1)),  x = d 2^c, 1 <= d < 2
//   e^x   = 2^k e^r,  k = round (x / ln 2),  |r| <= ln 2 / 2
// with a series of at most 20 artanh terms and 15 Taylor terms, each
// stopping early at a zero term.
//
// Out-of-range answers: an exponential that overflows answers 2147483647,
// one that underflows 0; the logarithm of 0 or less answers -2147483648.
//
// Pure functions of their arguments: any thread, no lock. The runtime
// symbols that the rules call reach them through their adapters.
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr std::int32_t kFixedOne = 10000;                 // 1.0 in fixed point
inline constexpr std::int32_t kFixedLargest = 2147483647;        // an overflowing exponential
inline constexpr std::int32_t kFixedNoLogarithm = -2147483647 - 1;  // ln of 0 or less
inline constexpr std::int64_t kKernelOne = std::int64_t{1} << 30;  // 1.0 in kernel format
inline constexpr std::int64_t kKernelLn2 = 744261118;            // ln 2 x 2^30
inline constexpr std::int64_t kKernelHalfLn2 = 372130559;        // rounds x / ln 2

// ln a in kernel format for a fixed-point a > 0; a <= 0 has no logarithm
// and answers the most negative 64-bit value.
std::int64_t fx_log_kernel(std::int32_t a);
// e^x in fixed point for x in kernel format.
std::int32_t fx_exp_kernel(std::int64_t x);

// e^x, 2^x, ln x and x^y, arguments and answers in fixed point.
std::int32_t fixed_exp(std::int32_t x);
std::int32_t fixed_exp2(std::int32_t x);
std::int32_t fixed_log(std::int32_t x);  // kFixedNoLogarithm for x <= 0
// A base of 0 answers 0 for y > 0 and kFixedLargest for y <= 0; a negative
// base answers 0.
std::int32_t fixed_pow(std::int32_t x, std::int32_t y);

// a rem b with truncating division: the remainder takes the sign of a
// (-7 rem 3 = -1, 7 rem -3 = 1). A divisor of 0 answers 0, and so does the
// most negative value by -1 (whose quotient does not fit).
std::int32_t modulo(std::int32_t a, std::int32_t b);

// a when b is 0; otherwise a x g[i] / 16384 with i = b x c clamped to
// 0..127 and g[i] = round (16384 e^(-i/2048)), answering 32767 once
// a x g[i] reaches 2^29.
std::int32_t gain_scale(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace lorvana
