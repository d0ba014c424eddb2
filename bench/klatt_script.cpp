// Rendering cost per sample of whole frame scripts at 11025 Hz: the golden
// script of the synthesizer tests, and a speech-like script whose pitch,
// formants and sources move every frame (5 ms frames, and the engine's 1 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "speech_like_frames.h"
#include "synth/klatt_synth.h"

namespace {

using namespace lorvana;

// Counts the delivered samples.
int count_samples(void* user, const KlattSampleBlock* block) {
    benchmark::DoNotOptimize(block->samples[block->count - 1]);
    *static_cast<std::int64_t*>(user) += block->count;
    return 1;
}

KlattHandle* open_synth(std::int64_t* samples) {
    KlattHandle* h = KlattNew(samples);
    KlattConstParams p{};
    p.time_scale = 100;
    p.rate = 11025;
    p.sample_bits = 16;
    p.cascade_count = 5;
    p.noise_seed = 8;
    p.word5 = 1;
    p.message = KlattIgnoreMessage;
    p.delivery_mode = kKlattDeliverToSink;
    p.sink = count_samples;
    KlattSetConstParms(h, p);
    KlattSetGain(h, 100);
    KlattOpen(h);
    return h;
}

// The "frame [xN] name=value ..." lines of a frame script; every frame starts
// from the one before. Other lines of the golden script keep their defaults.
std::vector<KlattFrame> load_script(const char* path) {
    std::vector<KlattFrame> frames;
    std::ifstream in(path);
    KlattFrame current = kKlattDefaultFrame;
    std::string line;
    while (std::getline(in, line)) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string w;
        if (!(words >> w) || w != "frame") continue;
        int repeat = 1;
        while (words >> w) {
            if (w[0] == 'x') {
                repeat = std::stoi(w.substr(1));
                continue;
            }
            const auto eq = w.find('=');
            const int i = klatt_param_index(w.substr(0, eq));
            if (i >= 0) current[i] = std::stoi(w.substr(eq + 1));
        }
        for (int k = 0; k < repeat; ++k) frames.push_back(current);
    }
    return frames;
}

void run_script(benchmark::State& state, const std::vector<KlattFrame>& frames) {
    std::int64_t samples = 0;
    KlattHandle* h = open_synth(&samples);
    for (auto _ : state)
        for (const KlattFrame& f : frames) KlattSynthFrame(h, &f);
    KlattDelete(h);
    // ns per sample: the time per iteration over the samples per iteration.
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KlattGoldenScript(benchmark::State& state) {
    static const std::vector<KlattFrame> frames = load_script(LORVANA_GOLDEN_FRAMES);
    if (frames.empty()) {
        state.SkipWithError("golden frame script not found");
        return;
    }
    run_script(state, frames);
}
BENCHMARK(BM_KlattGoldenScript);

void BM_KlattSpeechLikeScript(benchmark::State& state) {
    static const std::vector<KlattFrame> frames = bench::speech_like(400);
    run_script(state, frames);
}
BENCHMARK(BM_KlattSpeechLikeScript);

// 60 s of speech-like frames in one go.
void BM_KlattSpeechLike60s(benchmark::State& state) {
    static const std::vector<KlattFrame> frames = bench::speech_like(12000);
    run_script(state, frames);
}
BENCHMARK(BM_KlattSpeechLike60s)->Unit(benchmark::kMillisecond);

// The same script in the engine's 1 ms frames: blocks of 11 samples, where
// the set-up of every frame and the ramps weigh as much as the filtering.
void BM_KlattSpeechLike1msFrames(benchmark::State& state) {
    static const std::vector<KlattFrame> frames = [] {
        std::vector<KlattFrame> f = bench::speech_like(12000);
        for (KlattFrame& frame : f) frame[klatt_param::ui] = 1;
        return f;
    }();
    run_script(state, frames);
}
BENCHMARK(BM_KlattSpeechLike1msFrames)->Unit(benchmark::kMillisecond);

}  // namespace
