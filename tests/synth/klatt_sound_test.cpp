// It sounds like a formant synthesizer: formant peaks where the frame puts
// them, periodic voicing and aperiodic frication.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <numbers>
#include <vector>

#include "synth_test_support.h"

namespace lorvana {
namespace {

namespace kp = klatt_param;
using test::Synth;

// Magnitude of the Hann-windowed spectrum of x at hz.
double magnitude_at(const std::vector<std::int32_t>& x, double hz, int rate) {
    std::complex<double> acc = 0;
    const double n = static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
        acc += w * x[i] * std::polar(1.0, -2 * std::numbers::pi * hz * i / rate);
    }
    return std::abs(acc);
}

double autocorrelation(const std::vector<std::int32_t>& x, size_t lag) {
    double num = 0, den = 0;
    for (size_t i = 0; i + lag < x.size(); ++i) {
        num += static_cast<double>(x[i]) * x[i + lag];
        den += static_cast<double>(x[i]) * x[i];
    }
    return num / den;
}

TEST(KlattSound, SteadyVowelHasPeaksAtItsFormants) {
    KlattFrame f = test::vowel(1000, 700, 1200);  // 100 Hz, F1 700, F2 1200
    Synth s;
    auto y = s.frames(f, 100);  // half a second
    y.erase(y.begin(), y.begin() + 550);  // let the onset settle
    // The envelope over the harmonics: its local maxima below 2 kHz.
    std::vector<double> h(21);
    for (int k = 1; k <= 20; ++k) h[k] = magnitude_at(y, 100.0 * k, 11025);
    // The two strongest local maxima, in order of frequency.
    int best = 0, second = 0;
    for (int k = 2; k < 20; ++k) {
        if (!(h[k] > h[k - 1] && h[k] >= h[k + 1])) continue;
        if (best == 0 || h[k] > h[best]) {
            second = best;
            best = k;
        } else if (second == 0 || h[k] > h[second]) {
            second = k;
        }
    }
    ASSERT_NE(second, 0);
    EXPECT_NEAR(100 * std::min(best, second), 700, 70);
    EXPECT_NEAR(100 * std::max(best, second), 1200, 120);
    // Harmonics, not noise: the spectrum between them is far lower.
    EXPECT_GT(magnitude_at(y, 700, 11025), 20 * magnitude_at(y, 750, 11025));
    EXPECT_GT(autocorrelation(y, 110), 0.8);
}

TEST(KlattSound, FricationHasNoPeriodicComponentAtF0) {
    KlattFrame f = kKlattDefaultFrame;  // f0 100 Hz stays in the frame
    f[kp::av] = 0;
    f[kp::af] = 60;
    f[kp::a3f] = 50;
    f[kp::a4f] = 55;
    f[kp::a5f] = 55;
    f[kp::ab] = 40;
    Synth s;
    auto y = s.frames(f, 60);
    y.erase(y.begin(), y.begin() + 550);
    double energy = 0;
    for (std::int32_t v : y) energy += static_cast<double>(v) * v;
    ASSERT_GT(energy / y.size(), 100.0);  // it is audible
    for (size_t lag : {110u, 111u, 220u, 221u}) EXPECT_LT(std::abs(autocorrelation(y, lag)), 0.2) << lag;
    // No harmonic comb: 100 Hz multiples stand no higher than the bins between.
    double on = 0, off = 0;
    for (int k = 20; k < 45; ++k) {
        on += magnitude_at(y, 100.0 * k, 11025);
        off += magnitude_at(y, 100.0 * k + 50, 11025);
    }
    EXPECT_LT(on, 1.5 * off);
    EXPECT_GT(on, 0.66 * off);
}

TEST(KlattSound, NasalZeroCutsItsFrequency) {
    KlattFrame f = test::vowel(1000, 500, 1500);
    f[kp::fnz] = 1000;
    f[kp::bnz] = 80;
    Synth with_zero;
    auto a = with_zero.frames(f, 40);
    f[kp::fnz] = f[kp::fnp];
    f[kp::bnz] = f[kp::bnp];
    Synth without;
    auto b = without.frames(f, 40);
    a.erase(a.begin(), a.begin() + 550);
    b.erase(b.begin(), b.begin() + 550);
    const double ra = magnitude_at(a, 1000, 11025) / magnitude_at(a, 500, 11025);
    const double rb = magnitude_at(b, 1000, 11025) / magnitude_at(b, 500, 11025);
    EXPECT_LT(ra, rb / 4);
}

}  // namespace
}  // namespace lorvana
