// Life of a synthesizer handle: creation, constants, open and close.
#include <gtest/gtest.h>

#include <vector>

#include "synth_test_support.h"
#include "synth/klatt_tables.h"

namespace lorvana {
namespace {

using test::Synth;

TEST(KlattHandle, NewIsClosedWithOutputEnabled) {
    test::Collected out;
    KlattHandle* h = KlattNew(&out);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->state, kKlattClosed);
    EXPECT_EQ(h->output_enable, 1);
    EXPECT_EQ(h->constants_set, 0);
    EXPECT_EQ(h->user, &out);
    KlattDelete(h);
}

TEST(KlattHandle, OpenRefusals) {
    // With false the fixture sets the constants but leaves the handle closed, so the first
    // successful opening is the test's own call.
    Synth s(test::const_params(), false);
    // Constants were set by the fixture: drop them to see the first refusal.
    s.h->constants_set = 0;
    EXPECT_EQ(KlattOpen(s.h), 0);
    s.h->constants_set = 1;
    EXPECT_EQ(KlattOpen(s.h), 1);
    EXPECT_EQ(s.h->state, kKlattOpen);
    // A successful opening sets frame_count to 0, so a planted 7 that survives shows that the
    // refused call returned before resetting anything.
    s.h->frame_count = 7;
    EXPECT_EQ(KlattOpen(s.h), 0);
    EXPECT_EQ(s.h->state, kKlattOpen);
    EXPECT_EQ(s.h->frame_count, 7);  // the first opening stays in force
    // Two refusals give two messages; the successful opening between them reports nothing.
    ASSERT_EQ(s.out.messages.texts.size(), 2u);
    EXPECT_EQ(s.out.messages.titles[0], " KlattOpen error");
    EXPECT_EQ(s.out.messages.texts[0], "Call KlattSetConstParms at least once before KlattOpen!");
    EXPECT_EQ(s.out.messages.titles[1], " KlattOpen error");
    EXPECT_EQ(s.out.messages.texts[1], "Synthesizer is already open!");
}

TEST(KlattHandle, OpenWithoutConstantsFromNew) {
    test::Collected out;
    KlattHandle* h = KlattNew(&out);
    EXPECT_EQ(KlattOpen(h), 0);  // no constant block yet, so no callback to call
    EXPECT_EQ(h->state, kKlattClosed);
    KlattDelete(h);
}

TEST(KlattHandle, SetConstParmsClosesAndFramesStillRun) {
    Synth s;
    ASSERT_EQ(s.h->state, kKlattOpen);
    // Setting constants on an open handle closes it. A frame synthesized in that state still gives
    // its full 55 samples, and the opening afterwards succeeds instead of being refused as already
    // open.
    KlattSetConstParms(s.h, test::const_params());
    EXPECT_EQ(s.h->state, kKlattClosed);
    EXPECT_EQ(s.frame(kKlattDefaultFrame).size(), 55u);
    EXPECT_EQ(KlattOpen(s.h), 1);
}

TEST(KlattHandle, TablesByRate) {
    // The handle keeps these pointers instead of copying the tables, as the pointer comparisons
    // below show, so the vectors are declared before the Synth and outlive it.
    std::vector<std::int16_t> bw(kBandwidthTableSize), fr(kFrequencyTableSize);
    ASSERT_EQ(resonatorCoefficients(16000, bw.data(), fr.data(), 5000), 1);
    Synth s(test::const_params(), false);
    for (int rate : {11025, 8000, 16000}) {
        // The owner's tables are handed over before the constants in every pass. At 11025 and 8000
        // Hz setting the constants puts the built-in tables in their place; at 16000 Hz, which has
        // none, the owner's pointers must survive the same call.
        KlattSetTables(s.h, bw.data(), fr.data());
        KlattSetConstParms(s.h, test::const_params(rate));
        if (rate == 16000) {
            EXPECT_EQ(s.h->bw_table, bw.data());
            EXPECT_EQ(s.h->freq_table, fr.data());
            EXPECT_EQ(s.h->rate_class, 2);
        } else {
            EXPECT_EQ(s.h->freq_table, rate == 11025 ? klatt_frequency_table_11025() : klatt_frequency_table_8000());
            EXPECT_EQ(s.h->bw_table, rate == 11025 ? klatt_bandwidth_table_11025() : klatt_bandwidth_table_8000());
            EXPECT_EQ(s.h->rate_class, rate == 11025 ? 1 : 0);
        }
    }
}

// Formants 6 to 8 above the frequency table's top are read at its top: the
// built-in tables reach 5000 Hz whatever upper limit the owner sets, and an
// owner's table as far as it was built (and said to be).
TEST(KlattHandle, FormantsStayInsideTheFrequencyTable) {
    namespace kp = klatt_param;
    KlattFrame high = test::vowel();
    high[kp::f6] = 9000;
    high[kp::f7] = 9990;
    high[kp::f8] = 10000;
    KlattFrame top = high;
    top[kp::f6] = top[kp::f7] = top[kp::f8] = 5000;
    for (int rate : {8000, 11025}) {
        SCOPED_TRACE(rate);
        // The second argument is the cascade count, and with 8 the formants 6 to 8 get cascade
        // slots whose frequencies can be checked.
        Synth s(test::const_params(rate, 8));
        KlattSetUpperFormantLimit(s.h, 10000);
        const auto y = s.frames(high, 4);
        for (int m = 6; m <= 8; ++m) EXPECT_EQ(s.h->slot_f[klatt_slot::cascade(m)], 5000) << m;
        // This handle keeps the default upper limit and is given exactly 5000 Hz for formants 6 to
        // 8. Equal samples show that the capped formants sound the same as ones asked for at the
        // table's top.
        Synth plain(test::const_params(rate, 8));
        EXPECT_EQ(y, plain.frames(top, 4));
    }
    std::vector<std::int16_t> bw(kBandwidthTableSize), fr(kWideFrequencyTableSize);
    ASSERT_EQ(resonatorCoefficients(22050, bw.data(), fr.data(), 10000), 1);
    // The table is always built to its full width and only the stated entry count changes, so the
    // cap has to come from that count and not from the data.
    for (std::int32_t entries : {kWideFrequencyTableSize, kFrequencyTableSize, 991}) {
        SCOPED_TRACE(entries);
        Synth s(test::const_params(22050, 8), false);
        KlattSetTables(s.h, bw.data(), fr.data(), entries);
        KlattSetUpperFormantLimit(s.h, 10000);
        ASSERT_EQ(KlattOpen(s.h), 1);
        s.frame(high);
        // The last usable entry stands for 9 + entries Hz. With 991 entries the reach is 1000 Hz,
        // so 9000 and 10000 are both read at 1000 while formant 1 at 700 is left alone.
        const std::int32_t reach = 9 + entries;
        EXPECT_EQ(s.h->slot_f[klatt_slot::cascade(6)], std::min(9000, reach));
        EXPECT_EQ(s.h->slot_f[klatt_slot::cascade(8)], std::min(10000, reach));
        EXPECT_EQ(s.h->slot_f[klatt_slot::cascade(1)], std::min(700, reach));
    }
}

TEST(KlattHandle, NoiseSeedIsTheLow16BitsSignExtended) {
    Synth s(test::const_params(), false);
    const struct { std::int32_t word; std::uint32_t seed; } cases[] = {
        {8, 8u}, {0x12348000, 0xFFFF8000u}, {0x7FFF0005, 5u}, {-1, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        KlattConstParams p = test::const_params();
        p.noise_seed = c.word;
        KlattSetConstParms(s.h, p);
        // For 0x12348000 the low half 0x8000 is negative as a 16-bit number and extends to
        // 0xFFFF8000; for 0x7FFF0005 the high half is dropped and 5 remains. Both noise sources
        // start from the same seed.
        EXPECT_EQ(s.h->aspiration_seed, c.seed) << c.word;
        EXPECT_EQ(s.h->frication_seed, c.seed) << c.word;
    }
}

TEST(KlattHandle, ConstantsAreCopied) {
    KlattConstParams p = test::const_params(11025, 8);
    // The four levels differ from one another, so a value copied into the wrong field would show.
    p.voicing_db = -3;
    p.aspiration_db = 2;
    p.frication_db = 4;
    p.common_db = -6;
    Synth s(p, false);
    // A nonzero remainder is planted because setting the constants must clear it, whereas opening
    // the handle keeps it.
    s.h->period_remainder = 400;
    KlattSetConstParms(s.h, p);
    EXPECT_EQ(s.h->period_remainder, 0);
    EXPECT_EQ(s.h->cascade_count, 8);
    EXPECT_EQ(s.h->voicing_db, -3);
    EXPECT_EQ(s.h->aspiration_db, 2);
    EXPECT_EQ(s.h->frication_db, 4);
    EXPECT_EQ(s.h->common_db, -6);
    EXPECT_EQ(s.h->constants.sink, p.sink);
    EXPECT_EQ(s.h->constants_set, 1);
}

TEST(KlattHandle, OpenResetsTheUtteranceButNotNoiseOrRemainder) {
    Synth s;
    s.frames(test::vowel(), 5);
    // Taken after the frames and before the reopening, so the comparison at the end shows that the
    // noise goes on from where it stood.
    const std::uint32_t seed = s.h->aspiration_seed;
    s.h->period_remainder = 321;
    s.h->peak = 99;
    // Closing has to come first, since KlattOpen refuses a handle that is already open.
    KlattClose(s.h);
    ASSERT_EQ(KlattOpen(s.h), 1);
    EXPECT_EQ(s.h->frame_count, 0);
    EXPECT_EQ(KlattSamplesSinceOpen(s.h), 0);
    EXPECT_EQ(KlattPeakSample(s.h), 0);
    EXPECT_EQ(s.h->voicing_hold, 0);
    EXPECT_EQ(s.h->owed_open + s.h->owed_closed + s.h->owed_delay, 0);
    // Cleared resonator memories keep the end of one utterance from ringing into the next.
    for (const KlattResonator& r : s.h->res) {
        EXPECT_EQ(r.y1, 0);
        EXPECT_EQ(r.prev_f, 0);
        EXPECT_EQ(r.hold, 0);
    }
    EXPECT_EQ(s.h->period_remainder, 321);
    EXPECT_EQ(s.h->aspiration_seed, seed);
}

TEST(KlattHandle, ForeignHandlesAreRefused) {
    // This handle is zeroed and lives on the stack, never having come from KlattNew. Calls with a
    // result must return 0, setters must leave its fields as they were, and KlattDelete must not
    // try to free it.
    KlattHandle fake{};
    KlattFrame f = kKlattDefaultFrame;
    EXPECT_EQ(KlattOpen(&fake), 0);
    EXPECT_EQ(KlattSynthFrame(&fake, &f), 0);
    EXPECT_EQ(KlattSynthFrame(nullptr, &f), 0);
    KlattSetConstParms(&fake, test::const_params());
    EXPECT_EQ(fake.constants_set, 0);
    KlattSetGain(&fake, 50);
    EXPECT_EQ(fake.output_gain, 0);
    KlattDelete(&fake);  // not ours: nothing happens
    EXPECT_EQ(KlattIgnoreMessage(nullptr, "t", "m"), 0);
}

TEST(KlattHandle, SamplesPerFrame) {
    {
        Synth s;
        EXPECT_EQ(s.frame(kKlattDefaultFrame).size(), 55u);  // 5 x 11025 x 100 / 100000 = 55.125
        EXPECT_EQ(KlattSamplesSinceOpen(s.h), 55);
        KlattFrame f = kKlattDefaultFrame;
        f[klatt_param::ui] = 20;
        // 20 x 11025 x 100 / 100000 = 220.5, and the fraction is dropped.
        EXPECT_EQ(s.frame(f).size(), 220u);
        EXPECT_EQ((std::vector<int>{55, 200, 20}), s.out.blocks);  // blocks of at most 200
    }
    {
        Synth s(test::const_params(8000));
        EXPECT_EQ(s.frame(kKlattDefaultFrame).size(), 40u);
    }
    {
        // With a rate divisor the frame length is whole multiples of rate / divisor.
        std::vector<std::int16_t> bw(kBandwidthTableSize), fr(kWideFrequencyTableSize);
        ASSERT_EQ(resonatorCoefficients(22050, bw.data(), fr.data(), 10000), 1);
        Synth s(test::const_params(22050), false);
        KlattSetTables(s.h, bw.data(), fr.data());
        KlattSetRateDivisor(s.h, 11025);
        ASSERT_EQ(KlattOpen(s.h), 1);
        // 22050 / 11025 = 2, and 5 ms at 11025 Hz is 55 whole samples, so the frame has 55 x 2 =
        // 110.
        EXPECT_EQ(s.frame(kKlattDefaultFrame).size(), 110u);
    }
}

TEST(KlattHandle, OtherRateWithoutTablesSynthesizesNothing) {
    Synth s(test::const_params(16000));
    // The call still returns 1 and counts the frame although no sample reaches the sink, so a
    // caller can't tell from the result that the tables are absent.
    EXPECT_EQ(KlattSynthFrame(s.h, &kKlattDefaultFrame), 1);
    EXPECT_TRUE(s.out.samples.empty());
    EXPECT_EQ(s.h->frame_count, 1);
}

}  // namespace
}  // namespace lorvana
