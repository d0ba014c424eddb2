// Cost of the wide-band extension's mix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

}  // namespace
}  // namespace lorvana
