// Range synthesis: parameter tracks written by hand become samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "speech_output_support.h"
#include "synth/klatt_synth.h"
#include "synth/synthesis_block.h"
#include "synth/wide_band.h"

namespace lorvana {
namespace {

using test::OutputContext;

// A steady vowel /a/ from 0 to end ms with F0 falling linearly.
void vowel_tracks(OutputContext& o, std::uint32_t end, std::int16_t f0_from = 1300, std::int16_t f0_to = 1000) {
    o.point("F0", 0, f0_from);
    o.point("F0", end, f0_to);
    o.point("AV", 0, 60);
    o.point("AV", end, 60);
    o.point("F1", 0, 700);
    o.point("F1", end, 700);
    o.point("F2", 0, 1200);
    o.point("F2", end, 1200);
    o.point("F3", 0, 2500);
    o.point("F3", end, 2500);
}

// Every track still without points gets its parameter's default at `end`,
// so that continued synthesis is not held back by tracks nobody wrote.
void fill_tracks(OutputContext& o, std::uint32_t end) {
    for (int i = 0; i < kKlattFrameSize; ++i) {
        const int track = findStreamArray(o.ctx, kKlattParamNames[i]);
        if (track >= 0 && streamArrayEndTime(o.ctx, track) == 0)
            o.point(kStreamArrayNames[track], end, static_cast<std::int16_t>(kKlattDefaultFrame[i]));
    }
}

// Energy of x[from .. from + n) between lo and hi Hz (Hann window, DFT).
double band_energy(const std::vector<std::int32_t>& x, std::size_t from, std::size_t n, double rate, double lo,
                   double hi) {
    double sum = 0;
    const auto k0 = static_cast<std::size_t>(std::ceil(lo * n / rate));
    const auto k1 = static_cast<std::size_t>(std::floor(hi * n / rate));
    for (std::size_t k = k0; k <= k1; ++k) {
        std::complex<double> acc = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
            acc += w * x[from + i] * std::polar(1.0, -2 * std::numbers::pi * double(k) * i / n);
        }
        sum += std::norm(acc);
    }
    return sum;
}

// F0 of x[from .. from + n) by autocorrelation over 70 .. 200 Hz.
double f0_of(const std::vector<std::int32_t>& x, std::size_t from, std::size_t n, double rate) {
    const auto lo = static_cast<std::size_t>(rate / 200), hi = static_cast<std::size_t>(rate / 70);
    double best = -1;
    std::size_t best_lag = lo;
    for (std::size_t lag = lo; lag <= hi; ++lag) {
        double r = 0;
        for (std::size_t i = 0; i + lag < n; ++i) r += double(x[from + i]) * x[from + i + lag];
        if (r > best) {
            best = r;
            best_lag = lag;
        }
    }
    return rate / double(best_lag);
}

TEST(RangeSynthesis, ARangeOf102MsGivesFramesAt0To100WithAShortLastOne) {
    OutputContext o;
    ASSERT_TRUE(o.made);
    vowel_tracks(o, 102);
    ASSERT_NE(o.synth(OutputContext::range(0, 102, 102)), 0);
    EXPECT_EQ(o.record().synthesizer->frame_count, 21);        // 0, 5, ..., 100
    EXPECT_EQ(o.log.samples.size(), 20u * 55 + 22);            // 100 ms of 5, then 2
    EXPECT_EQ(o.control().busy, 1);                            // not the final range
    EXPECT_EQ(o.control().remaining_duration, 0);
    EXPECT_EQ(o.record().synthesized_time, 102);
    EXPECT_EQ(o.record().target_time, 102);
}

TEST(RangeSynthesis, EarlyFailuresClearBusyAndTheInSynthesisMark) {
    OutputContext o;
    vowel_tracks(o, 100);
    struct Case {
        const char* what;
        RangeRequest q;
    };
    RangeRequest backwards = OutputContext::range(50, 10, 10);
    RangeRequest empty = OutputContext::range(10, 10, 0);
    RangeRequest no_rate = OutputContext::range(0, 50);
    no_rate.rate = 0;
    RangeRequest bad_rate = OutputContext::range(0, 50);
    bad_rate.rate = 3000;
    for (const Case& c : {Case{"end before start", backwards}, Case{"empty and final", empty},
                          Case{"no rate anywhere", no_rate}, Case{"rate without tables", bad_rate}}) {
        EXPECT_EQ(o.synth(c.q), 0) << c.what;
        EXPECT_EQ(o.control().busy, 0) << c.what;
        EXPECT_EQ(o.control().in_synthesis, 0) << c.what;
    }
    EXPECT_TRUE(o.log.samples.empty());
    // The next good range sets the synthesizer up again.
    EXPECT_NE(o.synth(OutputContext::range(0, 100)), 0);
    EXPECT_EQ(o.log.samples.size(), 1100u);
}

// Two ranges with equal settings run on one open synthesizer: the pitch
// phase and the filter states flow on, so the join jumps no more than the
// samples inside a range do.
TEST(RangeSynthesis, ConsecutiveRangesJoinWithoutABreak) {
    OutputContext o;
    turnLazyWriteOn(o.ctx);
    vowel_tracks(o, 400, 1200, 1200);
    fill_tracks(o, 400);
    ASSERT_NE(o.synth(OutputContext::range(0, 200, 200)), 0);
    const std::int64_t after_first = KlattSamplesSinceOpen(o.record().synthesizer);
    ASSERT_EQ(o.control().synth_open, 1);
    ASSERT_NE(o.synth(OutputContext::range(200, 400)), 0);
    ASSERT_EQ(o.log.samples.size(), 4400u);
    EXPECT_EQ(after_first, 2200);
    EXPECT_EQ(o.control().busy, 0);  // the final range closed output
    const auto& x = o.log.samples;
    std::int32_t inside = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (i != 2200) inside = std::max(inside, std::abs(x[i] - x[i - 1]));
    EXPECT_GT(inside, 0);
    EXPECT_LE(std::abs(x[2200] - x[2199]), inside);
}

// A hand-written vowel is audible speech: its F0 contour and its formants
// are found in the samples.
TEST(RangeSynthesis, AHandWrittenVowelHasItsF0ContourAndFormants) {
    OutputContext o;
    vowel_tracks(o, 500);
    fill_tracks(o, 500);  // a track without points reads 0
    ASSERT_NE(o.synth(OutputContext::range(0, 500)), 0);
    const auto& x = o.log.samples;
    ASSERT_EQ(x.size(), 5500u);
    const double start_f0 = f0_of(x, 0, 1024, 11025);      // 0 .. 93 ms: 130 .. 124 Hz
    const double end_f0 = f0_of(x, 5500 - 1024, 1024, 11025);  // 407 .. 500 ms: 106 .. 100 Hz
    EXPECT_NEAR(start_f0, 127, 5);
    EXPECT_NEAR(end_f0, 103, 5);
    const double f1 = band_energy(x, 1000, 2048, 11025, 600, 800);
    const double f2 = band_energy(x, 1000, 2048, 11025, 1100, 1300);
    const double valley = band_energy(x, 1000, 2048, 11025, 1700, 1900);
    EXPECT_GT(f1, 4 * valley);
    EXPECT_GT(f2, 4 * valley);
}

// Continued mode: a call synthesizes as far as every track has points, in
// whole steps; the next call starts there.
TEST(RangeSynthesis, ContinuedModeStopsWhereTheTracksEnd) {
    OutputContext o;
    turnLazyWriteOn(o.ctx);
    vowel_tracks(o, 247);
    fill_tracks(o, 247);
    ASSERT_NE(o.synth(OutputContext::range(0, 300, 300)), 0);
    EXPECT_EQ(o.record().synthesizer->frame_count, 49);  // frames at 0 .. 240
    EXPECT_EQ(o.log.samples.size(), 49u * 55);
    EXPECT_EQ(o.record().continuation_time, 245);
    EXPECT_EQ(o.record().synthesized_time, 245);
    EXPECT_EQ(o.record().target_time, 300);
    for (int i = 0; i < kKlattFrameSize; ++i) {
        const int track = findStreamArray(o.ctx, kKlattParamNames[i]);
        if (track >= 0) o.point(kStreamArrayNames[track], 400, static_cast<std::int16_t>(kKlattDefaultFrame[i]));
    }
    ASSERT_NE(o.synth(OutputContext::range(300, 400)), 0);  // final: from 245 to 400
    EXPECT_EQ(o.record().synthesizer->frame_count, 49 + 31);
    EXPECT_EQ(o.log.samples.size(), 80u * 55);
}

TEST(RangeSynthesis, AnEmptyRangeWithAMinimumDurationReportsIt) {
    OutputContext o;
    output_set_duration_callback(o.ctx, test::client_duration, &o.log);
    vowel_tracks(o, 100);
    RangeRequest q = OutputContext::range(40, 40, 120);
    q.extra = 30;
    ASSERT_NE(o.synth(q), 0);
    EXPECT_TRUE(o.log.samples.empty());
    EXPECT_EQ(o.log.durations, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1323, 330}}));
    EXPECT_EQ(o.control().remaining_duration, 120);
}

// The stop request raised while a long range runs ends it before the next
// frame.
TEST(RangeSynthesis, AStopRequestEndsALongRangeBeforeTheNextFrame) {
    OutputContext o;
    vowel_tracks(o, 10000);
    o.log.stop_ctx = o.ctx;
    o.log.stop_after = 1000;
    ASSERT_NE(o.synth(OutputContext::range(0, 10000)), 0);
    EXPECT_GE(o.log.samples.size(), 1000u);
    EXPECT_LT(o.log.samples.size(), 1000u + 55);
    EXPECT_EQ(o.control().remaining_duration, 0);
    EXPECT_EQ(o.control().in_synthesis, 0);
    ioSetStopRequest(o.ctx, 0);
}

// With the wide band the same range comes at 22050 Hz, keeps its formants
// and adds energy above 5.5 kHz in voiced and fricated frames, none in
// silent ones.
TEST(RangeSynthesis, TheWideBandAddsTheUpperBand) {
    OutputContext o;
    output_set_wide_band(o.ctx, 1);
    o.point("F0", 0, 1200);
    o.point("F1", 0, 700);
    o.point("F2", 0, 1200);
    o.point("F3", 0, 2500);
    o.point("AB", 0, 50);
    for (auto [t, av, af] : {std::tuple{0u, 60, 0}, {295u, 60, 0}, {300u, 0, 60}, {495u, 0, 60}, {500u, 0, 0}}) {
        o.point("AV", t, static_cast<std::int16_t>(av));
        o.point("AF", t, static_cast<std::int16_t>(af));
    }
    fill_tracks(o, 800);
    ASSERT_NE(o.synth(OutputContext::range(0, 800)), 0);
    EXPECT_EQ(o.record().output_rate, 22050);
    const auto& x = o.log.samples;
    ASSERT_EQ(x.size(), 2u * 8800);
    const double voiced_high = band_energy(x, 2205, 1024, 22050, 6000, 10000);
    const double fricated_high = band_energy(x, 8820, 1024, 22050, 6000, 10000);
    EXPECT_GT(voiced_high, 1e6);
    EXPECT_GT(fricated_high, 1e6);
    EXPECT_TRUE(std::all_of(x.begin() + 13230, x.end(), [](std::int32_t v) { return v == 0; }));
    const double f1 = band_energy(x, 2205, 4096, 22050, 600, 800);
    const double valley = band_energy(x, 2205, 4096, 22050, 1700, 1900);
    EXPECT_GT(f1, 4 * valley);

    // The same range without the wide band has nothing up there to add to.
    OutputContext plain;
    plain.point("F0", 0, 1200);
    plain.point("AV", 0, 60);
    ASSERT_NE(plain.synth(OutputContext::range(0, 200)), 0);
    EXPECT_EQ(plain.record().output_rate, 11025);
    EXPECT_EQ(plain.record().extension, nullptr);
}

// The frames of a frame trace, one row of parameters each.
std::vector<std::vector<long>> frame_rows(const std::string& frames) {
    std::ifstream ft(frames);
    std::string line;
    std::getline(ft, line);  // header
    std::vector<std::vector<long>> rows;
    while (std::getline(ft, line)) {
        std::istringstream in(line);
        rows.emplace_back();
        for (long v; in >> v;) rows.back().push_back(v);
    }
    return rows;
}

// Tracks read by linear interpolation, seen through the array and frame
// traces of a fresh process: the child's exit status says what differed.
int traced_range(const std::string& arrays, const std::string& frames) {
    std::remove(frames.c_str());
    setenv("QLM_ARRAY_TAP", arrays.c_str(), 1);
    setenv("QLM_KLATT_TAP", frames.c_str(), 1);
    OutputContext o;
    o.point("F1", 100, 500);
    o.point("F1", 200, 700);
    o.point("AV", 300, 60);
    RangeRequest q = OutputContext::range(0, 300);
    q.step = 50;
    if (o.synth(q) == 0) return 1;
    std::fflush(nullptr);
    const std::vector<std::vector<long>> rows = frame_rows(frames);
    if (rows.size() != 6) return 2;
    const long f1[] = {500, 500, 500, 600, 700, 700};  // flat to 100, then 500 .. 700, then held
    for (std::size_t i = 0; i < 6; ++i) {
        if (rows[i][klatt_param::f1] != f1[i]) return 3;
        if (rows[i][klatt_param::av] != 60) return 4;     // one point: 60 everywhere
        if (rows[i][klatt_param::f6] != 5000) return 5;   // unmapped: the default
        if (rows[i][klatt_param::ui] != 50) return 6;
    }
    std::ifstream at(arrays);
    std::stringstream text;
    text << at.rdbuf();
    const std::string t = text.str();
    for (const char* want : {"run from 0 to 300 step 50\n", "map f1\tstream 1\tdefault 500\n",
                             "map av\tstream 19\tdefault 60\n", "frame 150\n",
                             "at 100\tf1\tspan 100\t500..700\n", "at 0\tav\tspan 300\t60..60\n"})
        if (t.find(want) == std::string::npos) return 7;
    return 0;
}

TEST(RangeSynthesisDeathTest, TracksAreInterpolatedAndTraced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = testing::TempDir();
    const std::string arrays = dir + "/lorvana_array_tap.txt", frames = dir + "/lorvana_klatt_tap.txt";
    EXPECT_EXIT(_exit(traced_range(arrays, frames)), testing::ExitedWithCode(0), "");
}

// The sampler's stepped readings against the plain division, seen through
// the frame trace: 1 ms and 4 ms frames over slopes that rise and fall
// unevenly, with three parameters reading one track (one cursor moved by
// whichever reads it first). The child's exit status says what differed.
struct Point {
    std::int32_t t;
    std::int16_t v;
};

// Flat to the first point, straight between points (truncating toward
// zero), held after the last.
std::int32_t plain_reading(const std::vector<Point>& p, std::int32_t t) {
    if (t <= p.front().t) return p.front().v;
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (t > p[i].t) continue;
        const std::int32_t dt = p[i].t - p[i - 1].t, dv = p[i].v - p[i - 1].v;
        return dt == 0 || dv == 0 ? p[i - 1].v : p[i - 1].v + (t - p[i - 1].t) * dv / dt;
    }
    return p.back().v;
}

int traced_shared_track(const std::string& frames) {
    std::remove(frames.c_str());
    setenv("QLM_KLATT_TAP", frames.c_str(), 1);
    const std::vector<Point> points = {{3, 500}, {10, 1210}, {17, 203}, {18, 203}, {19, -7}, {44, -32000}};
    struct Run {
        std::int32_t start, end, step;
    };
    const Run runs[] = {{0, 50, 1}, {2, 49, 4}};
    for (const Run& run : runs) {
        OutputContext o;
        for (const Point& p : points) o.point("F1", static_cast<std::uint32_t>(p.t), p.v);
        ParameterMap map{};
        map.mode = kMapModeTracks;
        for (std::int32_t& track : map.track) track = -1;
        const int f1 = findStreamArray(o.ctx, "F1");
        map.track[klatt_param::f1] = map.track[klatt_param::f2] = map.track[klatt_param::b1] = f1;
        if (sample_stream_arrays(o.ctx, run.start, run.end, false, true, true, run.step, map, kKlattDefaultFrame) != 1)
            return 1;
    }
    std::fflush(nullptr);
    const std::vector<std::vector<long>> rows = frame_rows(frames);
    std::size_t row = 0;
    for (const Run& run : runs) {
        for (std::int32_t t = run.start; t < run.end; t += run.step, ++row) {
            if (row >= rows.size()) return 2;
            const long want = plain_reading(points, t);
            for (int param : {klatt_param::f1, klatt_param::f2, klatt_param::b1})
                if (rows[row][param] != want) return 3;
            if (rows[row][klatt_param::f3] != kKlattDefaultFrame[klatt_param::f3]) return 4;
            if (rows[row][klatt_param::ui] != std::min(run.step, run.end - t)) return 5;
        }
    }
    return row == rows.size() ? 0 : 6;
}

TEST(RangeSynthesisDeathTest, SteppedReadingsMatchTheDivisionAlsoOnASharedTrack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string frames = testing::TempDir() + "/lorvana_shared_track_tap.txt";
    EXPECT_EXIT(_exit(traced_shared_track(frames)), testing::ExitedWithCode(0), "");
}

// ---- callSynthesizeArray --------------------------------------------------

// A rule value's cell {type, 16-bit value, 32-bit value} in the region.
void* cell(std::int16_t type, std::int32_t value) {
    auto* c = static_cast<std::uint8_t*>(region_calloc(1, 8));
    const auto v16 = static_cast<std::int16_t>(value);
    std::memcpy(c, &type, 2);
    if (type == kTypeInt16) std::memcpy(c + 2, &v16, 2);
    std::memcpy(c + 4, &value, 4);
    return c;
}

class SynthesizeArray : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(o.made);
        vowel_tracks(o, 100);
        const std::int32_t v[kRangeValueCount] = {0, 100, 0, 0, 11025, 5, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < kRangeValueCount; ++i) values[i] = cell(i < 4 ? kTypeInt32 : kTypeInt16, v[i]);
        values[11] = cell(kTypeFixed, 10000);  // gain 1.0
    }
    void TearDown() override {
        for (void* c : values) region_free(c);
        for (std::uint32_t w : pairs) region_free(region_address(w));
    }
    void pair(std::int16_t p, std::int16_t v) {
        pairs.push_back(region_value(cell(kTypeInt16, p)));
        pairs.push_back(region_value(cell(kTypeInt16, v)));
    }
    std::uint64_t call() {
        std::uint64_t args[25] = {};
        args[0] = reinterpret_cast<std::uintptr_t>(o.ctx);
        for (int i = 0; i < kRangeValueCount; ++i) args[2 + i] = reinterpret_cast<std::uintptr_t>(values[i]);
        for (std::size_t i = 0; i < pairs.size() && i < 11; ++i) args[14 + i] = pairs[i];
        return callSynthesizeArray(args);
    }
    OutputContext o;
    void* values[kRangeValueCount] = {};
    std::vector<std::uint32_t> pairs;
};

TEST_F(SynthesizeArray, ReadsItsRuleValuesAndSetsTheDefaultFrame) {
    pair(10, 650);  // f1
    pair(62, 7);    // atv
    EXPECT_EQ(call(), 0u);
    EXPECT_EQ(o.log.samples.size(), 1100u);
    EXPECT_EQ(o.record().stored_block->frame[klatt_param::f1], 650);
    EXPECT_EQ(o.record().stored_block->frame[klatt_param::atv], 7);
    EXPECT_EQ(o.record().stored_block->gain, 100);
    EXPECT_EQ(o.record().synthesizer->output_gain, 100);
}

TEST_F(SynthesizeArray, Parameter63FailsWithoutSynthesizing) {
    pair(10, 650);
    pair(63, 1);
    EXPECT_EQ(call(), 1u);
    EXPECT_TRUE(o.log.samples.empty());
    EXPECT_EQ(o.control().busy, 0);
    EXPECT_EQ(o.record().synthesizer->frame_count, 0);
}

TEST_F(SynthesizeArray, TheGainIsTheNearestPercent) {
    region_free(values[11]);
    values[11] = cell(kTypeFixed, 4951);  // 0.4951: 50 %
    EXPECT_EQ(call(), 0u);
    EXPECT_EQ(o.record().synthesizer->output_gain, 50);
}

}  // namespace
}  // namespace lorvana
