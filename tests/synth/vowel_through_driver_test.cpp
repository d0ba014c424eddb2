// One vowel through the acoustic driver and the real synthesizer: a test
// body for nucleus_vals writes the vowel's F0, AV and first three formants
// onto the tracks, the driver hands the pauses and the vowel over, and the
// samples must carry what the tracks said.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "../rules/program/rule_case_runner.h"
#include "rules/program/body_table.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/output/output_record.h"
#include "synth/range_synthesis.h"

namespace lorvana::test {
namespace {

// The vowel's targets: F0 in tenths of a hertz, falling over the vowel.
constexpr std::int16_t kF0Start = 1300;
constexpr std::int16_t kF0End = 1000;
constexpr std::int16_t kAV = 56;
constexpr std::int16_t kF1 = 700;
constexpr std::int16_t kF2 = 1200;
constexpr std::int16_t kF3 = 2500;

constexpr auto kVowelFrame = frame(kShort);
constexpr Local kValue = kVowelFrame[0];

// Gives the current phone the vowel's targets and writes them, as a vowel
// procedure does: the formants and the nucleus voicing through
// insert_acoustic_vals, which also writes every other track of the phone.
// F0 is the intonation's: two points, at the phone's edges.
std::int32_t sounding_vowel_steps(RuleBody& b) {
    b.numeric_local(kValue);
    b.no_fence();
    namespace a = global::acoustics;
    for (const GlobalEntry* target : {&a::F1_start, &a::F1_end}) b.assign(*target, kF1);
    for (const GlobalEntry* target : {&a::F2_start, &a::F2_end}) b.assign(*target, kF2);
    for (const GlobalEntry* target : {&a::F3_start, &a::F3_end}) b.assign(*target, kF3);
    b.assign(a::nuc_AV_start, kAV);
    b.assign(a::nuc_AV_end, kAV);
    b.assign(kValue, kF0Start);
    b.call<"addStreamArrayPtVal">(a::track_F0, kValue, a::phone_start_time, a::point_kind_1, a::phone_start_ptr);
    b.assign(kValue, kF0End);
    b.call<"addStreamArrayPtVal">(a::track_F0, kValue, a::phone_end_time, a::point_kind_1, a::phone_end_ptr);
    b.call<"insert_acoustic_vals">();
    return b.succeed();
}

constexpr std::uint32_t kNucleusVals = procedure_numbered("nucleus_vals");
const BodyFunction sounding_vowel = &rule_body<body_shape("nucleus_vals", kVowelFrame), &sounding_vowel_steps>;

std::vector<std::int32_t>& heard() {
    static std::vector<std::int32_t> samples;
    return samples;
}
int keep_samples(std::int32_t count, std::int32_t* samples, void*) {
    heard().insert(heard().end(), samples, samples + count);
    return 1;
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

// The peaks of the all-pole envelope (order 12, autocorrelation method)
// of x[from .. from + n), lowest first, between 150 and 4000 Hz.
std::vector<double> formant_peaks(const std::vector<std::int32_t>& x, std::size_t from, std::size_t n, double rate) {
    constexpr int kOrder = 12;
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double pre = i == 0 ? x[from] : x[from + i] - 0.9 * x[from + i - 1];  // tilt taken off
        w[i] = pre * (0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1)));
    }
    double r[kOrder + 1] = {};
    for (int k = 0; k <= kOrder; ++k)
        for (std::size_t i = k; i < n; ++i) r[k] += w[i] * w[i - k];
    double a[kOrder + 1] = {1.0};
    double err = r[0];
    for (int i = 1; i <= kOrder; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j) acc += a[j] * r[i - j];
        const double k = -acc / err;
        double next[kOrder + 1];
        for (int j = 0; j <= kOrder; ++j) next[j] = a[j];
        for (int j = 1; j < i; ++j) next[j] = a[j] + k * a[i - j];
        next[i] = k;
        for (int j = 0; j <= kOrder; ++j) a[j] = next[j];
        err *= 1 - k * k;
    }
    auto envelope = [&](double f) {
        std::complex<double> sum = 0;
        for (int j = 0; j <= kOrder; ++j) sum += a[j] * std::polar(1.0, -2 * std::numbers::pi * f * j / rate);
        return 1 / std::norm(sum);
    };
    std::vector<double> peaks;
    for (double f = 150; f < 4000; f += 5)
        if (envelope(f) > envelope(f - 5) && envelope(f) >= envelope(f + 5)) peaks.push_back(f);
    return peaks;
}

TEST(VowelThroughTheDriver, TheSamplesCarryTheVowelsF0AndFormants) {
    install_speech_output_synthesis();
    std::vector<std::string> errors;
    const auto cases = read_case_file(LORVANA_SYNTH_CASES_DIR "/vowel_through_driver.cases", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(cases.size(), 1u);
    heard().clear();
    ASSERT_TRUE(set_test_body(kNucleusVals, sounding_vowel));
    const auto failures = run_rule_case(cases[0], [](RuleContext* ctx) {
        ASSERT_EQ(output_set_sample_callback(ctx, keep_samples, nullptr), 1);
    });
    set_test_body(kNucleusVals, nullptr);
    for (const std::string& f : failures) ADD_FAILURE() << f;

    // 50 ms of silence, the 300 ms vowel, 50 ms of silence at 11025 Hz.
    constexpr double kRate = 11025;
    auto at_ms = [&](double ms) { return static_cast<std::size_t>(ms * kRate / 1000); };
    // Samples come in frames of 5 ms of whole samples (55 at this rate).
    ASSERT_GE(heard().size(), at_ms(390)) << "the driver handed over less than the three phones";
    const std::size_t window = at_ms(40);
    // F0 falls linearly from 130 to 100 Hz over the vowel (50 .. 350 ms).
    for (const double ms : {100.0, 200.0, 300.0}) {
        const double want = 130.0 - 30.0 * (ms - 50) / 300;
        EXPECT_NEAR(f0_of(heard(), at_ms(ms - 20), window, kRate), want, want * 0.03) << "at " << ms << " ms";
    }
    const std::vector<double> peaks = formant_peaks(heard(), at_ms(150), at_ms(50), kRate);
    ASSERT_GE(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], kF1, kF1 * 0.10);
    EXPECT_NEAR(peaks[1], kF2, kF2 * 0.10);
}

}  // namespace
}  // namespace lorvana::test
