// The vectorised dot products, the sinc resampler and the wide-band mix
// held to the plain loops they replaced, kept here as they were, on random
// inputs, rates and block sizes: every sample must be the same.
#include "synth/dot_product.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "synth/klatt_fixed.h"
#include "synth/resampler.h"
#include "synth/wide_band.h"

namespace lorvana {
namespace {

// Both ends are inclusive. The draw is made in 64 bits so that callers can pass computed bounds,
// but these must fit in 32 bits for the cast to keep the value.
std::int32_t uniform(std::mt19937& rng, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(lo, hi)(rng));
}

// The plain sinc conversion: the whole of resampler_run for the sinc method.
std::int32_t plain_sinc_run(ResamplerCore& core, const std::int32_t* in, std::int32_t n, std::int32_t* out) {
    // Positions count in steps of 1/out_rate of an input sample, so the arithmetic stays in
    // integers and no rounding error builds up from block to block.
    const std::int64_t in_rate = core.in_rate;
    const std::int64_t out_rate = core.out_rate;
    const std::int64_t end = std::int64_t{n} * out_rate;
    const int taps = 2 * core.half_width;
    const std::int64_t g = core.exact_phases;
    const std::int64_t phases = core.phases;
    std::int64_t pos = core.position;
    std::int32_t count = 0;
    while (pos < end) {
        const std::int64_t i = pos / out_rate;
        const std::int64_t f = pos % out_rate;
        // A nonzero g turns the remainder straight into a row number. Otherwise the nearest row is
        // taken, and the min is needed because a remainder just below out_rate can round up to
        // phases, one row past the table.
        const std::int64_t p = g != 0 ? f / g : std::min(nearest_div(f * phases, out_rate), phases - 1);
        const std::int32_t* row = core.table + p * taps;
        // The window ends at input i and reaches back taps - 1 samples. Where first + k is
        // negative the sample comes from an earlier block: -1 is the last entry of the history.
        const std::int64_t first = i - taps + 1;
        std::int64_t acc = 0;
        // k carries over from the history loop to the input loop, so each tap is used once even
        // when the window straddles the block boundary.
        int k = 0;
        for (; k < taps && first + k < 0; ++k)
            acc += std::int64_t{row[k]} * core.history[kResamplerHistory + first + k];
        for (; k < taps; ++k) acc += std::int64_t{row[k]} * in[first + k];
        out[count++] = clamp16(nearest_shift(acc, 30));
        pos += in_rate;
    }
    // Rebased to the start of the next block. From 22050 to 11025 with blocks of one sample, the
    // first gives one output and leaves 11025; the second starts at its own end, gives none and
    // leaves 0.
    core.position = static_cast<std::int32_t>(pos - end);
    // The history is replaced only after the loop, which still reads the old one. A short block
    // slides the older samples down, with memmove because the ranges overlap, and is appended.
    if (n >= kResamplerHistory) {
        std::memcpy(core.history, in + (n - kResamplerHistory), sizeof core.history);
    } else {
        std::memmove(core.history, core.history + n, sizeof(std::int32_t) * (kResamplerHistory - n));
        std::memcpy(core.history + (kResamplerHistory - n), in, sizeof(std::int32_t) * n);
    }
    return count;
}

TEST(VectorisedPaths, EveryDotProductVariantSumsAsThePlainLoop) {
    std::mt19937 rng(45);
    // Room for the longest run, 520 values, at the largest shift, 15. The folded product reads 2n
    // + 1 values, so s needs 1056.
    std::vector<std::int32_t> a(600), b(600), s(1200);
    for (DotProductKind kind : kDotProductKinds) {
        if (!dot_product_available(kind)) continue;
        SCOPED_TRACE(static_cast<int>(kind));
        for (int round = 0; round < 3000; ++round) {
            // The first 520 rounds take each length from 0 to 519 once, so that every remainder
            // after whole vectors occurs; the rest are random.
            const std::int32_t n = round < 520 ? round : uniform(rng, 0, 520);
            const int shift = uniform(rng, 0, 15);  // any alignment
            // Within the callers' bounds: sum |b| and sum |c| below 2^31.
            const std::int64_t coefficient = (std::int64_t{1} << 31) / std::max(n, 1) - 1;
            for (auto& v : a) v = uniform(rng, INT32_MIN, INT32_MAX);
            for (auto& v : b) v = uniform(rng, -coefficient, coefficient);
            // The same limit as the clamp in PlainWideBand::collect. A pair then sums to at most
            // 2^28 in magnitude, and the folded total stays below 2^59.
            for (auto& v : s) v = uniform(rng, -(1 << 27), 1 << 27);
            const std::int32_t* x = a.data() + shift;
            const std::int32_t* y = b.data() + shift;
            std::int64_t want = 0;
            for (std::int32_t k = 0; k < n; ++k) want += std::int64_t{x[k]} * y[k];
            ASSERT_EQ(dot_product(kind, x, y, n), want) << "n " << n;

            const std::int32_t* w = s.data() + shift;
            std::int64_t folded = 0;
            // Samples at equal distance from the centre share a coefficient. For n = 2 the pairs
            // are w[0] + w[4] and w[1] + w[3]; the centre w[2] is left out, and the mix adds it
            // separately.
            for (std::int32_t j = 0; j < n; ++j) folded += (std::int64_t{w[j]} + w[2 * n - j]) * y[j];
            ASSERT_EQ(folded_dot_product(kind, w, y, n), folded) << "n " << n;
        }
        // Full-scale products at the limits of the bounds.
        std::fill(a.begin(), a.end(), INT32_MIN);
        // Each product is 2^31 * 2^22 = 2^53, and 512 of them of the same sign make 2^62, which
        // still fits in a signed 64-bit sum.
        std::fill(b.begin(), b.end(), -(1 << 22));
        std::int64_t want = 0;
        for (int k = 0; k < 512; ++k) want += std::int64_t{a[k]} * b[k];
        EXPECT_EQ(dot_product(kind, a.data(), b.data(), 512), want);
    }
}

TEST(VectorisedPaths, SincConversionMatchesThePlainLoopOverRandomRatesAndBlocks) {
    struct Rates {
        std::int32_t in, out, taps, cutoff;
    };
    std::vector<Rates> rates = {
        {11025, 22050, 192, 9800},  // the wide band
        {22050, 11025, 192, 9800},  // widest rows: 384 taps
        {11025, 16000, 192, 9800},
        {11025, 44101, 64, 9800},   // quantised phases
        {16000, 8000, 256, 10000},  // 512 taps: the whole history
    };
    std::mt19937 rng(4106);
    for (int k = 0; k < 8; ++k) {
        const std::int32_t out = uniform(rng, 4000, 48000);
        // The input rate lies above half the output rate and goes up to twice it, so both
        // directions are covered; the tap count is even, from 8 to 128.
        rates.push_back({uniform(rng, out / 2 + 1, 2 * out), out, 2 * uniform(rng, 4, 64), uniform(rng, 5000, 10000)});
    }
    for (const Rates& c : rates) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << ", " << c.taps << " taps");
        ResamplerCore fast{};
        ASSERT_EQ(resampler_init(fast, c.in, c.out, kResampleSinc, c.taps, c.cutoff), 1);
        ResamplerCore plain = fast;  // shares the rows, keeps its own history
        std::vector<std::int32_t> x, want, got;
        for (int block = 0; block < 40; ++block) {
            // Short blocks keep reaching into the history; long ones do not.
            const std::int32_t n = block % 3 == 0 ? uniform(rng, 1, 8) : uniform(rng, 1, 900);
            x.resize(n);
            // Speech-sized values, now and then anything at all.
            for (auto& v : x) v = block % 5 == 4 ? uniform(rng, INT32_MIN, INT32_MAX) : uniform(rng, -40000, 40000);
            // Asked before the run, since the count depends on the position that the run moves on.
            const auto room = static_cast<std::size_t>(resampler_output_count(fast, n));
            want.assign(room, 0);
            got.assign(room, 0);
            const std::int32_t expected = plain_sinc_run(plain, x.data(), n, want.data());
            ASSERT_EQ(resampler_run(fast, x.data(), n, got.data()), expected);
            ASSERT_EQ(got, want) << "block " << block;
            // A difference here would shift later blocks even if this one's samples agree.
            ASSERT_EQ(fast.position, plain.position);
        }
        // Frees the rows that plain points to as well, so plain must not be used or freed after
        // this.
        resampler_free(fast);
    }
}

// The plain wide-band mix, with its own history and collection.
struct PlainWideBand {
    ResamplerCore upsampler;
    // Borrowed from the WideBandSynth, which must outlive this object.
    const std::int32_t* kernel;
    std::int32_t l;
    std::int32_t top_gain;
    std::vector<std::int32_t> history;  // 2 L values kept between blocks
    std::vector<std::int32_t> collected;
    std::size_t read = 0;

    // Construct it before the synth has handled any block: the upsampler's state is copied as it
    // stands, while the history here starts as zeros.
    explicit PlainWideBand(const WideBandSynth& w)
        : upsampler(w.upsampler), kernel(w.kernel), l(w.kernel_half), top_gain(w.top_gain),
          history(2 * w.kernel_half, 0) {}

    void collect(const std::vector<std::int32_t>& block) {
        // Storage is dropped only once all of it has been read, so values left over from one mix
        // come first in the next.
        if (read >= collected.size()) {
            collected.clear();
            read = 0;
        }
        for (std::int32_t v : block) collected.push_back(std::clamp(v, -(1 << 27), 1 << 27));
    }

    std::vector<std::int32_t> mix(const std::vector<std::int32_t>& block) {
        const auto n = static_cast<std::int32_t>(block.size());
        const std::int64_t m = 2 * std::int64_t{n};
        history.resize(2 * l + m);
        // With n = 100 the mix wants 200 values: of 150 collected all are used and 50 zeros
        // follow; of 250, 50 wait for the next block.
        const std::int64_t k = std::min<std::int64_t>(static_cast<std::int64_t>(collected.size() - read), m);
        std::fill(history.begin() + 2 * l, history.end(), 0);
        std::copy(collected.begin() + read, collected.begin() + read + k, history.begin() + 2 * l);
        read += k;
        std::vector<std::int32_t> output(m);
        const std::int32_t r = plain_sinc_run(upsampler, block.data(), n, output.data());
        for (std::int32_t i = 0; i < r; ++i) {
            const std::int32_t* s = history.data() + i;
            // The centre of the window is l values behind the newest one, so the collected signal
            // enters the mix l output samples late.
            std::int64_t acc = std::int64_t{s[l]} * kernel[l];
            for (std::int32_t j = 0; j < l; ++j) acc += (std::int64_t{s[j]} + s[2 * l - j]) * kernel[j];
            // The centre at a scale of 2^31 minus the filtered sum leaves what the kernel takes
            // out. The shift by 19 keeps 12 fraction bits, so after the final shift by 32 a
            // top_gain of 2^20 would mean a gain of one.
            const std::int64_t high = nearest_shift(std::int64_t{s[l]} * (std::int64_t{1} << 31) - acc, 19);
            const std::int64_t v = std::int64_t{output[i]} * (std::int64_t{1} << 32) + high * top_gain;
            output[i] = clamp16(nearest_shift(v, 32));
        }
        // Drops the m oldest values, leaving the 2 L that the next block's first windows reach
        // back to.
        history.erase(history.begin(), history.begin() + m);
        output.resize(r);
        return output;
    }
};

TEST(VectorisedPaths, WideMixMatchesThePlainLoopOnRandomBlocks) {
    WideBandSynth* w = wide_create();
    ASSERT_NE(w, nullptr);
    PlainWideBand plain(*w);
    std::mt19937 rng(4105);
    std::vector<std::int32_t> main, high;
    for (int block = 0; block < 300; ++block) {
        const std::int32_t n = block % 4 == 0 ? uniform(rng, 1, 6) : uniform(rng, 1, 400);
        main.resize(n);
        for (auto& v : main) v = block % 7 == 6 ? uniform(rng, INT32_MIN, INT32_MAX) : uniform(rng, -40000, 40000);
        // As much as the frame needs, too little or too much, past the limit
        // of the collector now and then.
        high.resize(uniform(rng, 0, 3 * n));
        // 2^29 is beyond the clamp at 2^27, while 640000 is well inside it, so both clamped and
        // untouched values are compared.
        const std::int32_t reach = block % 5 == 0 ? (1 << 29) : 16 * 40000;
        for (auto& v : high) v = uniform(rng, -reach, reach);
        const KlattSampleBlock collected{static_cast<std::int32_t>(high.size()), high.data()};
        ASSERT_EQ(wide_collect(w, &collected), 1);
        plain.collect(high);
        const std::vector<std::int32_t> want = plain.mix(main);
        const WideBandBlock got = wide_mix(w, main.data(), n);
        ASSERT_NE(got.samples, nullptr);
        // Comparing whole vectors also checks the sample count.
        ASSERT_EQ(std::vector<std::int32_t>(got.samples, got.samples + got.count), want) << "block " << block;
    }
    // Comes last because plain reads the kernel through w.
    wide_destroy(w);
}

}  // namespace
}  // namespace lorvana
