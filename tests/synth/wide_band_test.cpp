#include "synth/wide_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "synth_test_support.h"
#include "synth/klatt_synth.h"

namespace lorvana {
namespace {

using test::sine;

// Amplitude of the component at hz over y[start, start + n) at 22050 Hz.
double amplitude_at(const std::vector<std::int32_t>& y, double hz, int start, int n) {
    return test::amplitude_at(y, hz, kWideRate, start, n);
}

struct Extension {
    WideBandSynth* w = wide_create();
    Extension() { EXPECT_NE(w, nullptr); }
    ~Extension() { wide_destroy(w); }

    // Hands `high` (22050 Hz, 16-fold scale) to the collector and `main`
    // (11025 Hz) to the mixer, in frames of 55 main samples.
    std::vector<std::int32_t> mix(std::vector<std::int32_t> main,
                                  const std::vector<std::int32_t>& high) {
        std::vector<std::int32_t> y;
        for (std::size_t at = 0; at < main.size(); at += 55) {
            std::vector<std::int32_t> part(high.begin() + 2 * at, high.begin() + 2 * at + 110);
            const KlattSampleBlock block{110, part.data()};
            EXPECT_EQ(wide_collect(w, &block), 1);
            const WideBandBlock out = wide_mix(w, main.data() + at, 55);
            EXPECT_EQ(out.count, 110);
            y.insert(y.end(), out.samples, out.samples + out.count);
        }
        return y;
    }
};

// The main synthesizer's constant block, with messages dropped.
KlattConstParams main_block(KlattSampleSink sink) {
    KlattConstParams p = test::const_params();
    p.message = KlattIgnoreMessage;
    p.sink = sink;
    return p;
}

TEST(WideBandSettings, ParsesGainsAndEdgeWithTheirBoundsAndDefaults) {
    struct Case { const char* text; std::int32_t value; };
    const Case gains[] = {
        {nullptr, 4242}, {"", 4242}, {"14", 328458}, {"6", 130762}, {"0", 65536},
        {"-40", 655}, {"30", 2072430}, {"-6.5", 31008}, {"31", 4242}, {"-40.5", 4242},
        {"loud", 4242}, {"3dB", 4242}, {"nan", 4242},
    };
    for (const Case& c : gains)
        EXPECT_EQ(parse_wide_gain(c.text, 4242), c.value) << (c.text ? c.text : "(unset)");
    const Case edges[] = {
        {nullptr, 8000}, {"", 8000}, {"0", 0}, {"4000", 4000}, {"11024", 11024},
        {"11025", 8000}, {"-1", 8000}, {"6000.5", 8000}, {"high", 8000},
    };
    for (const Case& c : edges)
        EXPECT_EQ(parse_wide_edge(c.text, 8000), c.value) << (c.text ? c.text : "(unset)");
}

TEST(WideBandSettings, EnvironmentSetsGainsAndSwitchesTheNoiseEdgeOff) {
    test::expect_in_fresh_process(
        {{"QLM_WIDE_TOP", "-40"}, {"QLM_WIDE_VOICED", "31"}, {"QLM_WIDE_EDGE", "0"}}, [] {
            WideBandSynth* w = wide_create();
            bool ok = w != nullptr && w->top_gain == 655 && w->voiced_gain == 130762 && w->edge == 0;
            if (w != nullptr) {
                wide_configure(w, main_block(nullptr));
                ok = ok && w->synth->noise_filter.b0[0] == 0 && w->synth->voiced_gain == 130762;
            }
            wide_destroy(w);
            return ok;
        });
    test::expect_in_fresh_process(
        {{"QLM_WIDE_TOP", ""}, {"QLM_WIDE_VOICED", "-3"}, {"QLM_WIDE_EDGE", "11025"}}, [] {
            WideBandSynth* w = wide_create();
            bool ok = w != nullptr && w->top_gain == 328458 && w->voiced_gain == 46396 &&
                      w->edge == 8000;
            if (w != nullptr) {
                wide_configure(w, main_block(nullptr));
                KlattLowPass want{};
                lowpass_init(want, 22050, 8000);
                ok = ok && w->synth->noise_filter.b0[0] == want.b0[0] &&
                     w->synth->noise_filter.b0[1] == want.b0[1];
            }
            wide_destroy(w);
            return ok;
        });
}

TEST(WideBand, KernelIsTheUpsamplersLowPassSummingToUnity) {
    Extension e;
    const WideBandSynth& w = *e.w;
    ASSERT_EQ(w.kernel_half, 192);
    EXPECT_EQ(wide_flush_size(e.w), 192);
    std::int64_t sum = w.kernel[192];
    for (int j = 0; j < 192; ++j) sum += 2 * std::int64_t{w.kernel[j]};
    EXPECT_EQ(sum, std::int64_t{1} << 31);
    // Its centre is the input that coincides with the output.
    EXPECT_EQ(w.kernel[192], w.upsampler.table[95]);
    EXPECT_EQ(w.kernel[0], 0);
}

TEST(WideBand, WithoutHighBandTheMixIsTheUpsampledMainBlock) {
    Extension e;
    ResamplerCore up{};
    ASSERT_EQ(resampler_init(up, 11025, 22050, kResampleSinc), 1);
    std::vector<std::int32_t> main = sine(440, 11025, 20000, 55);
    std::vector<std::int32_t> want(110);
    ASSERT_EQ(resampler_run(up, main.data(), 55, want.data()), 110);
    const WideBandBlock got = wide_mix(e.w, main.data(), 55);
    ASSERT_EQ(got.count, 110);
    EXPECT_EQ(std::vector<std::int32_t>(got.samples, got.samples + 110), want);
    resampler_free(up);

    const WideBandBlock none = wide_mix(e.w, main.data(), 0);
    EXPECT_EQ(none.samples, main.data());
    EXPECT_EQ(none.count, 0);
}

// The second synthesizer's output is split at the main band's edge: what
// lies above it is added with the top gain (+14 dB), what lies below is not.
TEST(WideBand, AddsOnlyTheHighBandWithTheTopGain) {
    constexpr double kLevel = 1000;  // on the 16-bit scale; collected 16-fold
    const std::vector<std::int32_t> silence(2200, 0);
    const double top = 328458.0 / 65536;
    struct Case { double hz; double gain; double tolerance; };
    const Case cases[] = {{8000, top, 0.01 * top}, {9500, top, 0.01 * top},
                          {1000, 0, 1e-4}, {4000, 0, 1e-4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.hz << " Hz");
        Extension e;
        const std::vector<std::int32_t> y = e.mix(silence, sine(k.hz, 22050, 16 * kLevel, 4400));
        // 2205 samples hold whole periods of every tone here.
        EXPECT_NEAR(amplitude_at(y, k.hz, 1000, 2205) / kLevel, k.gain, k.tolerance);
    }
}

int peak_index(const std::vector<std::int32_t>& y) {
    int peak = 0;
    for (int i = 0; i < static_cast<int>(y.size()); ++i)
        if (std::abs(y[i]) > std::abs(y[peak])) peak = i;
    return peak;
}

// An impulse at the same instant in both bands comes out at the same
// output sample, L late; together they exceed the 16-bit range and saturate.
TEST(WideBand, HighBandIsAlignedWithTheMainBandAndSaturates) {
    std::vector<std::int32_t> high(4400, 0), no_high(4400, 0);
    high[1000] = 16 * 4000;
    std::vector<std::int32_t> main(2200, 0), no_main(2200, 0);
    main[500] = 4000;
    Extension main_only, high_only, both;
    EXPECT_EQ(peak_index(main_only.mix(main, no_high)), 1000 + 192);
    EXPECT_EQ(peak_index(high_only.mix(no_main, high)), 1000 + 192);

    high[1000] = 16 * 20000;
    main[500] = 20000;
    EXPECT_EQ(both.mix(main, high)[1000 + 192], 32767);
}

// The high band's response to one collected impulse of 4000 (16-fold:
// 64000), exact: centre 64000 (1 - k[L] / 2^31), neighbours -64000 k[L-j] / 2^31,
// each in Q16 (rounded at 2^19) and times the top gain (rounded at 2^32).
TEST(WideBand, HighBandImpulseResponseIsExact) {
    std::vector<std::int32_t> high(4400, 0);
    high[1000] = 16 * 4000;
    Extension e;
    const std::vector<std::int32_t> y = e.mix(std::vector<std::int32_t>(2200, 0), high);
    const std::vector<std::int32_t> want = {200, 2116, -200, -6378, 10224, -6378, -200, 2116, 200};
    EXPECT_EQ(std::vector<std::int32_t>(y.begin() + 1192 - 4, y.begin() + 1192 + 5), want);
}

TEST(WideBand, ResetStartsOverAsAFreshExtension) {
    const std::vector<std::int32_t> main = sine(300, 11025, 9000, 550);
    const std::vector<std::int32_t> high = sine(7000, 22050, 16 * 3000, 1100);
    Extension fresh, used;
    used.mix(sine(500, 11025, 5000, 550), sine(9000, 22050, 16 * 2000, 1100));
    const KlattSampleBlock left{30, const_cast<std::int32_t*>(high.data())};
    wide_collect(used.w, &left);  // collected but never mixed
    wide_reset(used.w);
    EXPECT_EQ(used.w->collected_count, 0);
    EXPECT_EQ(used.mix(main, high), fresh.mix(main, high));
}

// Both synthesizers on the same frames: 55 main and 110 wide samples per
// 5 ms frame, and fricative energy above the main band reaches the output.
struct FrameCapture {
    std::vector<std::int32_t> main;
    WideBandSynth* w = nullptr;
    std::vector<std::int32_t> mixed;
    int blocks = 0;
};

int capture_main(void* user, const KlattSampleBlock* block) {
    auto* c = static_cast<FrameCapture*>(user);
    c->main.assign(block->samples, block->samples + block->count);
    const WideBandBlock out = wide_mix(c->w, block->samples, block->count);
    c->mixed.insert(c->mixed.end(), out.samples, out.samples + out.count);
    ++c->blocks;
    return 1;
}

TEST(WideBand, RendersEachFrameAtTwiceTheMainRateAndAddsItsTop) {
    FrameCapture capture;
    Extension e;
    capture.w = e.w;
    KlattHandle* main = KlattNew(&capture);
    ASSERT_NE(main, nullptr);
    const KlattConstParams block = main_block(capture_main);
    KlattSetConstParms(main, block);
    ASSERT_EQ(wide_configure(e.w, block), 1);
    ASSERT_EQ(KlattOpen(main), 1);
    ASSERT_EQ(wide_open(e.w), 1);
    ASSERT_EQ(wide_open(e.w), 1);  // reopening closes first
    KlattSetGain(main, 100);
    wide_set_gain(e.w, 100);
    EXPECT_EQ(e.w->synth->output_gain, 100);

    KlattFrame frame = kKlattDefaultFrame;
    ASSERT_EQ(wide_frame(e.w, &frame), 1);
    EXPECT_EQ(e.w->collected_count, 110);
    ASSERT_EQ(KlattSynthFrame(main, &frame), 1);
    EXPECT_EQ(capture.main.size(), 55u);
    EXPECT_EQ(capture.mixed.size(), 110u);
    EXPECT_EQ(e.w->read_pos, 110);

    // A fricative with its strongest formant at 7.5 kHz.
    frame[klatt_param::av] = 0;
    frame[klatt_param::af] = 60;
    frame[klatt_param::f6] = 7500;
    frame[klatt_param::a6f] = 60;
    // Past the voiced frame's 20 ms ring-out.
    capture.mixed.clear();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(wide_frame(e.w, &frame), 1);
        ASSERT_EQ(KlattSynthFrame(main, &frame), 1);
    }
    ASSERT_EQ(capture.mixed.size(), 50u * 110);
    double above = 0, total = 0;
    for (double hz = 100; hz < 11025; hz += 100) {
        const double a = amplitude_at(capture.mixed, hz, 1000, 4410);
        total += a * a;
        if (hz > 6000) above += a * a;
    }
    EXPECT_GT(above / total, 0.5);

    wide_close(e.w);
    EXPECT_EQ(e.w->synth->state, kKlattClosed);
    KlattDelete(main);
}

// Both synthesizers and the mix on frames of any 32-bit values: the mixed
// output stays in the 16-bit range, and the sanitizer build checks that no
// arithmetic on the way is undefined.
TEST(WideBand, ArbitraryFrameValues) {
    test::ArbitraryFrames frames;
    FrameCapture capture;
    Extension e;
    capture.w = e.w;
    KlattHandle* main = KlattNew(&capture);
    ASSERT_NE(main, nullptr);
    KlattConstParams block = main_block(capture_main);
    block.cascade_count = 8;
    block.voicing_db = block.common_db = block.aspiration_db = block.frication_db = 32767;
    KlattSetConstParms(main, block);
    ASSERT_EQ(wide_configure(e.w, block), 1);
    ASSERT_EQ(KlattOpen(main), 1);
    ASSERT_EQ(wide_open(e.w), 1);
    KlattSetGain(main, 100);
    wide_set_gain(e.w, 100);
    for (int i = 0; i < 300; ++i) {
        const KlattFrame f = frames.next(i);
        ASSERT_EQ(wide_frame(e.w, &f), 1);
        ASSERT_EQ(KlattSynthFrame(main, &f), 1);
    }
    EXPECT_FALSE(capture.mixed.empty());
    for (std::int32_t v : capture.mixed) {
        ASSERT_GE(v, -32768);
        ASSERT_LE(v, 32767);
    }
    KlattDelete(main);
}

// b6 to b8 are doubled for the second synthesizer without wrapping: the
// largest values act as the bandwidth limit, like any value past it.
TEST(WideBand, DoubledBandwidthsSaturate) {
    KlattFrame limit = kKlattDefaultFrame, huge = kKlattDefaultFrame;
    for (int b : {klatt_param::b6, klatt_param::b7, klatt_param::b8}) {
        limit[b] = 2000;
        huge[b] = INT32_MAX;
    }
    std::vector<std::int32_t> collected[2];
    for (int k = 0; k < 2; ++k) {
        Extension e;
        wide_configure(e.w, main_block(nullptr));
        wide_set_gain(e.w, 100);
        ASSERT_EQ(wide_open(e.w), 1);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(wide_frame(e.w, k == 0 ? &limit : &huge), 1);
            collected[k].insert(collected[k].end(), e.w->collected, e.w->collected + e.w->collected_count);
        }
    }
    ASSERT_EQ(collected[0].size(), 4u * 110);
    EXPECT_EQ(collected[0], collected[1]);
}

}  // namespace
}  // namespace lorvana
