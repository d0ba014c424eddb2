/*
 * Sums 32-bit products in 64 bits, with a plain, an AVX2 and an AVX-512 implementation of both a
 * straight and a folded form. Calls without a kind go through chosen(), which tests the processor
 * once and keeps a pair of function pointers; calls with a kind look the pair up each time through
 * variants_of. The vector loops take whole blocks with unaligned loads, add their lanes together
 * and leave the remaining elements to a scalar loop, so neither the length nor the address needs
 * to be a multiple of the vector size.
 */
#include "synth/dot_product.h"

#include <immintrin.h>

namespace lorvana {
namespace {

using Dot = std::int64_t (*)(const std::int32_t*, const std::int32_t*, std::int32_t);

std::int64_t plain_dot(const std::int32_t* a, const std::int32_t* b, std::int32_t n) {
    std::int64_t acc = 0;
    // One factor is widened before the multiplication, since the product of two 32-bit values can
    // need 64 bits: 65536 * 65536 is already 2^32.
    for (std::int32_t k = 0; k < n; ++k) acc += std::int64_t{a[k]} * b[k];
    return acc;
}

std::int64_t plain_folded(const std::int32_t* s, const std::int32_t* c, std::int32_t n) {
    std::int64_t acc = 0;
    // The centre sample s[n] takes no part. With n = 2 the sum is (s[0] + s[4]) c[0] + (s[1] +
    // s[3]) c[1], so s must reach index 2n while c has only n entries.
    for (std::int32_t j = 0; j < n; ++j) acc += (std::int64_t{s[j]} + s[2 * n - j]) * c[j];
    return acc;
}

// vpmuldq multiplies the low signed halves of each 64-bit lane: once as
// loaded for the even elements, once shifted down for the odd ones.
__attribute__((target("avx2"))) __m256i avx2_products(__m256i x, __m256i y) {
    const __m256i even = _mm256_mul_epi32(x, y);
    // The shift brings in zeros rather than sign bits, which does no harm: the multiplication
    // reads only the low half of each lane and takes the sign from there.
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(y, 32));
    return _mm256_add_epi64(even, odd);
}

__attribute__((target("avx2"))) std::int64_t avx2_sum(__m256i v) {
    // Folds the upper two lanes onto the lower two, leaving two partial sums for the last
    // addition.
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1);
}

__attribute__((target("avx2"))) std::int64_t avx2_dot(const std::int32_t* a, const std::int32_t* b,
                                                      std::int32_t n) {
    __m256i acc0 = _mm256_setzero_si256();
    __m256i acc1 = _mm256_setzero_si256();
    std::int32_t k = 0;
    // Two accumulators keep the two additions of a pass independent of each other. For n = 29 this
    // loop takes 16 elements, the next one 8 and the scalar loop the last 5.
    for (; k + 16 <= n; k += 16) {
        const auto* pa = reinterpret_cast<const __m256i*>(a + k);
        const auto* pb = reinterpret_cast<const __m256i*>(b + k);
        acc0 = _mm256_add_epi64(acc0, avx2_products(_mm256_loadu_si256(pa), _mm256_loadu_si256(pb)));
        acc1 = _mm256_add_epi64(acc1, avx2_products(_mm256_loadu_si256(pa + 1), _mm256_loadu_si256(pb + 1)));
    }
    for (; k + 8 <= n; k += 8) {
        acc0 = _mm256_add_epi64(acc0, avx2_products(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)),
                                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k))));
    }
    std::int64_t acc = avx2_sum(_mm256_add_epi64(acc0, acc1));
    for (; k < n; ++k) acc += std::int64_t{a[k]} * b[k];
    return acc;
}

__attribute__((target("avx2"))) std::int64_t avx2_folded(const std::int32_t* s, const std::int32_t* c,
                                                         std::int32_t n) {
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    __m256i acc = _mm256_setzero_si256();
    std::int32_t j = 0;
    // With n = 8 and j = 0 the mirrored load starts at s[9] and ends at s[16]; reversed, s[16]
    // meets s[0] and s[9] meets s[7].
    for (; j + 8 <= n; j += 8) {
        // s[2n - j - 7 .. 2n - j], turned round to line up with s[j .. j + 7]
        const __m256i mirrored = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2 * n - j - 7)), reverse);
        // This addition has 32-bit lanes and would wrap on a larger sum, whereas the scalar tail
        // widens first. The variants agree only while every pair fits in 32 bits.
        const __m256i pairs =
            _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j)), mirrored);
        acc = _mm256_add_epi64(acc, avx2_products(pairs, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + j))));
    }
    std::int64_t sum = avx2_sum(acc);
    for (; j < n; ++j) sum += (std::int64_t{s[j]} + s[2 * n - j]) * c[j];
    return sum;
}

// The zero-masked forms of the AVX-512 intrinsics: the unmasked ones pass an
// undefined vector through, which GCC 12 warns about.
constexpr __mmask8 kAllLanes = 0xFF;
// One mask bit per 32-bit lane, sixteen in all; kAllLanes covers the eight 64-bit lanes.
constexpr __mmask16 kAllWords = 0xFFFF;

__attribute__((target("avx512f"))) __m512i avx512_products(__m512i x, __m512i y) {
    const __m512i even = _mm512_maskz_mul_epi32(kAllLanes, x, y);
    const __m512i odd = _mm512_maskz_mul_epi32(kAllLanes, _mm512_maskz_srli_epi64(kAllLanes, x, 32),
                                               _mm512_maskz_srli_epi64(kAllLanes, y, 32));
    return _mm512_add_epi64(even, odd);
}

__attribute__((target("avx512f"))) std::int64_t avx512_sum(__m512i v) {
    // The mask 0x0F keeps all four 64-bit lanes of each half, so nothing is dropped before the
    // AVX2 reduction finishes the sum.
    return avx2_sum(_mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0x0F, v, 0),
                                     _mm512_maskz_extracti64x4_epi64(0x0F, v, 1)));
}

__attribute__((target("avx512f"))) std::int64_t avx512_dot(const std::int32_t* a, const std::int32_t* b,
                                                           std::int32_t n) {
    __m512i acc0 = _mm512_setzero_si512();
    __m512i acc1 = _mm512_setzero_si512();
    std::int32_t k = 0;
    for (; k + 32 <= n; k += 32) {
        acc0 = _mm512_add_epi64(acc0, avx512_products(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k)));
        acc1 = _mm512_add_epi64(acc1,
                                avx512_products(_mm512_loadu_si512(a + k + 16), _mm512_loadu_si512(b + k + 16)));
    }
    // Runs at most once, and up to 15 elements then go to the scalar loop: n = 61 splits into 32,
    // 16 and 13.
    for (; k + 16 <= n; k += 16)
        acc0 = _mm512_add_epi64(acc0, avx512_products(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k)));
    std::int64_t acc = avx512_sum(_mm512_add_epi64(acc0, acc1));
    for (; k < n; ++k) acc += std::int64_t{a[k]} * b[k];
    return acc;
}

__attribute__((target("avx512f"))) std::int64_t avx512_folded(const std::int32_t* s, const std::int32_t* c,
                                                              std::int32_t n) {
    const __m512i reverse = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    __m512i acc = _mm512_setzero_si512();
    std::int32_t j = 0;
    for (; j + 16 <= n; j += 16) {
        // The block ends at s[2n - j], the partner of s[j]. With n = 16 and j = 0 it covers s[17]
        // to s[32].
        const __m512i mirrored = _mm512_maskz_permutexvar_epi32(kAllWords, reverse, _mm512_loadu_si512(s + 2 * n - j - 15));
        const __m512i pairs = _mm512_add_epi32(_mm512_loadu_si512(s + j), mirrored);
        acc = _mm512_add_epi64(acc, avx512_products(pairs, _mm512_loadu_si512(c + j)));
    }
    std::int64_t sum = avx512_sum(acc);
    for (; j < n; ++j) sum += (std::int64_t{s[j]} + s[2 * n - j]) * c[j];
    return sum;
}

struct Variants {
    Dot dot;
    Dot folded;
};

// Does not test the processor: a caller that names a vector kind must have checked it, or the
// first unsupported instruction stops the process.
Variants variants_of(DotProductKind kind) {
    switch (kind) {
    case DotProductKind::avx512: return {avx512_dot, avx512_folded};
    case DotProductKind::avx2: return {avx2_dot, avx2_folded};
    default: return {plain_dot, plain_folded};
    }
}

// The static is initialised once even when several threads arrive together. The widest available
// variant wins.
const Variants& chosen() {
    // Process-wide on purpose: the processor does not change under a process.
    static const Variants best = variants_of(dot_product_available(DotProductKind::avx512) ? DotProductKind::avx512
                                             : dot_product_available(DotProductKind::avx2)  ? DotProductKind::avx2
                                                                                            : DotProductKind::plain);
    return best;
}

}  // namespace

bool dot_product_available(DotProductKind kind) {
    __builtin_cpu_init();  // may be reached from a static initialiser
    switch (kind) {
    // The 512-bit functions use only AVX-512 Foundation instructions beyond AVX2, so this one
    // feature is enough.
    case DotProductKind::avx512: return __builtin_cpu_supports("avx512f");
    case DotProductKind::avx2: return __builtin_cpu_supports("avx2");
    default: return true;
    }
}

std::int64_t dot_product(const std::int32_t* a, const std::int32_t* b, std::int32_t n) {
    return chosen().dot(a, b, n);
}

std::int64_t folded_dot_product(const std::int32_t* s, const std::int32_t* c, std::int32_t n) {
    return chosen().folded(s, c, n);
}

std::int64_t dot_product(DotProductKind kind, const std::int32_t* a, const std::int32_t* b, std::int32_t n) {
    return variants_of(kind).dot(a, b, n);
}

std::int64_t folded_dot_product(DotProductKind kind, const std::int32_t* s, const std::int32_t* c,
                                std::int32_t n) {
    return variants_of(kind).folded(s, c, n);
}

}  // namespace lorvana
