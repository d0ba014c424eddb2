// Coefficient, tilt and flutter tables of the synthesizer.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "synth/klatt_tables.h"

namespace lorvana {
namespace {

// Compares the synthesizer's 16-bit fixed-point tables with values worked out from their formulas.
// Rounding and clamping come first, since the later expectations build on clampSample.
// resonatorCoefficients then fills caller-owned buffers, which are held against the built-in 11025
// and 8000 Hz tables and probed for its limits and refusals. The tilt and flutter tables have no
// generator here, so they are pinned by sample entries and by properties that a mistyped number
// would upset.
TEST(KlattTables, ClampSample) {
    EXPECT_EQ(clampSample(1.0), 32767);
    EXPECT_EQ(clampSample(32767.0 / 32768), 32767);
    EXPECT_EQ(clampSample(-1.0), -32768);
    EXPECT_EQ(clampSample(-2.0), -32768);
    EXPECT_EQ(clampSample(0.5 / 32768), 1);    // halves away from zero
    EXPECT_EQ(clampSample(-0.5 / 32768), -1);
    EXPECT_EQ(clampSample(0.4 / 32768), 0);
}

TEST(KlattTables, BuiltInTablesFollowTheRule) {
    std::vector<std::int16_t> bw(kBandwidthTableSize), fr(kFrequencyTableSize);
    ASSERT_EQ(resonatorCoefficients(11025, bw.data(), fr.data(), 5000), 1);
    for (int i = 0; i < kBandwidthTableSize; ++i) ASSERT_EQ(klatt_bandwidth_table_11025()[i], bw[i]) << i;
    for (int i = 0; i < kFrequencyTableSize; ++i) ASSERT_EQ(klatt_frequency_table_11025()[i], fr[i]) << i;
    // exp(-0.00285) * 32768 is 32674.76, which rounds up to 32675.
    EXPECT_EQ(klatt_bandwidth_table_11025()[0], 32675);  // exp(-pi 10 / 11025)
    // cos(2 pi 10 / 11025) * 32768 is 32767.47, so this 32767 comes from rounding and not from the
    // clamp.
    EXPECT_EQ(klatt_frequency_table_11025()[0], 32767);

    ASSERT_EQ(resonatorCoefficients(8000, bw.data(), fr.data(), 5000), 1);
    for (int i = 0; i < kBandwidthTableSize; ++i) ASSERT_EQ(klatt_bandwidth_table_8000()[i], bw[i]) << i;
    // Every frequency entry by the rule except 3992 and 4008 Hz, which hold -32768.
    const std::int16_t* f8 = klatt_frequency_table_8000();
    // Entry 0 stands for 10 Hz, hence the offset of 10 in each index.
    for (int f = 10; f <= 5000; ++f) {
        if (f == 3992 || f == 4008) continue;
        ASSERT_EQ(f8[f - 10], fr[f - 10]) << f;
    }
    // The rule gives -32767.35 at 3992 Hz, which rounds to -32767, while the built-in table
    // already holds -32768 there. Regenerating that table from the rule would change both
    // exceptions, and with them the coefficients used at 8000 Hz.
    EXPECT_EQ(fr[3992 - 10], -32767);
    EXPECT_EQ(f8[3992 - 10], -32768);
    EXPECT_EQ(f8[4008 - 10], -32768);
    EXPECT_EQ(f8[4000 - 10], -32768);
    EXPECT_EQ(f8[3991 - 10], -32767);
}

TEST(KlattTables, ComputedTablesAndRefusals) {
    // One element more than the function may fill, preset to 7, so that a write past either
    // table's end shows up.
    std::vector<std::int16_t> bw(kBandwidthTableSize + 1, 7), fr(kWideFrequencyTableSize + 1, 7);
    ASSERT_EQ(resonatorCoefficients(22050, bw.data(), fr.data(), 10000), 1);
    EXPECT_EQ(fr[kWideFrequencyTableSize - 1], clampSample(std::cos(2 * std::numbers::pi * 10000 / 22050)));
    EXPECT_EQ(fr[kWideFrequencyTableSize], 7);  // nothing past the limit
    EXPECT_EQ(bw[kBandwidthTableSize], 7);
    EXPECT_EQ(bw[kBandwidthTableSize - 1], clampSample(std::exp(-std::numbers::pi * 4000 / 22050)));

    // Buffers preset to 7 show that a refused call writes nothing, even when only one of the two
    // pointers is null. The accepted calls come last because they overwrite the 7s. Rates 8000 and
    // 44100 are the inclusive ends of the range.
    std::vector<std::int16_t> b2(kBandwidthTableSize, 7), f2(kFrequencyTableSize, 7);
    EXPECT_EQ(resonatorCoefficients(7999, b2.data(), f2.data(), 5000), 0);
    EXPECT_EQ(resonatorCoefficients(44101, b2.data(), f2.data(), 5000), 0);
    EXPECT_EQ(resonatorCoefficients(16000, b2.data(), f2.data(), 4999), 0);
    EXPECT_EQ(resonatorCoefficients(16000, nullptr, f2.data(), 5000), 0);
    EXPECT_EQ(resonatorCoefficients(16000, b2.data(), nullptr, 5000), 0);
    for (int i = 0; i < kBandwidthTableSize; ++i) ASSERT_EQ(b2[i], 7);
    for (int i = 0; i < kFrequencyTableSize; ++i) ASSERT_EQ(f2[i], 7);
    EXPECT_EQ(resonatorCoefficients(44100, b2.data(), f2.data(), 5000), 1);
    EXPECT_EQ(resonatorCoefficients(8000, b2.data(), f2.data(), 5000), 1);
}

TEST(KlattTables, TiltTables) {
    EXPECT_EQ(sizeof(kTiltCutoff) / sizeof(kTiltCutoff[0]), 36u);
    EXPECT_EQ(sizeof(kTiltTable11025) / sizeof(kTiltTable11025[0]), 36u);
    EXPECT_EQ(sizeof(kTiltTable8000) / sizeof(kTiltTable8000[0]), 36u);
    EXPECT_EQ(kTiltCutoff[0], 5000);
    EXPECT_EQ(kTiltCutoff[13], 1806);
    EXPECT_EQ(kTiltCutoff[35], 469);
    const KlattTiltEntry e1 = kTiltTable11025[1];
    EXPECT_EQ(e1.a, 29039); EXPECT_EQ(e1.b, 5123); EXPECT_EQ(e1.c, -1399);
    EXPECT_EQ(e1.a_scale, 0); EXPECT_EQ(e1.b_scale, 0);
    const KlattTiltEntry e35 = kTiltTable11025[35];
    EXPECT_EQ(e35.a, 1183); EXPECT_EQ(e35.b, 29051); EXPECT_EQ(e35.c, -25956); EXPECT_EQ(e35.b_scale, 1);
    const KlattTiltEntry g16 = kTiltTable8000[16];
    EXPECT_EQ(g16.a, 10318); EXPECT_EQ(g16.b, 16390); EXPECT_EQ(g16.c, -10047); EXPECT_EQ(g16.b_scale, 1);
    // The last three 8000 Hz entries share the same a although their cut-offs still fall, so the
    // repetition is expected.
    for (int i = 33; i < 36; ++i) {
        EXPECT_EQ(kTiltTable8000[i].a, 2142);
        EXPECT_EQ(kTiltCutoff[i - 1] > kTiltCutoff[i], true);
    }
    // Every entry is a low-pass of about unity gain at 0 Hz, and the cut-offs
    // fall: a transcription slip shows here.
    for (const KlattTiltEntry* t : {kTiltTable11025, kTiltTable8000})
        for (int i = 0; i < 36; ++i) {
            // A scale of 1 doubles its coefficient, which lets b exceed the 16-bit range. Entry 35
            // at 11025 Hz gives 1183 + 2 * 29051 - 25956 = 33329, which is 561 above unity and
            // within the tolerance.
            const int dc = t[i].a * (1 << t[i].a_scale) + t[i].b * (1 << t[i].b_scale) + t[i].c;
            EXPECT_NEAR(dc, 32768, 1100) << i;
            EXPECT_LT(t[i].c, 1) << i;
            if (i > 0) {
                EXPECT_LT(kTiltCutoff[i], kTiltCutoff[i - 1]) << i;
            }
        }
}

TEST(KlattTables, Flutter) {
    int count[8] = {};
    for (int i = 0; i < 51; ++i) ++count[kFlutterTable[i]];
    // The seven counts add up to 51, the number of entries read, so no entry can be 7.
    EXPECT_EQ(count[0], 6);  // 0 .. 4 and 50
    EXPECT_EQ(count[1], 5);
    EXPECT_EQ(count[2], 6);
    EXPECT_EQ(count[3], 5);
    EXPECT_EQ(count[4], 7);
    EXPECT_EQ(count[5], 9);
    EXPECT_EQ(count[6], 13);
    // Counts can't notice two entries changing places, so a few positions are pinned as well.
    EXPECT_EQ(kFlutterTable[50], 0);
    EXPECT_EQ(kFlutterTable[37], 6);
    EXPECT_EQ(kFlutterRates[0], 2615);
    EXPECT_EQ(kFlutterRates[1], 1462);
    EXPECT_EQ(kFlutterRates[2], 968);
}

}  // namespace
}  // namespace lorvana
