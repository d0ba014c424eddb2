// The voicing source: pitch periods, the pulse, carried phases,
// diplophonia, spectral tilt and flutter.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "synth/klatt_glottal.h"
#include "synth_test_support.h"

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

TEST(KlattPeriod, SteppedPulseSamplesAreThePulseValues) {
    // Pieces of open phases as blocks cut them, short and long phases, and
    // pieces that run past the phase's end (the quotient saturates there).
    const struct { std::int32_t op, from, count; } pieces[] = {
        {1, 0, 1},       {2, 0, 2},        {3, 1, 2},         {55, 0, 55},     {55, 37, 11},
        {60, 59, 1},     {441, 200, 241},  {32767, 32700, 67}, {65535, 0, 300}, {65536, 65500, 36},
        {70001, 69000, 1001}, {1 << 20, (1 << 20) - 500, 500}, {55, 50, 11}, {7, -3, 5}, {0, 0, 3},
    };
    for (const std::int32_t d : {11146, 32767, -4000}) {
        for (const auto& p : pieces) {
            std::vector<std::int32_t> out(static_cast<std::size_t>(p.count));
            glottal_pulse_samples(out.data(), p.from, p.count, p.op, d);
            for (std::int32_t j = 0; j < p.count; ++j)
                ASSERT_EQ(out[static_cast<std::size_t>(j)], glottal_pulse_value(p.from + j, p.op, d))
                    << "op " << p.op << " sample " << p.from + j << " d " << d;
        }
    }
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

TEST(KlattFlutter, ValuesFrameByFrame) {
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

TEST(KlattFlutter, MovesThePitch) {
    KlattFrame f = test::vowel();
    Synth plain, fluttered;
    const auto a = plain.frames(f, 40);
    f[kp::fl] = 32767;
    const auto b = fluttered.frames(f, 40);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace lorvana
