// Cost of the resampler: per-sample conversion for each method, the one-off
// construction of the sinc rows, and the wide band's mix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "synth/resampler.h"
#include "synth/wide_band.h"

namespace lorvana {
namespace {

void convert_blocks(benchmark::State& state, std::int32_t in, std::int32_t out,
                    std::int32_t method) {
    ResamplerCore core{};
    if (resampler_init(core, in, out, method) != 1) {
        state.SkipWithError("resampler_init failed");
        return;
    }
    constexpr int kBlock = 200;  // one synthesizer block
    std::vector<std::int32_t> x(kBlock);
    for (int i = 0; i < kBlock; ++i) x[i] = static_cast<std::int32_t>(8000 * std::sin(0.3 * i));
    std::vector<std::int32_t> y(2 * kBlock * (out / in + 1) + 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(resampler_run(core, x.data(), kBlock, y.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    resampler_free(core);
}

void BM_Upsample11025To22050(benchmark::State& state) {
    convert_blocks(state, 11025, 22050, static_cast<std::int32_t>(state.range(0)));
}
BENCHMARK(BM_Upsample11025To22050)
    ->ArgName("method")
    ->Arg(kResampleHold)
    ->Arg(kResampleLinear)
    ->Arg(kResampleCubic)
    ->Arg(kResampleSinc);

void BM_Sinc11025To16000(benchmark::State& state) { convert_blocks(state, 11025, 16000, kResampleSinc); }
BENCHMARK(BM_Sinc11025To16000);

void BM_Sinc22050To11025(benchmark::State& state) { convert_blocks(state, 22050, 11025, kResampleSinc); }
BENCHMARK(BM_Sinc22050To11025);

void BM_BuildSincRows(benchmark::State& state) {
    const auto out = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        ResamplerCore core{};
        benchmark::DoNotOptimize(resampler_init(core, 11025, out, kResampleSinc));
        resampler_free(core);
    }
}
// Two exact phases, 640 exact phases, 2048 quantised phases.
BENCHMARK(BM_BuildSincRows)->ArgName("out_rate")->Arg(22050)->Arg(16000)->Arg(44101)
    ->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace lorvana
