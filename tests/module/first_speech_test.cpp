// A Portuguese sentence through the real engine: sd_lorvana speaks it. The
// message ends, its audio lasts as long as a spoken sentence does, and
// most of it is voiced: loud frames with a clear pitch period.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ferramentas/cliente/cliente_modulo.h"

namespace lorvana::test {
namespace {

struct Frame {
    double rms;
    double periodicity;  // the best normalised autocorrelation over 70 .. 300 Hz
};

Frame frame_at(const std::vector<std::int16_t>& x, std::size_t from, std::size_t n, int rate) {
    double energy = 0;
    for (std::size_t i = 0; i < n; ++i) energy += double(x[from + i]) * x[from + i];
    Frame f{std::sqrt(energy / double(n)), 0};
    for (std::size_t lag = static_cast<std::size_t>(rate / 300); lag <= static_cast<std::size_t>(rate / 70); ++lag) {
        double r = 0, a = 0, b = 0;
        for (std::size_t i = 0; i + lag < n; ++i) {
            r += double(x[from + i]) * x[from + i + lag];
            a += double(x[from + i]) * x[from + i];
            b += double(x[from + i + lag]) * x[from + i + lag];
        }
        if (a > 0 && b > 0) f.periodicity = std::max(f.periodicity, r / std::sqrt(a * b));
    }
    return f;
}

TEST(FirstSpeech, ASentenceIsSpokenAndItsVowelsAreVoiced) {
    cliente::ModuleClient client;
    std::string error;
    cliente::Utterance speech;
    ASSERT_TRUE(client.start(SD_LORVANA_PATH, {}, &error, {"LORVANA_TEST_ENGINE="}) && client.init(&error) &&
                client.audio(&error) &&
                client.speak(cliente::ssml_for_text("A casa \xC3\xA9 bonita."), &speech, &error))
        << error;
    EXPECT_EQ(client.quit(), 0);
    EXPECT_EQ(speech.end, "702 END");
    ASSERT_GT(speech.sample_rate, 0);
    const double seconds = double(speech.samples.size()) / speech.sample_rate;
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 3.0);

    // Frames of 20 ms: the sentence's vowels make at least half a second
    // of loud, periodic sound.
    const auto n = static_cast<std::size_t>(speech.sample_rate / 50);
    int voiced = 0;
    for (std::size_t at = 0; at + n <= speech.samples.size(); at += n) {
        const Frame f = frame_at(speech.samples, at, n, speech.sample_rate);
        if (f.rms >= 300 && f.periodicity >= 0.6) ++voiced;
    }
    EXPECT_GE(voiced, 25) << "of " << speech.samples.size() / n << " frames";
}

}  // namespace
}  // namespace lorvana::test
