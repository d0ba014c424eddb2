// The frame loop: pitch periods, carried phases, holds, branches and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "klatt_test_support.h"
#include "synth/klatt_glottal.h"
#include "synth/klatt_resonator.h"
#include "synth/klatt_tables.h"

namespace lorvana {
namespace {

namespace kp = klatt_param;
using test::Synth;

KlattConstParams source_only() {
    KlattConstParams p = test::const_params();
    p.source_only = 1;
    return p;
}

TEST(KlattPeriod, BookkeepingAt100Hz) {
    Synth s;
    s.h->f0 = 1000;  // 100 Hz: 110.25 samples a period at 11025 Hz
    s.h->oq = 50;
    s.h->period_remainder = 0;
    const struct { int t, op, cl, rem_after; } want[] = {
        {111, 55, 56, 750}, {110, 54, 56, 500}, {110, 55, 55, 250}, {110, 55, 55, 0}, {111, 55, 56, 750}};
    for (const auto& w : want) {
        period_setup(*s.h);
        EXPECT_EQ(s.h->period, w.t);
        EXPECT_EQ(s.h->open_phase, w.op);
        EXPECT_EQ(s.h->closed_phase, w.cl);
        period_advance(*s.h);
        EXPECT_EQ(s.h->period_remainder, w.rem_after);
    }
    // An f0 above the sample rate still gives periods of one sample.
    s.h->f0 = 200000;
    s.h->period_remainder = 0;
    period_setup(*s.h);
    EXPECT_EQ(s.h->period, 1);
    period_advance(*s.h);
    EXPECT_GE(s.h->period_remainder, 0);
    EXPECT_LE(s.h->period_remainder, 999);
}

TEST(KlattPeriod, PulseShape) {
    // Rises from 0, crosses 0 at two thirds of the open phase, ends negative.
    const int op = 60, gain = 5000, rate = 11025;
    EXPECT_EQ(glottal_pulse_sample(0, op, gain, rate), 0);
    EXPECT_GT(glottal_pulse_sample(10, op, gain, rate), 0);
    EXPECT_GT(glottal_pulse_sample(39, op, gain, rate), 0);
    EXPECT_LE(glottal_pulse_sample(41, op, gain, rate), 0);
    EXPECT_LT(glottal_pulse_sample(59, op, gain, rate), glottal_pulse_sample(50, op, gain, rate));
    // Values worked by hand: t = q15_div(j, 55), v = ((21845 - t) t >> 15) 16,
    // sample = mul_q15(v, d); d = 11146 for gain 5000, and 32767 (the limit)
    // for gain 18265, the full gain of 60 dB.
    const struct { int j, gain, want; } pulse[] = {
        {0, 5000, 0},      {10, 5000, 15717},     {36, 5000, 1409},   {37, 5000, -730},
        {54, 5000, -55186}, {10, 18265, 46206},  {54, 18265, -162236},
    };
    for (const auto& p : pulse)
        EXPECT_EQ(glottal_pulse_sample(p.j, 55, p.gain, rate), p.want) << p.j << " " << p.gain;
    // d = q15_div(3 gain, 4 rate) saturates: loud voicing no longer grows.
    EXPECT_EQ(glottal_pulse_sample(10, op, 20000, rate), glottal_pulse_sample(10, op, 40000, rate));
}

TEST(KlattSource, PeriodsCarryAcrossBlocksAndFrames) {
    // The same voicing cut into frames of 5, 10 and 50 ms (and so blocks of
    // 55, 110 and 200 + 200 + 151 samples) gives the same source.
    KlattFrame f = test::vowel(500);  // 50 Hz: periods longer than a block
    f[kp::oq] = 70;
    std::vector<std::int32_t> runs[3];
    const int ui[3] = {5, 10, 50}, count[3] = {40, 20, 4};
    for (int k = 0; k < 3; ++k) {
        Synth s(source_only());
        f[kp::ui] = ui[k];
        runs[k] = s.frames(f, count[k]);
    }
    ASSERT_GE(runs[2].size(), 2200u);
    for (size_t i = 0; i < 2200; ++i) {
        ASSERT_EQ(runs[0][i], runs[1][i]) << i;
        ASSERT_EQ(runs[0][i], runs[2][i]) << i;
    }
    // The pulse continues from the same place: nonzero open phases, silent
    // closed phases, period 220.5 samples.
    EXPECT_EQ(runs[0][0], 0);
    EXPECT_NE(runs[0][20], 0);
    EXPECT_EQ(runs[0][200], 0);
    EXPECT_EQ(runs[0][221 + 20], runs[0][20]);
}

// At 8000 Hz a 200 Hz period is 40 samples, one 5 ms block: whole periods
// fill each block exactly. The period after them is set up with the
// frame's settings and owed whole to the next block, so a louder frame
// sounds for one more period; the next period that begins in a frame
// takes that frame's settings.
TEST(KlattSource, PeriodEndingWithTheBlockOwesTheNextOneWhole) {
    KlattConstParams p = test::const_params(8000);
    p.source_only = 1;
    Synth s(p);
    KlattFrame loud = test::vowel(2000), soft = loud;
    soft[kp::av] = 40;
    const auto first = s.frame(loud);
    ASSERT_EQ(first.size(), 40u);
    EXPECT_EQ(s.h->period, 40);
    EXPECT_EQ(s.h->owed_open, 20);
    EXPECT_EQ(s.h->owed_closed, 20);
    EXPECT_EQ(s.h->period_remainder, 0);
    EXPECT_EQ(s.frame(soft), first);  // the owed period, at the loud gain
    EXPECT_EQ(s.h->owed_open + s.h->owed_closed, 0);
    const auto third = s.frame(soft);  // a period of its own
    Synth quiet(p);
    EXPECT_EQ(third, quiet.frame(soft));
    EXPECT_NE(third, first);
}

TEST(KlattSource, DiplophoniaDelaysEverySecondPeriodWithHalfGain) {
    KlattFrame f = test::vowel(1000);
    f[kp::av] = 40;  // below the pulse-amplitude limit, so the gain is proportional
    f[kp::di] = 50;
    f[kp::oq] = 50;
    Synth s(source_only());
    const auto y = s.frames(f, 10);
    // Period 1 at 0 (T 111, Op 55); period 2 starts 27 samples late (a
    // quarter period) with half the gain.
    EXPECT_EQ(s.h->diplo_delay, 27);
    for (int j = 0; j < 28; ++j) {
        EXPECT_EQ(y[111 + j], 0) << j;  // the delay, and the pulse starting at 0
    }
    for (int j = 5; j < 30; j += 5) {
        const double ratio = static_cast<double>(y[111 + 27 + j]) / y[j];
        EXPECT_NEAR(ratio, 0.5, 0.1) << j;
    }
}

TEST(KlattHolds, SilenceAfterTheCascadeRingsOut) {
    Synth s;
    s.frames(test::vowel(), 10);
    KlattFrame quiet = test::vowel();
    quiet[kp::av] = 0;
    const auto first = s.frame(quiet);
    EXPECT_NE(*std::max_element(first.begin(), first.end()), 0);
    // Blocks of 55 samples last 4 ms: the 20 ms hold is gone after 5 frames.
    s.frames(quiet, 4);
    EXPECT_EQ(s.h->voicing_hold, 0);
    for (int i = 0; i < 3; ++i) {
        const auto y = s.frame(quiet);
        ASSERT_EQ(y.size(), 55u);
        for (std::int32_t v : y) ASSERT_EQ(v, 0);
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

TEST(KlattTilt, IndexAbove35ActsAs35AndZeroIsNone) {
    KlattFrame f = test::vowel();
    f[kp::tl] = 35;
    Synth a;
    const auto y35 = a.frames(f, 6);
    f[kp::tl] = 36;
    Synth b;
    EXPECT_EQ(b.frames(f, 6), y35);
    f[kp::tl] = 0;
    Synth c;
    EXPECT_NE(c.frames(f, 6), y35);
    EXPECT_EQ(c.h->res[klatt_slot::tilt].hold, 0);
    // The table entry, normalised: A >> 2 when sA is 0, B >> 1 when sB is 0.
    f[kp::tl] = 1;
    Synth d;
    d.frame(f);
    EXPECT_EQ(d.h->res[klatt_slot::tilt].a, 29039 >> 2);
    EXPECT_EQ(d.h->res[klatt_slot::tilt].b, (5123 >> 1) & ~1);
    EXPECT_EQ(d.h->res[klatt_slot::tilt].c, -1399 & ~3);
    EXPECT_EQ(d.h->res[klatt_slot::tilt].prev_f, (4350 * 3) >> 3);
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
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i], a[i] * 50 / 100);
        EXPECT_GE(c[i], -32768);
        EXPECT_LE(c[i], 32767);
        if (a[i] > 0) {
            EXPECT_EQ(c[i], std::min<std::int64_t>(32767, std::int64_t{a[i]} * 1000));
        }
        hit_top |= c[i] == 32767;
        hit_bottom |= c[i] == -32768;
    }
    EXPECT_TRUE(hit_top);
    EXPECT_TRUE(hit_bottom);
    EXPECT_TRUE(muted.out.samples.empty());
    EXPECT_EQ(KlattPeakSample(muted.h), KlattPeakSample(full.h));
    std::int32_t peak = 0;
    for (std::int32_t v : a) peak = std::max(peak, std::abs(v));
    EXPECT_EQ(KlattPeakSample(full.h), peak);
}

// The gain applies to the 32-bit sample, which is saturated once, after it:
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
        ASSERT_EQ(y[i], std::clamp<std::int64_t>(sample * 50 / 100, -32768, 32767)) << i;
    }
    EXPECT_GT(beyond, 0);  // the case that clipped before the gain
    EXPECT_GT(KlattPeakSample(half.h), 32767);  // the sample before gain and saturation
}

TEST(KlattOutput, FlutterValuesFrameByFrame) {
    // f0 3000 Hz, so that every frame starts a period and flutter is visible
    // after the two scaled products. At frame 4 (t = 220): the three waves
    // add 1 + 1 + 6 = 8, mul_q15(30000, 8) = 7, mul_q15(7, 16384) = 3.
    KlattFrame f = test::vowel(30000);
    f[kp::fl] = 16384;
    Synth s;
    const std::int32_t want[] = {30000, 30000, 29999, 30000, 30003, 30004,
                                 30000, 30000, 30005, 30005, 30002, 30004};
    for (int k = 0; k < 12; ++k) {
        s.frame(f);
        EXPECT_EQ(s.h->f0, want[k]) << "frame " << k;
    }
}

TEST(KlattOutput, FlutterMovesThePitch) {
    KlattFrame f = test::vowel();
    Synth plain, fluttered;
    const auto a = plain.frames(f, 40);
    f[kp::fl] = 32767;
    const auto b = fluttered.frames(f, 40);
    EXPECT_NE(a, b);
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

}  // namespace
}  // namespace lorvana

namespace lorvana {
namespace {

// Frames with any 32-bit values (short frames, to stay fast) keep the
// output in the 16-bit range; the sanitizer build checks that no arithmetic
// on the way is undefined. The level offsets are the largest a rule program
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
            for (std::int32_t v : s.out.samples) {
                ASSERT_GE(v, -32768);
                ASSERT_LE(v, 32767);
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

}  // namespace
}  // namespace lorvana

namespace lorvana {
namespace {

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
