// The frame loop: holds, branches, output, robustness and other rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "synth/klatt_fixed.h"
#include "synth/klatt_resonator.h"
#include "synth/klatt_tables.h"
#include "synth_test_support.h"

namespace lorvana {
namespace {

namespace kp = klatt_param;
using test::Synth;

TEST(KlattHolds, SilenceAfterTheCascadeRingsOut) {
    // 5 ms frames give blocks of 55 samples that last 4 ms: the 20 ms hold
    // is gone after 5 frames. The rules' 1 ms frames give 11 samples, short
    // of a millisecond, which still count one each: gone after 20.
    struct Case {
        std::int32_t ui;
        std::size_t samples;
        int frames_to_silence;
    };
    for (const Case c : {Case{5, 55, 5}, Case{1, 11, 20}}) {
        SCOPED_TRACE(c.ui);
        Synth s;
        KlattFrame voiced = test::vowel();
        voiced[kp::ui] = c.ui;
        s.frames(voiced, 50 / c.ui);
        KlattFrame quiet = voiced;
        quiet[kp::av] = 0;
        const auto first = s.frame(quiet);
        EXPECT_NE(*std::max_element(first.begin(), first.end()), 0);
        s.frames(quiet, c.frames_to_silence - 2);
        EXPECT_GT(s.h->voicing_hold, 0);
        s.frame(quiet);
        EXPECT_EQ(s.h->voicing_hold, 0);
        for (int i = 0; i < 3; ++i) {
            const auto y = s.frame(quiet);
            ASSERT_EQ(y.size(), c.samples);
            for (std::int32_t v : y) ASSERT_EQ(v, 0);
        }
    }
}

TEST(KlattHolds, ZeroDurationFrameCountsAndKeepsBookkeeping) {
    Synth s;
    s.frames(test::vowel(), 2);
    KlattFrame f = test::vowel(1000, 800, 1300);
    f[kp::ui] = 0;
    const size_t before = s.out.blocks.size();
    EXPECT_EQ(KlattSynthFrame(s.h, &f), 1);
    EXPECT_EQ(s.out.blocks.size(), before);
    EXPECT_EQ(s.h->frame_count, 3);
    EXPECT_EQ(s.h->res[klatt_slot::cascade(1)].prev_f, 800);
    EXPECT_EQ(s.h->res[klatt_slot::cascade(1)].frames_active, 3);
}

TEST(KlattHolds, EqualPoleAndZeroTakeNoPart) {
    KlattFrame a = test::vowel(), b = test::vowel();
    b[kp::fnp] = b[kp::fnz] = 500;
    b[kp::bnp] = b[kp::bnz] = 150;
    b[kp::ftp] = b[kp::ftz] = 900;
    Synth sa, sb;
    EXPECT_EQ(sa.frames(a, 6), sb.frames(b, 6));
    EXPECT_EQ(sb.h->res[klatt_slot::nasal_pole].hold, 0);
    EXPECT_EQ(sb.h->res[klatt_slot::nasal_zero].hold, 0);
    // Apart, they change the sound.
    b[kp::fnz] = 700;
    Synth sc;
    EXPECT_NE(sa.frames(a, 6), sc.frames(b, 6));
    EXPECT_NE(sc.h->res[klatt_slot::nasal_zero].hold, 0);
}

KlattFrame fricative() {
    KlattFrame f = kKlattDefaultFrame;
    f[kp::av] = 0;
    f[kp::f0] = 0;
    f[kp::af] = 60;
    for (int m = 1; m <= 5; ++m) f[kp::parallel_a(m)] = 50;
    return f;
}

TEST(KlattParallel, SignsAlternateByFormant) {
    Synth s;
    s.frame(fricative());
    // Formant 1 sits so low and narrow that its input coefficient rounds to
    // 0 at this level; the others carry the sign of their place.
    EXPECT_EQ(s.h->res[klatt_slot::parallel(1)].a, 0);
    for (int m = 2; m <= 5; ++m) {
        const int a = s.h->res[klatt_slot::parallel(m)].a;
        if (m % 2)
            EXPECT_GT(a, 0) << m;
        else
            EXPECT_LT(a, 0) << m;
    }
    // The sign does not depend on the others being active.
    KlattFrame f = fricative();
    f[kp::a2f] = 0;
    f[kp::a4f] = 0;
    Synth t;
    t.frame(f);
    EXPECT_GT(t.h->res[klatt_slot::parallel(3)].a, 0);
    EXPECT_GT(t.h->res[klatt_slot::parallel(5)].a, 0);
}

TEST(KlattParallel, FormantRingsWithoutFricationUntilItsAmplitudeEnds) {
    Synth s;
    s.frames(fricative(), 3);
    KlattFrame f = fricative();
    f[kp::af] = 0;  // amplitudes stay nonzero
    const auto y = s.frame(f);
    EXPECT_NE(*std::max_element(y.begin(), y.end()), 0);
    EXPECT_EQ(s.h->res[klatt_slot::parallel(2)].hold, 20);
    EXPECT_EQ(s.h->frication_hold, 16);
    f[kp::a2f] = 0;
    s.frame(f);
    EXPECT_EQ(s.h->res[klatt_slot::parallel(2)].hold, 16);  // its own hold runs down
    EXPECT_EQ(s.h->res[klatt_slot::parallel(1)].hold, 16);  // the frication hold at set-up, kept
    EXPECT_EQ(s.h->frication_hold, 12);
    s.frames(f, 3);
    EXPECT_EQ(s.h->frication_hold, 0);
    s.frame(f);  // no frication hold: every parallel formant stops
    for (int m = 1; m <= 5; ++m) EXPECT_EQ(s.h->res[klatt_slot::parallel(m)].hold, 0);
}

TEST(KlattOutput, GainEnableAndSaturation) {
    const KlattFrame f = test::vowel();
    Synth full, half, muted, loud;
    KlattSetGain(half.h, 50);
    KlattSetGain(loud.h, 100000);
    KlattSetOutputEnable(muted.h, 0);
    const auto a = full.frames(f, 8), b = half.frames(f, 8), c = loud.frames(f, 8);
    muted.frames(f, 8);
    ASSERT_EQ(a.size(), b.size());
    bool hit_top = false, hit_bottom = false;
    // The product is limited to 32 bits, not wrapped; the 16-bit saturation
    // is the sample sink's.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i], a[i] * 50 / 100);
        EXPECT_EQ(c[i], clamp32(std::int64_t{a[i]} * 1000));
        hit_top |= c[i] > 32767;
        hit_bottom |= c[i] < -32768;
    }
    EXPECT_TRUE(hit_top);
    EXPECT_TRUE(hit_bottom);
    EXPECT_TRUE(muted.out.samples.empty());
    EXPECT_EQ(KlattPeakSample(muted.h), KlattPeakSample(full.h));
    std::int32_t peak = 0;
    for (std::int32_t v : a) peak = std::max(peak, std::abs(v));
    EXPECT_EQ(KlattPeakSample(full.h), peak);
}

// The gain applies to the 32-bit sample, which is not saturated before it:
// a loud passage at half gain is half as loud, not clipped at half scale.
TEST(KlattOutput, GainBeforeTheOneSaturation) {
    KlattConstParams p = test::const_params();
    KlattFrame f = test::vowel();
    f[kp::b1] = f[kp::b2] = 20;  // narrow formants ring loud
    Synth unshifted(p), half(p);
    KlattSetOutputShift(unshifted.h, 4);  // V itself, 16 times the output scale
    KlattSetGain(half.h, 50);
    const auto v = unshifted.frames(f, 8), y = half.frames(f, 8);
    ASSERT_EQ(v.size(), y.size());
    int beyond = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::int64_t sample = v[i] >> 4;
        beyond += sample > 32767 || sample < -32768;
        ASSERT_EQ(y[i], sample * 50 / 100) << i;
    }
    EXPECT_GT(beyond, 0);  // the case that clipped before the gain
    EXPECT_GT(KlattPeakSample(half.h), 32767);  // the sample before gain and saturation
}

TEST(KlattOutput, ExactResonatorsAndUnshiftedOutput) {
    Synth plain, wide;
    KlattSetExactResonators(wide.h, 1);
    KlattSetOutputShift(wide.h, 4);
    const auto a = plain.frames(test::vowel(), 6);
    const auto b = wide.frames(test::vowel(), 6);
    ASSERT_EQ(a.size(), b.size());
    // 16 times the scale, and the exact products stay close to the scaled
    // ones (within a few percent of the signal's energy).
    double err = 0, sig = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = b[i] / 16.0 - a[i];
        err += d * d;
        sig += static_cast<double>(a[i]) * a[i];
    }
    EXPECT_LT(err / sig, 0.01);
    EXPECT_GT(sig, 0);
}

// Frames with any 32-bit values (short frames, to stay fast) are
// synthesized and delivered (limited to 32 bits; the sink saturates them to
// 16); the sanitizer build checks that no arithmetic on the way is
// undefined. The level offsets are the largest a rule program
// can pass (16-bit).
TEST(KlattRobustness, ArbitraryFrameValues) {
    test::ArbitraryFrames frames;
    std::vector<std::int16_t> bw(kBandwidthTableSize), fr(kFrequencyTableSize);
    ASSERT_EQ(resonatorCoefficients(16000, bw.data(), fr.data(), 5000), 1);
    for (int rate : {11025, 8000, 16000}) {
        for (int cascade : {5, 8}) {
            KlattConstParams p = test::const_params(rate, cascade);
            p.voicing_db = p.common_db = p.aspiration_db = p.frication_db = 32767;
            test::Synth s(p);
            KlattSetTables(s.h, bw.data(), fr.data());
            KlattSetUpperFormantLimit(s.h, 10000);
            for (int i = 0; i < 300; ++i) {
                if (i == 150) {
                    p.voicing_db = p.common_db = p.aspiration_db = p.frication_db = -32768;
                    KlattSetConstParms(s.h, p);
                    KlattOpen(s.h);
                }
                const KlattFrame f = frames.next(i);
                ASSERT_EQ(KlattSynthFrame(s.h, &f), 1);
            }
            EXPECT_FALSE(s.out.samples.empty());
        }
    }
}

// Levels at the ends of the 32-bit range sound as their true sums: no
// source falls silent because a sum wrapped, and a huge f0 with flutter
// stays huge.
TEST(KlattRobustness, ExtremeLevelsActAsTheirTrueSums) {
    KlattConstParams p = test::const_params();
    p.voicing_db = p.common_db = p.aspiration_db = p.frication_db = 10;
    KlattFrame base = test::vowel();
    base[kp::ab] = 40;
    for (int m = 1; m <= 5; ++m) base[kp::parallel_a(m)] = 40;
    for (int source : {kp::av, kp::ah, kp::af, kp::ab, kp::a3f}) {
        SCOPED_TRACE(source);
        KlattFrame loud = base, huge = base;
        loud[kp::af] = huge[kp::af] = 30;
        loud[source] = 130;
        huge[source] = INT32_MAX;
        test::Synth a(p), b(p);
        EXPECT_EQ(a.frames(loud, 6), b.frames(huge, 6));
    }
    KlattFrame f = test::vowel(INT32_MAX);
    f[kp::fl] = 32767;
    test::Synth s;
    for (int i = 0; i < 40; ++i) {
        s.frame(f);
        ASSERT_GT(s.h->f0, INT32_MAX / 2) << i;
    }
}

TEST(KlattOtherRates, TablesOfTheOwnerAndTiltFromThem) {
    std::vector<std::int16_t> bw(kBandwidthTableSize), fr(kFrequencyTableSize);
    ASSERT_EQ(resonatorCoefficients(16000, bw.data(), fr.data(), 5000), 1);
    test::Synth s(test::const_params(16000), false);
    KlattSetTables(s.h, bw.data(), fr.data());
    KlattSetConstParms(s.h, test::const_params(16000));
    ASSERT_EQ(KlattOpen(s.h), 1);
    EXPECT_NE(s.h->noise_filter.b0[0], 0);  // noise coloured above 11025 Hz
    KlattFrame f = test::vowel();
    f[kp::tl] = 10;
    f[kp::ah] = 40;
    const auto y = s.frames(f, 4);
    EXPECT_EQ(y.size(), 4u * 80);
    EXPECT_NE(*std::max_element(y.begin(), y.end()), 0);
    // Tilt from the tables: bandwidth = cut-off, frequency = 3/8 of it.
    KlattResonator want{};
    set_resonator(want, bw[2157 - 10], fr[((2157 * 3) >> 3) - 10]);
    EXPECT_EQ(s.h->res[klatt_slot::tilt].a, want.a);
    EXPECT_EQ(s.h->res[klatt_slot::tilt].b, want.b);
    EXPECT_EQ(s.h->res[klatt_slot::tilt].c, want.c);
    // A second synthesizer's noise low-pass replaces the default colouring.
    KlattSetNoiseLowpass(s.h, 16000, 0);
    EXPECT_EQ(s.h->noise_filter.b0[0], 0);
}

}  // namespace
}  // namespace lorvana
