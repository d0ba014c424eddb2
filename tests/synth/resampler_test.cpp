/*
 * Checks the conversion of 32-bit samples between rates, from the reading of its settings down to
 * single table coefficients. Signal tests build a Converter for a rate pair and a method, push
 * samples through in blocks and compare the collected output with hand-worked values, measured
 * tones or another converter's output. A resampler carries history and a fractional position from
 * block to block, so such comparisons start from a fresh or a reset one. The sinc tests also read
 * the coefficient table, which holds one row of 2 * half_width entries per phase.
 */
#include "synth/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "synth/resampler_sinc_table.h"
#include "synth_test_support.h"

namespace lorvana {
namespace {

using test::amplitude_at;
using test::sine;

// 1.0 as a coefficient with 30 fraction bits. It is 64 bits wide so that 4 * kUnity and products
// with samples do not overflow.
constexpr std::int64_t kUnity = std::int64_t{1} << 30;

// A resampler for in -> out with the given method, freed at scope exit.
struct Converter {
    Resampler r{};

    // A constructor cannot use ASSERT, which returns from the function, so a refused conversion is
    // reported here and the test body still runs on.
    Converter(std::int32_t in, std::int32_t out, std::int32_t method) {
        EXPECT_EQ(resampler_init(r.core, in, out, method), 1);
    }
    ~Converter() { resampler_free(r); }

    // The whole signal through resampler_process in blocks of `block` samples.
    std::vector<std::int32_t> convert(const std::vector<std::int32_t>& x, std::size_t block) {
        std::vector<std::int32_t> y;
        // The last block is cut to what is left of x. A block of 0 would never advance, so callers
        // pass at least 1.
        for (std::size_t at = 0; at < x.size(); at += block) {
            const std::size_t n = std::min(block, x.size() - at);
            ResamplerResult res{};
            // Lengths are in bytes on both sides, 4 to a sample. The result is copied into y
            // before the next call, so y does not depend on how long res.samples stays valid.
            EXPECT_EQ(resampler_process(r, x.data() + at, static_cast<std::int32_t>(n * 4), &res), 0);
            const auto* s = static_cast<const std::int32_t*>(res.samples);
            y.insert(y.end(), s, s + res.bytes / 4);
        }
        return y;
    }
};

// Frequency from the rising zero crossings of y[start, start + n).
double measured_frequency(const std::vector<std::int32_t>& y, double rate, int start, int n) {
    // Negative means that no crossing was seen yet; real crossing times are never below start,
    // which callers keep at 0 or above.
    double first = -1, last = -1;
    int crossings = 0;
    for (int i = start + 1; i < start + n; ++i) {
        if (y[i - 1] < 0 && y[i] >= 0) {
            // The crossing is placed between the two samples by a straight line: -3 followed by 1
            // gives i - 1 + 0.75. Without the fraction the result would be off by up to a sample
            // at both ends.
            const double t = (i - 1) + double(-y[i - 1]) / (y[i] - y[i - 1]);
            // The first crossing only opens the span, so crossings counts whole periods between
            // first and last.
            if (first < 0) first = t; else ++crossings;
            last = t;
        }
    }
    // With fewer than two crossings this is 0 / 0, a NaN, which EXPECT_NEAR reports as a failure.
    return crossings * rate / (last - first);
}

// A value that cannot be used gives the default and is not clamped to the nearest bound.
TEST(ResamplerSettings, ParsesEachVariableWithItsBoundsAndDefault) {
    struct Case { const char* text; std::int32_t value; };
    // Names match by case, so "Cubic" falls back to sinc just as an unset variable does.
    const Case methods[] = {
        {nullptr, kResampleSinc}, {"", kResampleSinc}, {"hold", kResampleHold},
        {"zeros", kResampleZeros}, {"linear", kResampleLinear}, {"cubic", kResampleCubic},
        {"Cubic", kResampleSinc}, {"sinc", kResampleSinc},
    };
    for (const Case& c : methods)
        EXPECT_EQ(parse_upsample_method(c.text), c.value) << (c.text ? c.text : "(unset)");
    // The bounds 8 and 256 are checked before an odd count is lowered: 255 becomes 254, but 257 is
    // refused and does not become 256. Trailing text refuses the whole value.
    const Case taps[] = {
        {nullptr, 192}, {"", 192}, {"8", 8}, {"9", 8}, {"255", 254}, {"256", 256},
        {"257", 192}, {"300", 192}, {"7", 192}, {"-8", 192}, {"64 taps", 192}, {"x", 192},
    };
    for (const Case& c : taps)
        EXPECT_EQ(parse_sinc_taps(c.text), c.value) << (c.text ? c.text : "(unset)");
    // Cutoffs are kept in ten-thousandths, rounded to nearest: 0.66666 is 6666.6 and becomes 6667.
    // The accepted range runs from 0.5 to 1.0 with both ends included.
    const Case cutoffs[] = {
        {nullptr, 9800}, {"", 9800}, {"0.5", 5000}, {"1.0", 10000}, {"1", 10000},
        {"0.66666", 6667}, {"0.49", 9800}, {"1.01", 9800}, {"nan", 9800}, {"0.9x", 9800},
    };
    for (const Case& c : cutoffs)
        EXPECT_EQ(parse_sinc_cutoff(c.text), c.value) << (c.text ? c.text : "(unset)");
}

TEST(ResamplerSettings, EnvironmentChoosesUpsamplingButNotDownsampling) {
    test::expect_in_fresh_process(
        {{"QLM_UPSAMPLE", "linear"}, {"QLM_SINC_TAPS", "300"}, {"QLM_SINC_CUTOFF", "0.75"}}, [] {
            // 300 taps lie above the bound and give the default 192, while 0.75 is taken as 7500:
            // one refused variable does not affect the others.
            const ResamplerSettings& s = resampler_settings();
            bool ok = s.upsample_method == kResampleLinear && s.sinc_taps == 192 &&
                      s.sinc_cutoff == 7500;
            Resampler r;
            resampler_construct(r);
            ok = ok && r.core.method == kResampleLinear;
            // 22050 samples of 4 bytes make the 88200 bytes a second in the format. Going down to
            // 11025 must pick sinc although linear is set, and the ratio of 2 widens the 96 taps
            // per side to 192.
            resampler_set_in_rate(r, AudioFormat{1, 1, 22050, 88200, 4, 32, 0});
            ok = ok && resampler_set_rates(r, AudioFormat{1, 1, 11025, 44100, 4, 32, 0}) == 0 &&
                 r.core.method == kResampleSinc && r.core.half_width == 192;
            // Going up again brings linear back, so the switch to sinc for the downward pair has
            // not replaced the chosen method.
            resampler_set_in_rate(r, AudioFormat{1, 1, 11025, 44100, 4, 32, 0});
            ok = ok && resampler_set_rates(r, AudioFormat{1, 1, 22050, 88200, 4, 32, 0}) == 0 &&
                 r.core.method == kResampleLinear;
            resampler_free(r);
            return ok;
        });
}

TEST(ResamplerSettings, OddTapCountFromEnvironmentIsLowered) {
    test::expect_in_fresh_process({{"QLM_SINC_TAPS", "9"}}, [] {
        ResamplerCore c{};
        // 9 is lowered to 8, which is 4 taps per side. Upsampling does not widen the kernel, so
        // half_width is 4 as well, and doubling needs 22050 / 11025 = 2 phases.
        const bool ok = resampler_init(c, 11025, 22050, kResampleSinc) == 1 && c.half_taps == 4 &&
                        c.half_width == 4 && c.phases == 2;
        resampler_free(c);
        return ok;
    });
}

TEST(BesselI0, MatchesTheSeriesAndKeepsTheLowBitOfItsArgument) {
    // Sums the power series of I0(8) in floating point. Each pass adds the current term and then
    // scales it to the next, so the terms run 1, 16, 64 and on until they no longer count.
    double exact = 0, term = 1;
    for (int k = 1; term > 1e-18; ++k) {
        exact += term;
        term *= 16.0 / (k * k);  // ((8/2)/k)^2
    }
    // Argument and result both carry 26 fraction bits.
    const double got = double(bessel_i0(std::int64_t{8} << 26)) / (1 << 26);
    EXPECT_NEAR(got, exact, exact * 1e-7);
    EXPECT_EQ(bessel_i0(0), 1 << 26);
    // The series term by term, each step rounded as written: I0(1) and I0(8).
    EXPECT_EQ(bessel_i0(std::int64_t{1} << 26), 84964242);
    // This is about 427.56 with 26 fraction bits, which no longer fits in 32 bits; the result has
    // to stay 64 bits wide.
    EXPECT_EQ(bessel_i0(std::int64_t{8} << 26), 28693341892);
    // x / 2k is rounded once: an odd argument is not the even one below it.
    for (std::int64_t x : {std::int64_t{1} << 26, std::int64_t{3} << 26, (std::int64_t{8} << 26) - 2})
        EXPECT_GT(bessel_i0(x + 1), bessel_i0(x)) << x;
}

// exact_phases holds the greatest common divisor of the two rates, here 11025, and the number of
// rows is the output rate divided by it, 22050 / 11025 = 2.
TEST(ResamplerSinc, DoublingRateHasTwoExactPhasesOfUnitRows) {
    Converter c(11025, 22050, kResampleSinc);
    const ResamplerCore& core = c.r.core;
    EXPECT_EQ(core.half_taps, 96);
    EXPECT_EQ(core.half_width, 96);
    EXPECT_EQ(core.exact_phases, 11025);
    EXPECT_EQ(core.phases, 2);
    for (int p = 0; p < 2; ++p) {
        std::int64_t sum = 0;
        for (int k = 0; k < 192; ++k) sum += core.table[p * 192 + k];
        EXPECT_EQ(sum, kUnity) << "row " << p;
    }
    // The input that coincides with the output carries the row's weight.
    EXPECT_GT(core.table[95], kUnity * 9 / 10);

    std::vector<std::int32_t> x = sine(1000, 11025, 8000, 1000);
    std::vector<std::int32_t> y(2000);
    EXPECT_EQ(resampler_output_count(core, 1000), 2000);
    EXPECT_EQ(resampler_run(c.r.core, x.data(), 1000, y.data()), 2000);
    // 1000 inputs give exactly 2000 outputs with no fraction left over, so the position is back at
    // 0 and the 55 samples that follow give exactly 110.
    EXPECT_EQ(core.position, 0);
    EXPECT_EQ(c.convert(std::vector<std::int32_t>(55, 7), 55).size(), 110u);
}

// Every coefficient of an 8-tap design, up and down, worked out step by step
// from the window, the row interpolation and the normalisation: a rounding
// or an index off anywhere in the construction shows here.
TEST(ResamplerSinc, EightTapRowsAreExact) {
    struct Case {
        std::int32_t in, out;
        std::vector<std::vector<std::int32_t>> rows;
    };
    // Going up, a row has 8 entries. Row 0 is symmetric about index 3, half_width - 1, which
    // leaves a 0 at its end; row 1 lies midway between two inputs and mirrors itself. Halving the
    // rate stretches the same design to 16 entries with a single phase. Each row adds up to
    // 1073741824.
    const Case cases[] = {
        {11025, 22050,
         {{1766146, -7902007, 16925507, 1052162532, 16925507, -7902007, 1766146, 0},
          {-2257580, 26557471, -131570023, 644141044, 644141044, -131570023, 26557471, -2257580}}},
        {22050, 11025,
         {{-1128873, 883008, 13279705, -3950715, -65789813, 8462136, 322094029, 526042870,
           322094029, 8462136, -65789813, -3950715, 13279705, 883008, -1128873, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.in << " -> " << k.out);
        ResamplerCore core{};
        // Taps and cutoff are passed explicitly, so the expected rows do not depend on the
        // environment's settings.
        ASSERT_EQ(resampler_init(core, k.in, k.out, kResampleSinc, 8, 9800), 1);
        ASSERT_EQ(core.phases, static_cast<std::int32_t>(k.rows.size()));
        const int taps = 2 * core.half_width;
        for (int p = 0; p < core.phases; ++p) {
            // The width has to match before the row is copied out, since p * taps is also the
            // stride from one row to the next.
            ASSERT_EQ(taps, static_cast<int>(k.rows[p].size()));
            EXPECT_EQ(std::vector<std::int32_t>(core.table + p * taps, core.table + (p + 1) * taps),
                      k.rows[p]) << "row " << p;
        }
        resampler_free(core);
    }
}

// Every row sums to exactly 1.0 after normalising, also one whose sum is 0
// (it cannot be scaled, so it only takes the correction).
TEST(ResamplerSinc, NormaliseRowScalesToUnityAndSurvivesAZeroSum) {
    const std::int32_t q30 = 1 << 30;
    struct Case { std::vector<std::int32_t> row, want; };
    // What rounding leaves over goes to the entry of largest magnitude, the first one among
    // equals. Three ones scale to 357913941 each, 1 short of the total, and the first takes it. In
    // {0, -5, 5} the sum is 0, so the whole 1.0 is added to the -5.
    const Case cases[] = {
        {{1, 2, 1}, {q30 / 4, q30 / 2, q30 / 4}},
        {{1, 1, 1}, {357913942, 357913941, 357913941}},
        {{3, -3, 0, 0}, {q30 + 3, -3, 0, 0}},
        {{0, 0, 0, 0}, {q30, 0, 0, 0}},
        {{0, -5, 5}, {0, q30 - 5, 5}},
    };
    for (const Case& k : cases) {
        std::vector<std::int32_t> row = k.row;
        normalise_row(row.data(), static_cast<int>(row.size()));
        EXPECT_EQ(row, k.want);
    }
}

TEST(ResamplerSinc, RowsSumToUnityForExactAndQuantisedPhases) {
    struct Case { std::int32_t in, out; std::int32_t phases, g; };
    // The rows number out / g as long as the table holds them all: 16000 / 25 = 640 and 44100 /
    // 100 = 441. The last two pairs have no common divisor and would need 44101 and 22051 rows;
    // they get 2048 quantised ones, marked by exact_phases 0.
    const Case cases[] = {
        {22050, 11025, 1, 11025}, {11025, 16000, 640, 25}, {8000, 44100, 441, 100},
        {11025, 44101, 2048, 0}, {44100, 22051, 2048, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.in << " -> " << k.out);
        Converter c(k.in, k.out, kResampleSinc);
        const ResamplerCore& core = c.r.core;
        EXPECT_EQ(core.phases, k.phases);
        EXPECT_EQ(core.exact_phases, k.g);
        const int taps = 2 * core.half_width;
        for (int p = 0; p < core.phases; ++p) {
            std::int64_t sum = 0, magnitude = 0;
            for (int t = 0; t < taps; ++t) {
                sum += core.table[p * taps + t];
                // Absolute weights below 2^32 in total, times inputs of at most 2^31 in magnitude,
                // stay below 2^63.
                magnitude += std::llabs(core.table[p * taps + t]);
            }
            ASSERT_EQ(sum, kUnity) << "row " << p;
            // Keeps the 64-bit tap sum in range for any 32-bit input.
            ASSERT_LT(magnitude, 4 * kUnity) << "row " << p;
        }
    }
}

TEST(Resampler, ConstantStaysConstantAndSaturates) {
    struct Case { std::int32_t in, out, method; };
    // Zero stuffing is left out, because its output alternates with zeros and never settles on a
    // constant.
    const Case cases[] = {
        {11025, 22050, kResampleHold},  {11025, 22050, kResampleLinear},
        {11025, 22050, kResampleCubic}, {11025, 22050, kResampleSinc},
        {11025, 16000, kResampleCubic}, {11025, 16000, kResampleSinc},
        {22050, 11025, kResampleSinc},  {11025, 44101, kResampleSinc},
    };
    for (const Case& k : cases) {
        for (std::int32_t level : {1000, -1000, 100000}) {
            SCOPED_TRACE(::testing::Message() << k.in << " -> " << k.out << " method "
                                              << k.method << " level " << level);
            Converter c(k.in, k.out, k.method);
            const std::vector<std::int32_t> y =
                c.convert(std::vector<std::int32_t>(2000, level), 333);
            // Of the three levels just 100000 lies outside 16 bits, so clamping at the top is
            // enough for the expected value.
            const std::int32_t want = std::min(level, 32767);
            // Once the history is full of the constant.
            const std::size_t settled = 600 * std::size_t(k.out) / k.in;
            for (std::size_t i = settled; i < y.size(); ++i) ASSERT_EQ(y[i], want) << i;
        }
    }
}

TEST(Resampler, ZeroStuffingPutsEachInputOnceAndZerosBetween) {
    Converter c(11025, 22050, kResampleZeros);
    // The block of 3 splits the signal into 3 + 1 samples, so the pattern has to carry on across a
    // block border. Inputs keep their value without any gain for the zeros, and 40000 saturates.
    const std::vector<std::int32_t> y = c.convert({5, -6, 7, 40000}, 3);
    EXPECT_EQ(y, (std::vector<std::int32_t>{5, 0, -6, 0, 7, 0, 32767, 0}));
}

// Short inputs after a silent history, worked out by hand; the halves
// (2.5, -2.5, 187.5) round away from zero.
TEST(Resampler, InterpolatorsRoundAsWritten) {
    struct Case {
        std::int32_t out, method;
        std::vector<std::int32_t> x, y;
    };
    // When doubling, linear output j lies at input j / 2 - 1, so j = 3 reads halfway between 0 and
    // 5, 2.5, and gives 3. Cubic lies 2 inputs late: j = 5 falls midway between 100 and 200 with
    // neighbours 0 and -300, (9 * 100 + 9 * 200 + 300) / 16 = 187.5, giving 188.
    const Case cases[] = {
        {22050, kResampleLinear, {0, 5, -10, 3}, {0, 0, 0, 3, 5, -3, -10, -4}},
        {16000, kResampleLinear, {0, 1000, -1000, 7}, {0, 0, 378, 866, -513, -552}},
        {22050, kResampleCubic, {100, 200, -300, 50}, {0, -6, 0, 44, 100, 188, 200, -66}},
        {16000, kResampleCubic, {100, 200, -300, 50, 7, 0}, {0, -7, 31, 108, 217, -28, -293, 1, 50}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "11025 -> " << k.out << " method " << k.method);
        Converter c(11025, k.out, k.method);
        EXPECT_EQ(c.convert(k.x, k.x.size()), k.y);
    }
}

TEST(Resampler, BlockSizeDoesNotChangeTheOutput) {
    struct Case { std::int32_t in, out, method; };
    const Case cases[] = {
        {11025, 22050, kResampleHold},  {11025, 22050, kResampleZeros},
        {11025, 16000, kResampleLinear}, {11025, 16000, kResampleCubic},
        {11025, 16000, kResampleSinc},  {22050, 16000, kResampleSinc},
        {11025, 44101, kResampleSinc},
    };
    const std::vector<std::int32_t> x = sine(440, 11025, 20000, 3000);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.in << " -> " << k.out << " method " << k.method);
        // Three converters, because each one's history and position belong to a single pass over
        // x.
        Converter whole(k.in, k.out, k.method);
        Converter pieces(k.in, k.out, k.method);
        Converter tiny(k.in, k.out, k.method);
        const auto a = whole.convert(x, x.size());
        // The count is rounded up: 3000 * 16000 / 11025 is 4353.7, so 4354 samples come out.
        EXPECT_EQ(std::int64_t(a.size()), (std::int64_t(x.size()) * k.out + k.in - 1) / k.in);
        EXPECT_EQ(pieces.convert(x, 700), a);  // more than the history at once
        // Blocks of 3 are far shorter than the sinc kernel, so nearly everything is read from
        // history, and at 11025 to 16000 a block yields sometimes 4 and sometimes 5 outputs.
        EXPECT_EQ(tiny.convert(x, 3), a);
    }
}

TEST(ResamplerSinc, RunWeighsInputsByTheCoefficientAtTheirOffset) {
    Converter c(11025, 22050, kResampleSinc);
    const std::int32_t hw = c.r.core.half_width;
    constexpr int kAt = 300;  // the impulse
    constexpr std::int64_t kLevel = 32767;
    // 600 inputs give 1200 outputs. The impulse at 300 touches outputs from about 600 to 984, so
    // its whole response fits.
    std::vector<std::int32_t> x(600, 0);
    x[kAt] = kLevel;
    const std::vector<std::int32_t> y = c.convert(x, x.size());
    int nonzero = 0;
    for (int j = 0; j < static_cast<int>(y.size()); ++j) {
        // Output j lies at j / 2 input samples, hw inputs late.
        const std::int32_t coef = resampler_coefficient(c.r.core, 2 * kAt - j + 2 * hw, 2);
        // Integer division truncates toward zero, so half a unit is added with the sign of the
        // product to round halves away from zero. kLevel is positive, hence the sign of coef
        // decides.
        ASSERT_EQ(y[j], (coef * kLevel + (coef >= 0 ? 1 : -1) * (kUnity / 2)) / kUnity) << j;
        nonzero += coef != 0;
    }
    // Guards against a lookup that answers 0 everywhere, which would match a silent output. Of the
    // 4 * 96 = 384 possible offsets more than 376 must carry weight.
    EXPECT_GT(nonzero, 4 * hw - 8);
    EXPECT_EQ(resampler_coefficient(c.r.core, 1, 3), 0);        // between phases
    EXPECT_EQ(resampler_coefficient(c.r.core, -2 * hw, 2), 0);  // out of reach
    EXPECT_EQ(resampler_coefficient(c.r.core, 0, 0), 0);

    // Quantised phases have no exact row for an offset, and other methods than sinc have no such
    // coefficients, so both answer 0 even at the centre.
    Converter quantised(11025, 44101, kResampleSinc);
    EXPECT_EQ(resampler_coefficient(quantised.r.core, 0, 1), 0);
    Converter linear(11025, 22050, kResampleLinear);
    EXPECT_EQ(resampler_coefficient(linear.r.core, 0, 1), 0);
}

// A 1 kHz sine doubled in rate keeps its frequency and its level (times the
// method's response at 1 kHz: cos(pi f / 22050) for hold, its square for
// linear, 1/2 for zero stuffing), and its image at 11025 - 1000 Hz falls by
// at least the method's attenuation.
TEST(Resampler, DoublingKeepsASineAndAttenuatesItsImage) {
    struct Case { std::int32_t method; double level; double image_db; };
    // At 1 kHz hold passes cos(0.1425) = 0.9899 and lets sin(0.1425) = 0.142 of the image through,
    // a gap of 16.9 dB; linear squares both and doubles it. Zero stuffing leaves tone and image
    // equally strong, hence a bound just below 0 dB.
    const Case cases[] = {
        {kResampleHold, 0.9899, 16.5},  {kResampleZeros, 0.5, -0.1},
        {kResampleLinear, 0.9798, 33.5}, {kResampleCubic, 0.9988, 58},
        {kResampleSinc, 1.0, 95},
    };
    constexpr double kAmplitude = 10000;
    const std::vector<std::int32_t> x = sine(1000, 11025, kAmplitude, 4000);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << k.method);
        Converter c(11025, 22050, k.method);
        const std::vector<std::int32_t> y = c.convert(x, 512);
        // 4410 samples at 22050 Hz hold whole periods of both tones.
        const double tone = amplitude_at(y, 1000, 22050, 1000, 4410);
        const double image = amplitude_at(y, 11025 - 1000, 22050, 1000, 4410);
        EXPECT_NEAR(tone, k.level * kAmplitude, 5);
        EXPECT_GT(20 * std::log10(tone / image), k.image_db);
        // Zero-stuffed output has a 0 after each negative sample, which would count as a rising
        // crossing every time.
        if (k.method != kResampleZeros) {
            EXPECT_NEAR(measured_frequency(y, 22050, 1000, 4410), 1000, 0.5);
        }
    }
}

TEST(ResamplerSinc, HalvingRateRemovesWhatLiesAboveTheNewNyquist) {
    Converter c(22050, 11025, kResampleSinc);
    EXPECT_EQ(c.r.core.half_width, 192);
    std::vector<std::int32_t> x = sine(1000, 22050, 8000, 8000);
    const std::vector<std::int32_t> high = sine(7000, 22050, 8000, 8000);
    // Two tones of 8000 peak at 16000 at most, so saturation cannot add components of its own.
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += high[i];
    const std::vector<std::int32_t> y = c.convert(x, 1024);
    ASSERT_EQ(y.size(), 4000u);
    // 7000 Hz would fold to 4025 Hz.
    EXPECT_NEAR(amplitude_at(y, 1000, 11025, 1000, 2205), 8000, 100);
    EXPECT_LT(amplitude_at(y, 4025, 11025, 1000, 2205), 8000 * 1e-3);
}

TEST(Resampler, RefusesConversionsItCannotServe) {
    Resampler r;
    resampler_construct(r);
    const AudioFormat f16000{1, 1, 16000, 64000, 4, 32, 0};
    const AudioFormat f22050{1, 1, 22050, 88200, 4, 32, 0};
    struct Case { std::int32_t in; const AudioFormat* out; int answer; };
    const Case cases[] = {
        {44100, &f16000, -1}, {0, &f16000, -1}, {-8000, &f16000, -1},
        {44100, &f22050, 0}, {8000, &f22050, 0},
    };
    // One resampler goes through all the cases, so the accepted pairs at the end also show that an
    // earlier refusal does not stick.
    for (const Case& k : cases) {
        resampler_set_in_rate(r, AudioFormat{1, 1, k.in, 0, 4, 32, 0});
        EXPECT_EQ(resampler_set_rates(r, *k.out), k.answer) << k.in << " -> " << k.out->rate;
    }
    resampler_free(r);

    ResamplerCore core{};
    // resampler_init answers 0 for a refusal, where resampler_set_rates answers -1 and uses 0 for
    // success.
    EXPECT_EQ(resampler_init(core, 44100, 16000, kResampleSinc), 0);  // beyond the history
    EXPECT_EQ(core.table, nullptr);
    EXPECT_EQ(resampler_init(core, 11025, 0, kResampleHold), 0);
}

TEST(Resampler, EqualRatesAndEmptyInputPassTheBufferThrough) {
    Resampler r;
    resampler_construct(r);
    std::int32_t samples[3] = {1, 2, 3};
    ResamplerResult res{};
    // No rates were set, so there is nothing to convert: the result points at the caller's own
    // buffer and no copy is made.
    ASSERT_EQ(resampler_process(r, samples, 12, &res), 0);
    EXPECT_EQ(res.samples, samples);
    EXPECT_EQ(res.bytes, 12);
    EXPECT_EQ(resampler_latency(r), 0);
    resampler_free(r);

    Converter c(11025, 22050, kResampleSinc);
    ASSERT_EQ(resampler_process(c.r, samples, 0, &res), 0);
    EXPECT_EQ(res.samples, samples);
    EXPECT_EQ(res.bytes, 0);
}

TEST(Resampler, LatencyAndHalfWidthFollowTheMethod) {
    struct Case { std::int32_t method, latency, half_width; };
    // Latency counts output samples: the half width times out / in, so 96 inputs become 192 when
    // doubling.
    const Case cases[] = {
        {kResampleHold, 0, 0}, {kResampleZeros, 0, 0}, {kResampleLinear, 2, 1},
        {kResampleCubic, 4, 2}, {kResampleSinc, 192, 96},
    };
    for (const Case& k : cases) {
        Converter c(11025, 22050, k.method);
        EXPECT_EQ(resampler_latency(c.r), k.latency) << k.method;
        EXPECT_EQ(resampler_half_width(c.r.core), k.half_width) << k.method;
    }
}

TEST(Resampler, ResetForgetsHistoryAndPosition) {
    const std::vector<std::int32_t> x = sine(700, 11025, 12000, 900);
    Converter fresh(11025, 16000, kResampleSinc);
    Converter used(11025, 16000, kResampleSinc);
    // 777 inputs do not come out at a whole number of outputs, 777 * 640 / 441 = 1127.6, so this
    // leaves a fractional position as well as a filled history for the reset to clear.
    used.convert(sine(300, 11025, 9000, 777), 777);
    resampler_reset(used.r);
    EXPECT_EQ(used.r.core.position, 0);
    EXPECT_EQ(used.convert(x, 900), fresh.convert(x, 900));
}

}  // namespace
}  // namespace lorvana
