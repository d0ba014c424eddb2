// Resonators, antiresonators and the noise low-pass of the synthesizer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "synth/klatt_fixed.h"
#include "synth/klatt_lowpass.h"
#include "synth/klatt_resonator.h"
#include "synth/klatt_tables.h"
#include "synth_test_support.h"

namespace lorvana {
namespace {

// Builds a resonator with cleared history from the rate's coefficient tables. The tables start at
// 10 Hz with one entry per Hz, so neither f nor bw may be below 10. Any rate other than 8000 gets
// the 11025 Hz tables. The hold is set because a resonator with hold 0 is skipped when run.
KlattResonator resonator_for(int f, int bw, int rate = 11025) {
    const std::int16_t* bwt = rate == 8000 ? klatt_bandwidth_table_8000() : klatt_bandwidth_table_11025();
    const std::int16_t* ft = rate == 8000 ? klatt_frequency_table_8000() : klatt_frequency_table_11025();
    KlattResonator r{};
    set_resonator(r, bwt[bw - 10], ft[f - 10]);
    r.hold = 1;
    return r;
}

TEST(KlattResonator, CoefficientsFromTableValues) {
    KlattResonator r{};
    set_resonator(r, 32675, 32767);  // 10 Hz bandwidth, 10 Hz at 11025 Hz
    EXPECT_EQ(r.b, 32674);
    EXPECT_EQ(r.c, -32584);
    // a follows from the other two: 8192 - 32674 / 2 + 32584 / 4 = 8192 - 16337 + 8146 = 1.
    EXPECT_EQ(r.a, 1);
    // The scales are shift counts: a is stored as a quarter and b as a half of its true value,
    // hence the factors 4 and 2 wherever the recursion is written out.
    EXPECT_EQ(r.a_scale, 2);
    EXPECT_EQ(r.b_scale, 1);
    EXPECT_EQ(r.valid, 1);
    // Unity gain at 0 Hz for every frequency and bandwidth: 4A + 2B + C = 32768
    // up to the cleared low bits.
    for (int f = 10; f <= 5000; f += 163)
        for (int bw = 10; bw <= 4000; bw += 211) {
            const KlattResonator k = resonator_for(f, bw);
            // With these low bits clear, halving b and quartering c to obtain a loses nothing.
            EXPECT_EQ(k.b & 1, 0);
            EXPECT_EQ(k.c & 3, 0);
            EXPECT_NEAR(4 * k.a + 2 * k.b + k.c, 32768, 3) << f << " " << bw;
        }
}

TEST(KlattResonator, RunFollowsTheRecursionAndKeepsState) {
    KlattResonator r = resonator_for(700, 80);
    std::vector<std::int32_t> x(50);
    // Inputs reach 120000 either way, so the products cover values below and above the 65536 at
    // which mul_q15 starts to shift its operand.
    for (int i = 0; i < 50; ++i) x[i] = (i % 7 - 3) * 40000;
    std::vector<std::int32_t> y = x;
    resonator_run(r, y.data(), 20);
    resonator_run(r, y.data() + 20, 0);  // no samples: state unchanged
    resonator_run(r, y.data() + 20, 30);
    std::int32_t y1 = 0, y2 = 0;
    for (int i = 0; i < 50; ++i) {
        // The factors 2 and 4 are applied after each product has been floored; scaling the
        // coefficients first would round differently and break the exact match.
        const std::int32_t v = mul_q15(y2, r.c) + 2 * mul_q15(y1, r.b) + 4 * mul_q15(x[i], r.a);
        EXPECT_EQ(y[i], v) << i;
        y2 = y1;
        y1 = v;
    }
    EXPECT_EQ(r.y1, y1);
    EXPECT_EQ(r.y2, y2);
}

TEST(KlattResonator, HoldZeroSkipsAndRingDecays) {
    KlattResonator r = resonator_for(500, 60);
    // With hold 0, both run variants must leave the samples and the history alone.
    r.hold = 0;
    std::int32_t buf[4] = {1000, 2000, 3000, 4000};
    resonator_run(r, buf, 4);
    resonator_run_exact(r, buf, 4);
    EXPECT_EQ(buf[3], 4000);
    EXPECT_EQ(r.y1, 0);
    // Ringing ignores the hold and needs no input.
    r.y1 = 100000;
    r.y2 = 90000;
    // The filler value shows that ringing overwrites the buffer: the first output below depends on
    // y1 and y2 alone.
    std::vector<std::int32_t> ring(2000, 12345);
    resonator_ring(r, ring.data(), 2000);
    EXPECT_NE(ring[0], 12345);
    EXPECT_EQ(ring[0], mul_q15(90000, r.c) + 2 * mul_q15(100000, r.b));
    // A small bound, not 0, because floored products can leave a residue in the tail.
    EXPECT_LT(std::abs(ring[1999]), 50);
}

TEST(KlattResonator, DcGainIsUnityAndExactAgrees) {
    KlattResonator a = resonator_for(700, 80), b = a;
    std::vector<std::int32_t> x(3000, 16000 * 16), y = x;
    resonator_run(a, x.data(), 3000);
    resonator_run_exact(b, y.data(), 3000);
    // 3000 samples let the start-up transient die away, so the last output can be held against the
    // constant input of 256000.
    EXPECT_NEAR(x.back(), 256000, 256000 * 0.01);
    EXPECT_NEAR(y.back(), 256000, 256000 * 0.01);
    // Sample 100 is compared between the two variants, not with the input, as the output may still
    // be settling there.
    EXPECT_NEAR(x[100], y[100], 256000 * 0.01);
}

TEST(KlattResonator, RampStepsAQuarterEachSample) {
    KlattResonator r = resonator_for(500, 60);
    // The ramp leads from the prev_ coefficients (500 Hz) to the current ones (900 Hz), so both
    // sets must be in place before resonator_fill_ramp.
    r.prev_a = r.a;
    r.prev_b = r.b;
    r.prev_c = r.c;
    const KlattResonator to = resonator_for(900, 120);
    r.a = to.a;
    r.b = to.b;
    r.c = to.c;
    resonator_fill_ramp(r);
    EXPECT_EQ(r.ramp_count, 3);
    // The arithmetic shift floors a negative difference, so -5 gives a step of -2. The fourth
    // sample uses the target itself, so the rounding of the steps does not add up.
    const int db = (to.b - r.prev_b) >> 2, dc = (to.c - r.prev_c) >> 2;
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(r.b_ramp[j - 1], (r.prev_b + j * db) & ~1);
        EXPECT_EQ(r.c_ramp[j - 1], (r.prev_c + j * dc) & ~3);
        // a is not interpolated but derived from the rounded b and c, which keeps unity gain at 0
        // Hz during the ramp.
        EXPECT_EQ(r.a_ramp[j - 1], 8192 - (r.b_ramp[j - 1] >> 1) - (r.c_ramp[j - 1] >> 2));
    }
    // The ramp entries serve the first three samples, across runs, then the
    // new coefficients.
    std::int32_t x[5] = {0, 0, 0, 0, 0};
    r.y1 = 50000;
    r.y2 = 40000;
    std::int32_t y1 = r.y1, y2 = r.y2;
    // The input is silent, so only b and c shape the output. Splitting after two samples leaves
    // one ramp entry for the second run to pick up.
    resonator_run(r, x, 2);
    resonator_run(r, x + 2, 3);
    for (int i = 0; i < 5; ++i) {
        const int bb = i < 3 ? r.b_ramp[i] : r.b, cc = i < 3 ? r.c_ramp[i] : r.c;
        const std::int32_t v = mul_q15(y2, cc) + 2 * mul_q15(y1, bb);
        EXPECT_EQ(x[i], v) << i;
        y2 = y1;
        y1 = v;
    }
    EXPECT_EQ(r.ramp_count, 0);
}

// A chain gives the samples and the state of its resonators run one after
// the other: ramps running out in the middle of a block, a member out of
// play, loud input that reaches the shifted products and the saturation.
TEST(KlattResonator, ChainMatchesTheResonatorsInTurn) {
    const int formants[][2] = {{3750, 200}, {3300, 200}, {2600, 150}, {1200, 90}, {700, 80}, {250, 60}};
    KlattResonator one_by_one[6], chained[6];
    for (int m = 0; m < 6; ++m) {
        KlattResonator r = resonator_for(formants[m][0], formants[m][1]);
        r.prev_a = r.a;
        r.prev_b = r.b;
        r.prev_c = r.c;
        const KlattResonator to = resonator_for(formants[m][0] + 150, formants[m][1] + 40);
        r.a = to.a;
        r.b = to.b;
        r.c = to.c;
        // Members 0, 2 and 4 ramp to their new coefficients; the others switch at once.
        if (m % 2 == 0) resonator_fill_ramp(r);
        r.y1 = 1000 * m;
        r.y2 = -700 * m;
        one_by_one[m] = chained[m] = r;
    }
    // Member 2 also has a ramp filled, so the chain must treat the ramp count of a skipped member
    // as a single run does.
    one_by_one[2].hold = chained[2].hold = 0;
    std::vector<std::int32_t> x(400);
    std::uint32_t seed = 45;
    for (std::int32_t& v : x) {
        seed = seed * 1664525u + 1013904223u;
        // Draws divisible by 3 reach about 2^30 in size, the rest about 2^19, so loud and moderate
        // samples mix in one block.
        v = static_cast<std::int32_t>(seed) >> (seed % 3 == 0 ? 1 : 12);
    }
    std::vector<std::int32_t> want = x, got = x;
    KlattResonator* chain[6];
    for (int m = 0; m < 6; ++m) chain[m] = &chained[m];
    // The first block ends after two samples, inside the three-sample ramps; the second takes the
    // last ramp entry and continues with the final coefficients.
    for (const int n : {2, 198, 200}) {
        const int at = n == 2 ? 0 : n == 198 ? 2 : 200;
        for (int m = 0; m < 6; ++m) resonator_run(one_by_one[m], want.data() + at, n);
        resonator_run_chain(chain, 6, got.data() + at, n);
    }
    EXPECT_EQ(got, want);
    for (int m = 0; m < 6; ++m) {
        EXPECT_EQ(chained[m].y1, one_by_one[m].y1) << m;
        EXPECT_EQ(chained[m].y2, one_by_one[m].y2) << m;
        EXPECT_EQ(chained[m].ramp_count, one_by_one[m].ramp_count) << m;
    }
}

TEST(KlattAntiresonator, InvertsTheResonator) {
    KlattResonator zero = resonator_for(450, 120);
    KlattAntiCoeffs anti{};
    antiresonator_coeffs(zero, anti);
    // Solving y = 4A x + 2B y1 + C y2 for x gives -2B / 4A and -C / 4A; times 16 for Q4, these are
    // -8B / A and -4C / A. The divisor a must not be 0.
    EXPECT_EQ(anti.b, -(8 * zero.b) / zero.a);
    EXPECT_EQ(anti.c, -(4 * zero.c) / zero.a);
    // The three coefficients add up to 16, which is 1.0 in Q4, so a constant input passes
    // unchanged.
    EXPECT_EQ(anti.a, 16 - anti.b - anti.c);
    // y = A'x + B'x1 + C'x2 with each product shifted on its own.
    std::int32_t buf[3] = {160000, -80000, 32000};
    antiresonator_run(zero, anti, buf, 3);
    EXPECT_EQ(buf[0], (anti.a * 160000) >> 4);
    EXPECT_EQ(buf[1], ((anti.a * -80000) >> 4) + ((anti.b * 160000) >> 4));
    EXPECT_EQ(buf[2], ((anti.a * 32000) >> 4) + ((anti.b * -80000) >> 4) + ((anti.c * 160000) >> 4));
    // An antiresonator keeps its last two inputs in y1 and y2, where a resonator keeps its last
    // two outputs.
    EXPECT_EQ(zero.y1, 32000);
    EXPECT_EQ(zero.y2, -80000);
    // A zero at the pole's place cancels it: a resonator then the
    // antiresonator give back about the input (Q4 coefficients are coarse).
    KlattResonator pole = resonator_for(450, 120);
    // Pole and zero need separate objects, since each stores a different history in the same
    // fields.
    KlattResonator z = resonator_for(450, 120);
    antiresonator_coeffs(z, anti);
    std::vector<std::int32_t> x(400);
    for (int i = 0; i < 400; ++i) x[i] = static_cast<std::int32_t>(200000 * std::sin(i * 0.3));
    std::vector<std::int32_t> y = x;
    resonator_run(pole, y.data(), 400);
    antiresonator_run(z, anti, y.data(), 400);
    double err = 0, sig = 0;
    // The first 100 samples are left out so that the start does not count in the error.
    for (int i = 100; i < 400; ++i) {
        err += std::pow(y[i] - x[i], 2);
        sig += std::pow(x[i], 2);
    }
    EXPECT_LT(err / sig, 0.05);
    // Skipped while the hold is 0.
    z.hold = 0;
    std::int32_t s[1] = {777};
    antiresonator_run(z, anti, s, 1);
    EXPECT_EQ(s[0], 777);
}

// Measures the peak gain for a sine over the second half of the signal, once the filter has
// settled. The filter is passed by value, so the caller's state stays untouched and several tones
// can be measured on one design. An amplitude of 8000 leaves room for a gain of about 4 before
// 16-bit saturation.
double tone_gain(KlattLowPass lp, int rate, double hz) {
    std::vector<std::int16_t> x(4000);
    for (int i = 0; i < 4000; ++i) x[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * hz * i / rate));
    biquad_cascade(lp, 0, x.data(), 4000);
    double peak = 0;
    for (int i = 2000; i < 4000; ++i) peak = std::max(peak, std::abs(static_cast<double>(x[i])));
    return peak / 8000;
}

TEST(KlattLowPass, NoiseColouringByRate) {
    KlattLowPass lp{};
    // A nonzero start value proves that the set-up writes the 0 that marks the filter as off; the
    // cascade then passes samples through.
    lp.b0[0] = 5;
    noise_filter_init(lp, 11025);
    EXPECT_EQ(lp.b0[0], 0);
    std::int16_t x[3] = {100, -200, 300};
    biquad_cascade(lp, 0, x, 3);
    EXPECT_EQ(x[1], -200);

    noise_filter_init(lp, 22050);
    ASSERT_NE(lp.b0[0], 0);
    // Q24 coefficients worked from the design: gain isqrt(2^33) = 92681 on
    // section 1's b0.
    EXPECT_EQ(lp.b0[0], 4359635);
    EXPECT_EQ(lp.b0[1], 8578593);
    EXPECT_EQ(lp.a1[0], -2485);
    EXPECT_EQ(lp.a1[1], -3458);
    EXPECT_EQ(lp.a2[0], 663810);
    EXPECT_EQ(lp.a2[1], 7490401);
    // Gain sqrt(2) below the 5512 Hz corner, strong cut above it.
    EXPECT_NEAR(tone_gain(lp, 22050, 500), std::sqrt(2.0), 0.02);
    EXPECT_LT(tone_gain(lp, 22050, 10000), 0.02);
    EXPECT_NEAR(tone_gain(lp, 22050, 5512), std::sqrt(2.0) * std::sqrt(0.5), 0.06);  // -3 dB
}

TEST(KlattLowPass, InitSwitchesOffOutsideTheBand) {
    KlattLowPass lp{};
    lowpass_init(lp, 22050, 8000);
    EXPECT_NE(lp.b0[0], 0);
    EXPECT_NEAR(tone_gain(lp, 22050, 300), 1.0, 0.01);
    // The corner must lie above 0 and below half the rate: 11025 is exactly half of 22050 and
    // already switches the filter off. The first pass also shows that a live design is cleared.
    for (int corner : {0, -5, 11025, 20000}) {
        lowpass_init(lp, 22050, corner);
        EXPECT_EQ(lp.b0[0], 0) << corner;
    }
}

TEST(KlattLowPass, StateSetsAreIndependentAndOutputSaturates) {
    KlattLowPass lp{};
    lowpass_init(lp, 22050, 3000);
    std::int16_t a[64], b[64];
    for (int i = 0; i < 64; ++i) a[i] = b[i] = static_cast<std::int16_t>(i % 2 ? 32767 : -32768);
    biquad_cascade(lp, 0, a, 64);
    // If the two sets shared history, this run would start from where the first one ended and
    // differ from it.
    biquad_cascade(lp, 1, b, 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(a[i], b[i]);
    // A full-scale step overshoots: the output is limited, not wrapped.
    KlattLowPass step{};
    // The gain is 2.0 in Q16, so the step heads for 65534. Wrapped to 16 bits that would be -2.
    lowpass_design(step, 22050, 5512, 65536 * 2);
    std::int16_t s[40];
    for (auto& v : s) v = 32767;
    biquad_cascade(step, 0, s, 40);
    for (int i = 10; i < 40; ++i) EXPECT_EQ(s[i], 32767) << i;
}

TEST(KlattLowPass, QlmNoiseFlatSwitchesColouringOff) {
    // The variable is read once per process, so an earlier test could already have fixed the
    // setting; a fresh process avoids that.
    test::expect_in_fresh_process({{"QLM_NOISE", "flat"}}, [] {
        KlattLowPass lp{};
        noise_filter_init(lp, 22050);
        const bool off_first = lp.b0[0] == 0;
        unsetenv("QLM_NOISE");  // read once: later set-ups stay flat
        noise_filter_init(lp, 44100);
        return off_first && lp.b0[0] == 0;
    });
}

}  // namespace
}  // namespace lorvana
