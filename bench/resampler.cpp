// Cost of the resampler: per-sample conversion for each method and the
// one-off construction of the sinc rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "synth/resampler.h"

namespace lorvana {
namespace {

// Measures the resampler in two ways. convert_blocks initialises one core outside the timed loop
// and feeds it the same sine block again and again, so only resampler_run is timed;
// BM_BuildSincRows instead times set-up and release, with a fresh core each iteration.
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
    // The integer division rounds down, so 1 is added: 11025 to 16000 gives 2 * 200 * 2 + 2 = 802
    // slots for about 290 outputs per block.
    std::vector<std::int32_t> y(2 * kBlock * (out / in + 1) + 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(resampler_run(core, x.data(), kBlock, y.data()));
        benchmark::ClobberMemory();
    }
    // Counts input samples, so the rate is not per output sample.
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
    // In lowest terms 16000/11025 is 640/441, whereas 44101/11025 does not reduce.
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

}  // namespace
}  // namespace lorvana
