#include "synth/klatt_resonator_lanes.h"

#include <immintrin.h>

#include <algorithm>

#include "synth/klatt_fixed.h"

namespace lorvana {
namespace {

constexpr int kLanes = 8;
static_assert(kResonatorChainMax <= kLanes);
// Samples whose kept inputs the cascade's wavefront holds at once: a block.
constexpr int kKeptInputMax = 200;
static_assert(kKeptInputMax % kLanes == 0);

// The resonators of a chain that take part, with copies of their outputs.
struct Live {
    KlattResonator* res[kLanes];
    std::int32_t y1[kLanes];
    std::int32_t y2[kLanes];
    int m = 0;
};

Live live_of(KlattResonator* const* chain, int count) {
    Live l;
    for (int j = 0; j < count && j < kResonatorChainMax; ++j)
        if (chain[j]->hold != 0) {
            l.res[l.m] = chain[j];
            l.y1[l.m] = chain[j]->y1;
            l.y2[l.m] = chain[j]->y2;
            ++l.m;
        }
    return l;
}

void store_back(const Live& l) {
    for (int j = 0; j < l.m; ++j) {
        l.res[j]->y1 = l.y1[j];
        l.res[j]->y2 = l.y2[j];
    }
}

void plain_chain(Live& l, std::int32_t* buffer, int n) {
    for (int i = 0; i < n; ++i) {
        std::int32_t x = buffer[i];
        for (int j = 0; j < l.m; ++j) x = resonator_step(*l.res[j], l.y1[j], l.y2[j], x);
        buffer[i] = x;
    }
}

void plain_parallel(KlattResonator* const* set, const bool* ringing, int count,
                    const std::int32_t* input, std::int32_t* v, std::int32_t* scratch, int n) {
    for (int k = 0; k < count; ++k) {
        if (ringing[k]) {
            resonator_ring(*set[k], scratch, n);
        } else {
            std::copy(input, input + n, scratch);
            resonator_run(*set[k], scratch, n);
        }
        for (int i = 0; i < n; ++i) v[i] = clamp32(std::int64_t{v[i]} + scratch[i]);
    }
}

// ---- AVX-512: eight resonators in the 64-bit lanes of a register ----------
// A lane holds a 32-bit sample sign-extended, or a 16-bit coefficient.

#define LORVANA_AVX512 __attribute__((target("avx512f,avx512cd")))

// The zero-masked forms of the intrinsics: the unmasked ones pass an
// undefined vector through, which GCC 12 warns about.
constexpr __mmask8 kAllLanes = 0xFF;

// mul_q15 lane by lane, for coefficients of 16 bits. (x >> s) * c >> (15 - s)
// is (x with its s low bits cleared) * c >> 15: one constant shift, and the
// class of |x| only picks the bits to keep (lanes_kept). The product fits in
// 47 bits, and its only result beyond 32 bits is +2^31 (x >> s = -65536,
// c = -32768), so the limit is only needed at the top, and only where a
// coefficient is -32768 (kLimit).
template <bool kLimit>
LORVANA_AVX512 inline __m512i lanes_mul_kept(__m512i kept, __m512i c) {
    const __m512i q = _mm512_maskz_srai_epi64(kAllLanes, _mm512_maskz_mul_epi32(kAllLanes, kept, c), 15);
    return kLimit ? _mm512_maskz_min_epi64(kAllLanes, q, _mm512_set1_epi64(INT32_MAX)) : q;
}

// x with the low bits cleared that mul_q15 drops for its magnitude class:
// none below 2^16, then 4, 8, 12 and from 2^28 on 15.
LORVANA_AVX512 inline __m512i lanes_kept(__m512i x) {
    // Indexed by the leading zeros of |x| / 4 in 32 bits; the 64-bit count
    // is 32 more, which the index's three bits drop. x = 0 reads class 0,
    // and any mask gives 0.
    const __m512i keep = _mm512_setr_epi64(~0x7FFF, ~0xFFF, ~0xFF, ~0xF, ~0, ~0, ~0, ~0);
    const __m512i cls = _mm512_maskz_srli_epi64(
        kAllLanes, _mm512_maskz_lzcnt_epi64(kAllLanes, _mm512_maskz_abs_epi64(kAllLanes, x)), 2);
    return _mm512_and_si512(x, _mm512_maskz_permutexvar_epi64(kAllLanes, cls, keep));
}

LORVANA_AVX512 inline __m512i lanes_clamp32(__m512i v) {
    return _mm512_maskz_max_epi64(
        kAllLanes, _mm512_maskz_min_epi64(kAllLanes, v, _mm512_set1_epi64(INT32_MAX)),
        _mm512_set1_epi64(INT32_MIN));
}

// resonator_step in every lane on kept values (lanes_kept): C y2 + 2 B y1 +
// 4 A x, limited to 32 bits. x, the latest to come, is added last (the sum
// is exact in 64 bits, so its order changes nothing).
template <bool kLimit>
LORVANA_AVX512 inline __m512i lanes_step_kept(__m512i x, __m512i y1, __m512i y2, __m512i a,
                                              __m512i b, __m512i c) {
    const __m512i older =
        _mm512_add_epi64(lanes_mul_kept<kLimit>(y2, c),
                         _mm512_maskz_slli_epi64(kAllLanes, lanes_mul_kept<kLimit>(y1, b), 1));
    return lanes_clamp32(
        _mm512_add_epi64(older, _mm512_maskz_slli_epi64(kAllLanes, lanes_mul_kept<kLimit>(x, a), 2)));
}

// Whether a lane of any of the count vectors holds -32768.
LORVANA_AVX512 inline bool lanes_any_most_negative(const __m512i* v, int count) {
    __mmask8 any = 0;
    for (int i = 0; i < count; ++i) any |= _mm512_cmpeq_epi64_mask(v[i], _mm512_set1_epi64(-32768));
    return any != 0;
}

LORVANA_AVX512 inline __m512i lanes_load(const std::int64_t* v) { return _mm512_loadu_si512(v); }

LORVANA_AVX512 inline void lanes_store(std::int64_t* v, __m512i x) { _mm512_storeu_si512(v, x); }

// x moved up one lane, with first in lane 0.
LORVANA_AVX512 inline __m512i lanes_shift_in(__m512i x, std::int64_t first) {
    return _mm512_maskz_alignr_epi64(kAllLanes, x, _mm512_set1_epi64(first), kLanes - 1);
}

// The 32-bit value in a lane.
LORVANA_AVX512 inline std::int32_t lanes_at(__m512i x, int lane) {
    return _mm512_cvtsi512_si32(_mm512_maskz_permutexvar_epi64(kAllLanes, _mm512_set1_epi64(lane), x));
}

// The lanes on a sample of 0 .. n-1 at wavefront step t: lane k is on
// sample t - k, started when k <= t and done when t - k >= n.
inline unsigned lanes_on_sample(int t, int n) {
    const unsigned started = t >= kLanes - 1 ? 0xFFu : (2u << t) - 1;
    const unsigned done = t < n ? 0u : (t - n >= kLanes - 1 ? 0xFFu : (2u << (t - n)) - 1);
    return started & ~done;
}

// The cascade's coefficients and state in lanes, for the wavefront below.
struct ChainLanes {
    __m512i a, b, c;                     // steady coefficients
    __m512i ramp_a[3], ramp_b[3], ramp_c[3];  // sample k of the block on a ramp
    unsigned ramping[3];                 // lanes whose sample k is on a ramp
    int ramp_end;                        // the step from which no lane is on a ramp
    __m512i y1, y2;                      // outputs
    __m512i kept_y1, kept_y2;            // and their kept forms (lanes_kept)
};

// The wavefront's steps over n samples (see avx512_chain) on the kept inputs
// of lane 0; m lanes take part.
template <bool kLimit>
LORVANA_AVX512 void chain_steps(ChainLanes& s, const std::int64_t* kept_in, std::int32_t* buffer,
                                int n, int m) {
    const int last = m - 1;
    const unsigned used = (1u << m) - 1;
    const __m512i out_lane = _mm512_set1_epi64(last);
    __m512i kx = lanes_shift_in(_mm512_setzero_si512(), kept_in[0]);
    for (int t = 0; t < n + last; ++t) {
        const auto active = static_cast<__mmask8>(lanes_on_sample(t, n) & used);
        __m512i ka = s.a, kb = s.b, kc = s.c;
        if (t < s.ramp_end)
            for (int k = 0; k < 3 && k <= t; ++k) {
                // Lane t - k is on its sample k.
                const auto lane = static_cast<__mmask8>(t - k < kLanes ? s.ramping[k] & (1u << (t - k)) : 0u);
                ka = _mm512_mask_mov_epi64(ka, lane, s.ramp_a[k]);
                kb = _mm512_mask_mov_epi64(kb, lane, s.ramp_b[k]);
                kc = _mm512_mask_mov_epi64(kc, lane, s.ramp_c[k]);
            }
        const __m512i y = lanes_step_kept<kLimit>(kx, s.kept_y1, s.kept_y2, ka, kb, kc);
        const __m512i ky = lanes_kept(y);
        s.y2 = _mm512_mask_mov_epi64(s.y2, active, s.y1);
        s.kept_y2 = _mm512_mask_mov_epi64(s.kept_y2, active, s.kept_y1);
        s.y1 = _mm512_mask_mov_epi64(s.y1, active, y);
        s.kept_y1 = _mm512_mask_mov_epi64(s.kept_y1, active, ky);
        if (t >= last)
            buffer[t - last] = _mm512_cvtsi512_si32(_mm512_maskz_permutexvar_epi64(kAllLanes, out_lane, y));
        kx = lanes_shift_in(ky, t + 1 < n ? kept_in[t + 1] : 0);
    }
}

// The chain as a wavefront: at step t lane j runs resonator j on sample
// t - j, taking as input what lane j - 1 gave one step before (lane 0 reads
// the buffer); lanes outside 0 .. n-1 keep their state. A lane on one of the
// first ramp_count samples of its block uses that ramp entry.
//
// Every value enters the step only through its kept form (lanes_kept), so
// the loop carries the kept outputs as well: each output is classed once,
// as it is made, for its three uses (the next lane's input, y1, then y2).
// At most kKeptInputMax samples.
LORVANA_AVX512 void avx512_chain(Live& l, std::int32_t* buffer, int n) {
    const int m = l.m;
    if (m == 0 || n <= 0) return;
    ChainLanes s;
    alignas(64) std::int64_t a[kLanes] = {}, b[kLanes] = {}, c[kLanes] = {};
    alignas(64) std::int64_t y1[kLanes] = {}, y2[kLanes] = {};
    s.ramping[0] = s.ramping[1] = s.ramping[2] = 0;
    s.ramp_end = 0;
    for (int j = 0; j < m; ++j) {
        const KlattResonator& r = *l.res[j];
        a[j] = r.a;
        b[j] = r.b;
        c[j] = r.c;
        for (int k = 0; k < r.ramp_count && k < 3; ++k) s.ramping[k] |= 1u << j;
        if (r.ramp_count > 0) s.ramp_end = std::max(s.ramp_end, j + r.ramp_count);
        y1[j] = l.y1[j];
        y2[j] = l.y2[j];
    }
    s.a = lanes_load(a);
    s.b = lanes_load(b);
    s.c = lanes_load(c);
    // Sample k of the block: ramp entry 3 - ramp_count + k while k < ramp_count.
    alignas(64) std::int64_t ra[3][kLanes] = {}, rb[3][kLanes] = {}, rc[3][kLanes] = {};
    if (s.ramp_end > 0)
        for (int j = 0; j < m; ++j) {
            const KlattResonator& r = *l.res[j];
            for (int k = 0; k < r.ramp_count && k < 3; ++k) {
                ra[k][j] = r.a_ramp[3 - r.ramp_count + k];
                rb[k][j] = r.b_ramp[3 - r.ramp_count + k];
                rc[k][j] = r.c_ramp[3 - r.ramp_count + k];
            }
        }
    for (int k = 0; k < 3; ++k) {
        s.ramp_a[k] = lanes_load(ra[k]);
        s.ramp_b[k] = lanes_load(rb[k]);
        s.ramp_c[k] = lanes_load(rc[k]);
    }
    // The kept inputs of lane 0.
    alignas(64) std::int64_t kept_in[kKeptInputMax];
    for (int i = 0; i < n; i += kLanes) {
        const auto part = static_cast<__mmask16>(n - i >= kLanes ? 0xFFu : (1u << (n - i)) - 1);
        const __m512i x = _mm512_maskz_cvtepi32_epi64(
            kAllLanes, _mm512_maskz_extracti64x4_epi64(kAllLanes, _mm512_maskz_loadu_epi32(part, buffer + i), 0));
        lanes_store(kept_in + i, lanes_kept(x));
    }
    s.y1 = lanes_load(y1);
    s.y2 = lanes_load(y2);
    s.kept_y1 = lanes_kept(s.y1);
    s.kept_y2 = lanes_kept(s.y2);
    const __m512i coefficients[] = {s.a,         s.b,         s.c,         s.ramp_a[0], s.ramp_a[1], s.ramp_a[2],
                                    s.ramp_b[0], s.ramp_b[1], s.ramp_b[2], s.ramp_c[0], s.ramp_c[1], s.ramp_c[2]};
    if (lanes_any_most_negative(coefficients, s.ramp_end > 0 ? 12 : 3))
        chain_steps<true>(s, kept_in, buffer, n, m);
    else
        chain_steps<false>(s, kept_in, buffer, n, m);
    lanes_store(y1, s.y1);
    lanes_store(y2, s.y2);
    for (int j = 0; j < m; ++j) {
        l.y1[j] = static_cast<std::int32_t>(y1[j]);
        l.y2[j] = static_cast<std::int32_t>(y2[j]);
        l.res[j]->ramp_count = std::max(0, l.res[j]->ramp_count - n);
    }
}

// The parallel branch's steps (see avx512_parallel) over n samples; the
// state in y1, y2 and their kept forms.
template <bool kLimit>
LORVANA_AVX512 void parallel_steps(__m512i va, __m512i vb, __m512i vc, __m512i& vy1, __m512i& vy2,
                                   int count, const std::int32_t* input, std::int32_t* v, int n) {
    __m512i ky1 = lanes_kept(vy1), ky2 = lanes_kept(vy2);
    __m512i vin = _mm512_setzero_si512(), vsum = _mm512_setzero_si512();
    const int last = count - 1;
    const __mmask8 used = static_cast<__mmask8>((1u << count) - 1);
    for (int t = 0; t < n + last; ++t) {
        const auto active = static_cast<__mmask8>(lanes_on_sample(t, n) & used);
        vin = lanes_shift_in(vin, t < n ? input[t] : 0);
        vsum = lanes_shift_in(vsum, t < n ? v[t] : 0);
        const __m512i y = lanes_step_kept<kLimit>(lanes_kept(vin), ky1, ky2, va, vb, vc);
        vy2 = _mm512_mask_mov_epi64(vy2, active, vy1);
        ky2 = _mm512_mask_mov_epi64(ky2, active, ky1);
        vy1 = _mm512_mask_mov_epi64(vy1, active, y);
        ky1 = _mm512_mask_mov_epi64(ky1, active, lanes_kept(y));
        vsum = lanes_clamp32(_mm512_add_epi64(vsum, y));
        if (t >= last) v[t - last] = lanes_at(vsum, last);
    }
}

// The parallel branch as a wavefront: lane k runs resonator k on sample
// t - k and adds its output to the running sum of that sample, which lane
// k - 1 formed one step before; lanes outside 0 .. n-1 keep their state.
// Ringing lanes have A = 0: 4 A x adds nothing, as in resonator_ring. As in
// the cascade, each output is classed once.
LORVANA_AVX512 void avx512_parallel(KlattResonator* const* set, const bool* ringing, int count,
                                    const std::int32_t* input, std::int32_t* v, int n) {
    alignas(64) std::int64_t a[kLanes] = {}, b[kLanes] = {}, c[kLanes] = {};
    alignas(64) std::int64_t y1[kLanes] = {}, y2[kLanes] = {};
    for (int k = 0; k < count; ++k) {
        a[k] = ringing[k] ? 0 : set[k]->a;
        b[k] = set[k]->b;
        c[k] = set[k]->c;
        y1[k] = set[k]->y1;
        y2[k] = set[k]->y2;
    }
    const __m512i va = lanes_load(a), vb = lanes_load(b), vc = lanes_load(c);
    __m512i vy1 = lanes_load(y1), vy2 = lanes_load(y2);
    const __m512i coefficients[] = {va, vb, vc};
    if (lanes_any_most_negative(coefficients, 3))
        parallel_steps<true>(va, vb, vc, vy1, vy2, count, input, v, n);
    else
        parallel_steps<false>(va, vb, vc, vy1, vy2, count, input, v, n);
    lanes_store(y1, vy1);
    lanes_store(y2, vy2);
    for (int k = 0; k < count; ++k) {
        set[k]->y1 = static_cast<std::int32_t>(y1[k]);
        set[k]->y2 = static_cast<std::int32_t>(y2[k]);
    }
}

bool avx512_available() {
    __builtin_cpu_init();  // may be reached from a static initialiser
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd");
}

ResonatorLanesKind chosen() {
    // Process-wide on purpose: the processor does not change under a process.
    static const ResonatorLanesKind best =
        avx512_available() ? ResonatorLanesKind::avx512 : ResonatorLanesKind::plain;
    return best;
}

}  // namespace

bool resonator_lanes_available(ResonatorLanesKind kind) {
    return kind == ResonatorLanesKind::plain || avx512_available();
}

void resonator_run_chain(ResonatorLanesKind kind, KlattResonator* const* chain, int count,
                         std::int32_t* buffer, int n) {
    Live l = live_of(chain, count);
    if (kind == ResonatorLanesKind::avx512)
        for (int i = 0; i < n; i += kKeptInputMax) avx512_chain(l, buffer + i, std::min(kKeptInputMax, n - i));
    else
        plain_chain(l, buffer, n);
    store_back(l);
}

void resonator_run_chain(KlattResonator* const* chain, int count, std::int32_t* buffer, int n) {
    resonator_run_chain(chosen(), chain, count, buffer, n);
}

void resonators_add_parallel(ResonatorLanesKind kind, KlattResonator* const* set,
                             const bool* ringing, int count, const std::int32_t* input,
                             std::int32_t* v, std::int32_t* scratch, int n) {
    // A resonator ringing out from rest gives zeros, which add nothing:
    // resonators keep ringing as long as they hold, mostly from rest.
    KlattResonator* live[kLanes];
    bool live_ringing[kLanes];
    int m = 0;
    bool ramps = false;  // a ramp of a driven resonator is left to the plain loop
    for (int k = 0; k < std::min(count, kLanes); ++k) {
        if (ringing[k] && set[k]->y1 == 0 && set[k]->y2 == 0) continue;
        live[m] = set[k];
        live_ringing[m++] = ringing[k];
        ramps |= !ringing[k] && set[k]->ramp_count > 0;
    }
    if (kind == ResonatorLanesKind::avx512 && m > 1 && !ramps && n > 0)
        avx512_parallel(live, live_ringing, m, input, v, n);
    else
        plain_parallel(live, live_ringing, m, input, v, scratch, n);
}

void resonators_add_parallel(KlattResonator* const* set, const bool* ringing, int count,
                             const std::int32_t* input, std::int32_t* v, std::int32_t* scratch,
                             int n) {
    resonators_add_parallel(chosen(), set, ringing, count, input, v, scratch, n);
}

}  // namespace lorvana
