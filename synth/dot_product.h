// Exact 64-bit dot products of 32-bit samples and coefficients: the inner
// loops of the sinc resampler and of the wide band's high-pass split.
//
//   dot_product(a, b, n)        = sum_{k<n} a[k] b[k]
//   folded_dot_product(s, c, n) = sum_{j<n} (s[j] + s[2n - j]) c[j]
//
// Integer sums do not depend on their order, so every variant gives the
// same answer bit for bit, provided no partial sum leaves the 64-bit range
// (the callers' bounds see to that: the sum of |terms| stays below 2^63)
// and, for the folded form, every s[j] + s[2n - j] fits in 32 bits.
//
// The variant is chosen once per process from the processor's features:
// AVX-512, AVX2 or plain C++. Pure functions: any thread.
#pragma once

#include <cstdint>

namespace lorvana {

std::int64_t dot_product(const std::int32_t* a, const std::int32_t* b, std::int32_t n);
std::int64_t folded_dot_product(const std::int32_t* s, const std::int32_t* c, std::int32_t n);

// The variants one by one, so that tests can hold each to the plain one.
enum class DotProductKind { plain, avx2, avx512 };
inline constexpr DotProductKind kDotProductKinds[] = {DotProductKind::plain, DotProductKind::avx2,
                                                      DotProductKind::avx512};
bool dot_product_available(DotProductKind kind);
// Precondition: dot_product_available(kind).
std::int64_t dot_product(DotProductKind kind, const std::int32_t* a, const std::int32_t* b, std::int32_t n);
std::int64_t folded_dot_product(DotProductKind kind, const std::int32_t* s, const std::int32_t* c,
                                std::int32_t n);

}  // namespace lorvana
