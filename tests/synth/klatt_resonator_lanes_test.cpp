// The resonator lanes held to the plain loops: every variant must give the
// same samples and leave the same state, on loud and awkward samples (at the
// borders of mul_q15's magnitude classes and of the 32-bit range), on any
// 16-bit coefficients, with ramps, members out of play and chains of every
// length.
#include "synth/klatt_resonator_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "synth/klatt_fixed.h"

namespace lorvana {
namespace {

std::int32_t uniform(std::mt19937& rng, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(lo, hi)(rng));
}

// Samples at and next to the borders where the shift of mul_q15 changes,
// either sign, and the ends of the 32-bit range.
std::int32_t awkward_sample(std::mt19937& rng) {
    static const std::int64_t borders[] = {0, 1, 65535, 65536, 1 << 20, 1 << 24, 1 << 28, INT32_MAX};
    const std::int64_t b = borders[uniform(rng, 0, 7)] + uniform(rng, -2, 2);
    const std::int64_t v = uniform(rng, 0, 1) ? b : -b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::int32_t sample(std::mt19937& rng, int style) {
    switch (style) {
    case 0: return awkward_sample(rng);
    case 1: return uniform(rng, INT32_MIN, INT32_MAX);
    default: return uniform(rng, -200000, 200000);  // speech-like
    }
}

std::int16_t coefficient(std::mt19937& rng, int style) {
    static const std::int16_t edges[] = {0, 1, -1, 32767, -32768, 16384, -16384, 8192};
    switch (style) {
    case 0: return edges[uniform(rng, 0, 7)];
    case 1: return 0;
    default: return static_cast<std::int16_t>(uniform(rng, -32768, 32767));
    }
}

KlattResonator random_resonator(std::mt19937& rng, int style) {
    KlattResonator r{};
    const int cs = uniform(rng, 0, 2);
    r.a = coefficient(rng, cs);
    r.b = coefficient(rng, cs);
    r.c = coefficient(rng, cs);
    for (int j = 0; j < 3; ++j) {
        r.a_ramp[j] = coefficient(rng, 2);
        r.b_ramp[j] = coefficient(rng, 2);
        r.c_ramp[j] = coefficient(rng, 2);
    }
    r.ramp_count = uniform(rng, 0, 3) == 0 ? 0 : uniform(rng, 1, 3);
    r.hold = uniform(rng, 0, 5) == 0 ? 0 : 20;
    r.y1 = sample(rng, style);
    r.y2 = sample(rng, style);
    return r;
}

void expect_same_state(const std::vector<KlattResonator>& got, const std::vector<KlattResonator>& want) {
    for (std::size_t j = 0; j < want.size(); ++j) {
        EXPECT_EQ(got[j].y1, want[j].y1) << "resonator " << j;
        EXPECT_EQ(got[j].y2, want[j].y2) << "resonator " << j;
        EXPECT_EQ(got[j].ramp_count, want[j].ramp_count) << "resonator " << j;
    }
}

TEST(KlattResonatorLanes, EveryChainVariantGivesThePlainSamplesAndState) {
    std::mt19937 rng(110);
    const int lengths[] = {0, 1, 3, 9, 12, 16, 55, 199, 200, 201, 457};
    for (ResonatorLanesKind kind : kResonatorLanesKinds) {
        if (!resonator_lanes_available(kind)) continue;
        SCOPED_TRACE(static_cast<int>(kind));
        for (int round = 0; round < 3000; ++round) {
            const int count = round % (kResonatorChainMax + 1);  // 0 .. 8
            const int n = lengths[(round / (kResonatorChainMax + 1)) % std::size(lengths)];
            const int style = round % 3;
            std::vector<KlattResonator> want(count);
            for (auto& r : want) r = random_resonator(rng, style);
            std::vector<KlattResonator> got = want;
            std::vector<std::int32_t> x(n);
            for (auto& v : x) v = sample(rng, style);
            std::vector<std::int32_t> y = x;
            std::vector<KlattResonator*> plain(count), lanes(count);
            for (int j = 0; j < count; ++j) {
                plain[j] = &want[j];
                lanes[j] = &got[j];
            }
            resonator_run_chain(ResonatorLanesKind::plain, plain.data(), count, x.data(), n);
            resonator_run_chain(kind, lanes.data(), count, y.data(), n);
            ASSERT_EQ(y, x) << "round " << round << ", " << count << " resonators, " << n << " samples";
            expect_same_state(got, want);
        }
    }
}

TEST(KlattResonatorLanes, EveryParallelVariantAddsAsTheLoopItReplaced) {
    std::mt19937 rng(45);
    const int lengths[] = {0, 1, 2, 7, 55, 200};
    for (ResonatorLanesKind kind : kResonatorLanesKinds) {
        if (!resonator_lanes_available(kind)) continue;
        SCOPED_TRACE(static_cast<int>(kind));
        for (int round = 0; round < 3000; ++round) {
            const int count = round % (kResonatorChainMax + 1);
            const int n = lengths[(round / (kResonatorChainMax + 1)) % 6];
            const int style = round % 3;
            std::vector<KlattResonator> want(count);
            bool ringing[kResonatorChainMax];
            for (int k = 0; k < count; ++k) {
                want[k] = random_resonator(rng, style);
                want[k].hold = 20;
                ringing[k] = uniform(rng, 0, 2) == 0;
                // The parallel branch sets no ramps; a few are kept so the plain fallback is held too.
                if (uniform(rng, 0, 9) != 0) want[k].ramp_count = 0;
                // Ringing from rest, the common case.
                if (uniform(rng, 0, 2) == 0) want[k].y1 = want[k].y2 = 0;
            }
            std::vector<KlattResonator> got = want;
            std::vector<std::int32_t> input(n), v(n);
            for (auto& s : input) s = uniform(rng, 0, 1) ? sample(rng, style) : uniform(rng, -32768, 32767) * 16;
            // Sums near the 32-bit limits, where the order of the limited additions matters.
            for (auto& s : v) s = sample(rng, style);
            std::vector<std::int32_t> w = v, scratch(n), scratch2(n);
            std::vector<KlattResonator*> lanes(count);
            for (int k = 0; k < count; ++k) lanes[k] = &got[k];
            // The loop of the parallel branch as it was: every resonator rings or runs, then adds.
            for (int k = 0; k < count; ++k) {
                if (ringing[k]) {
                    resonator_ring(want[k], scratch.data(), n);
                } else {
                    std::copy(input.begin(), input.end(), scratch.begin());
                    resonator_run(want[k], scratch.data(), n);
                }
                for (int i = 0; i < n; ++i) v[i] = clamp32(std::int64_t{v[i]} + scratch[i]);
            }
            resonators_add_parallel(kind, lanes.data(), ringing, count, input.data(), w.data(),
                                    scratch2.data(), n);
            ASSERT_EQ(w, v) << "round " << round << ", " << count << " resonators, " << n << " samples";
            expect_same_state(got, want);
        }
    }
}

}  // namespace
}  // namespace lorvana
