// Set-up shared by the synthesizer layer's tests: a synthesizer with a
// collecting sink, frames, test signals, and settings read from the
// environment in a fresh process.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "synth/klatt_synth.h"

namespace lorvana::test {

struct Messages {
    std::vector<std::string> titles, texts;
};

// What a handle made with a Collected as user data delivered.
struct Collected {
    std::vector<std::int32_t> samples;
    std::vector<int> blocks;  // sizes of the delivered blocks
    Messages messages;
};

inline int record_message(void* user, const char* title, const char* text) {
    auto* c = static_cast<Collected*>(user);
    c->messages.titles.push_back(title);
    c->messages.texts.push_back(text);
    return 0;
}

inline int collect_samples(void* user, const KlattSampleBlock* block) {
    auto* c = static_cast<Collected*>(user);
    c->samples.insert(c->samples.end(), block->samples, block->samples + block->count);
    c->blocks.push_back(block->count);
    return 1;
}

inline KlattConstParams const_params(std::int32_t rate = 11025, std::int32_t cascade = 5) {
    KlattConstParams p{};
    p.time_scale = 100;
    p.rate = rate;
    p.sample_bits = 16;
    p.cascade_count = cascade;
    p.noise_seed = 8;
    p.word5 = 1;
    p.message = record_message;
    p.delivery_mode = kKlattDeliverToSink;
    p.sink = collect_samples;
    return p;
}

// Owns a handle made with &out as user data.
class Synth {
public:
    explicit Synth(const KlattConstParams& p = const_params(), bool open = true) {
        h = KlattNew(&out);
        KlattSetConstParms(h, p);
        KlattSetGain(h, 100);
        if (open) KlattOpen(h);
    }
    ~Synth() { KlattDelete(h); }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Samples delivered by one frame.
    std::vector<std::int32_t> frame(const KlattFrame& f) {
        const size_t before = out.samples.size();
        KlattSynthFrame(h, &f);
        return {out.samples.begin() + static_cast<long>(before), out.samples.end()};
    }
    std::vector<std::int32_t> frames(const KlattFrame& f, int n) {
        std::vector<std::int32_t> all;
        for (int i = 0; i < n; ++i) {
            const auto s = frame(f);
            all.insert(all.end(), s.begin(), s.end());
        }
        return all;
    }

    KlattHandle* h = nullptr;
    Collected out;
};

// Frames of any 32-bit values for the robustness tests, the extremes as
// often as values in between, with short frames (to stay fast) and, every
// few frames, plausible voicing too.
class ArbitraryFrames {
public:
    KlattFrame next(int i) {
        KlattFrame f{};
        for (int k = 0; k < kKlattFrameSize; ++k) f[k] = any();
        f[klatt_param::ui] = i % 7 == 0 ? any() % 31 : in(-5, 30);
        if (i % 3 == 0) f[klatt_param::f0] = in(0, 3000);
        if (i % 5 == 0) f[klatt_param::av] = in(0, 130);
        return f;
    }

private:
    std::int32_t in(std::int64_t lo, std::int64_t hi) {
        x_ = x_ * 6364136223846793005u + 1442695040888963407u;
        const auto span = static_cast<std::uint64_t>(hi - lo + 1);
        return static_cast<std::int32_t>(lo + static_cast<std::int64_t>((x_ >> 16) % span));
    }
    std::int32_t any() {
        switch (in(0, 3)) {
            case 0: return in(INT32_MIN, INT32_MAX);
            case 1: return in(0, 1) ? INT32_MAX : INT32_MIN;
            case 2: return in(-32768, 32767);
            default: return in(-200, 6000);
        }
    }
    std::uint64_t x_ = 12345;
};

// The default frame with voicing of the given f0 and formants.
inline KlattFrame vowel(std::int32_t f0 = 1000, std::int32_t f1 = 700, std::int32_t f2 = 1200) {
    KlattFrame f = kKlattDefaultFrame;
    f[klatt_param::f0] = f0;
    f[klatt_param::f1] = f1;
    f[klatt_param::f2] = f2;
    return f;
}

// amplitude * sin(2 pi hz i / rate), rounded, for i = 0 .. n - 1.
inline std::vector<std::int32_t> sine(double hz, double rate, double amplitude, int n) {
    std::vector<std::int32_t> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<std::int32_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
    return x;
}

// Amplitude of the component at hz over y[start, start + n); exact for
// components that make whole periods in the window.
inline double amplitude_at(const std::vector<std::int32_t>& y, double hz, double rate, int start, int n) {
    double c = 0, s = 0;
    for (int i = 0; i < n; ++i) {
        const double w = 2 * std::numbers::pi * hz * (start + i) / rate;
        c += y[start + i] * std::cos(w);
        s += y[start + i] * std::sin(w);
    }
    return 2 * std::hypot(c, s) / n;
}

// An environment variable for expect_in_fresh_process; a null value unsets it.
struct EnvVar {
    const char* name;
    const char* value;
};

// Settings read once per process: runs check in a fresh process with env in
// force and expects it to answer true. This process's environment is as it
// was afterwards.
inline void expect_in_fresh_process(std::initializer_list<EnvVar> env, const std::function<bool()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const EnvVar& v : env) {
        const char* old = std::getenv(v.name);
        saved.emplace_back(v.name, old ? std::optional<std::string>(old) : std::nullopt);
        if (v.value != nullptr)
            setenv(v.name, v.value, 1);
        else
            unsetenv(v.name);
    }
    EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

}  // namespace lorvana::test
