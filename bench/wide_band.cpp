// Cost of the wide-band extension: the mix alone, and the whole wide band
// (both synthesizers and the mix) per 22050 Hz output sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "speech_like_frames.h"
#include "synth/klatt_synth.h"
#include "synth/wide_band.h"

namespace lorvana {
namespace {

// One 5 ms frame of the wide band: 110 collected samples split and added to
// 55 upsampled main samples.
void BM_WideMixFrame(benchmark::State& state) {
    WideBandSynth* w = wide_create();
    if (w == nullptr) {
        state.SkipWithError("wide_create failed");
        return;
    }
    std::vector<std::int32_t> main(55), high(110);
    for (int i = 0; i < 110; ++i) high[i] = static_cast<std::int32_t>(16 * 3000 * std::sin(2.2 * i));
    for (int i = 0; i < 55; ++i) main[i] = static_cast<std::int32_t>(8000 * std::sin(0.3 * i));
    const KlattSampleBlock block{110, high.data()};
    for (auto _ : state) {
        wide_collect(w, &block);
        benchmark::DoNotOptimize(wide_mix(w, main.data(), 55).samples);
    }
    state.SetItemsProcessed(state.iterations() * 110);
    wide_destroy(w);
}
BENCHMARK(BM_WideMixFrame);

struct WideRun {
    WideBandSynth* w;
    std::int64_t samples;  // mixed 22050 Hz samples
};

int mix_main_block(void* user, const KlattSampleBlock* block) {
    auto* run = static_cast<WideRun*>(user);
    const WideBandBlock out = wide_mix(run->w, block->samples, block->count);
    benchmark::DoNotOptimize(out.samples);
    run->samples += out.count;
    return out.samples != nullptr;
}

// Speech-like frames through the main synthesizer, the 22050 Hz one and the
// mix, as the range synthesis drives them.
void BM_WideBandSpeechLike(benchmark::State& state) {
    static const std::vector<KlattFrame> frames = bench::speech_like(400);
    WideRun run{wide_create(), 0};
    KlattHandle* main = KlattNew(&run);
    if (run.w == nullptr || main == nullptr) {
        state.SkipWithError("creation failed");
        return;
    }
    KlattConstParams p{};
    p.time_scale = 100;
    p.rate = kWideMainRate;
    p.sample_bits = 16;
    p.cascade_count = 5;
    p.noise_seed = 8;
    p.word5 = 1;
    p.message = KlattIgnoreMessage;
    p.delivery_mode = kKlattDeliverToSink;
    p.sink = mix_main_block;
    KlattSetConstParms(main, p);
    wide_configure(run.w, p);
    KlattSetGain(main, 100);
    KlattOpen(main);
    wide_open(run.w);
    wide_set_gain(run.w, 100);
    for (auto _ : state) {
        for (const KlattFrame& f : frames) {
            wide_frame(run.w, &f);
            KlattSynthFrame(main, &f);
        }
    }
    KlattDelete(main);
    wide_destroy(run.w);
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(run.samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WideBandSpeechLike)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lorvana
