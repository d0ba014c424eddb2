// Rendering speed of the Klatt synthesizer: frames of a voiced vowel, of
// frication, and of the two mixed, at 11025 Hz.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "synth/klatt_synth.h"

namespace {

using namespace lorvana;
namespace kp = klatt_param;

int discard(void*, const KlattSampleBlock* block) {
    benchmark::DoNotOptimize(block->samples[0]);
    return 1;
}

KlattHandle* open_synth(std::int32_t cascade) {
    KlattHandle* h = KlattNew(nullptr);
    KlattConstParams p{};
    p.time_scale = 100;
    p.rate = 11025;
    p.sample_bits = 16;
    p.cascade_count = cascade;
    p.noise_seed = 8;
    p.word5 = 1;
    p.message = KlattIgnoreMessage;
    p.delivery_mode = kKlattDeliverToSink;
    p.sink = discard;
    KlattSetConstParms(h, p);
    KlattSetGain(h, 100);
    KlattOpen(h);
    return h;
}

KlattFrame bench_frame(int kind) {
    KlattFrame f = kKlattDefaultFrame;
    f[kp::f1] = 700;
    f[kp::f2] = 1200;
    f[kp::tl] = 6;
    if (kind >= 1) {
        f[kp::af] = 55;
        f[kp::a3f] = 50;
        f[kp::a4f] = 50;
        f[kp::a5f] = 55;
        f[kp::ab] = 30;
    }
    if (kind == 1) f[kp::av] = 0;
    return f;
}

// range(0): 0 vowel, 1 frication, 2 both; range(1): cascade formants.
void BM_KlattFrame(benchmark::State& state) {
    KlattHandle* h = open_synth(static_cast<std::int32_t>(state.range(1)));
    KlattFrame f = bench_frame(static_cast<int>(state.range(0)));
    std::int64_t samples = 0;
    for (auto _ : state) {
        // A little pitch movement, so that periods and ramps keep changing.
        f[kp::f0] = 1000 + static_cast<std::int32_t>(samples % 200);
        KlattSynthFrame(h, &f);
        samples += 55;
    }
    state.SetItemsProcessed(samples);  // samples per second
    KlattDelete(h);
}
BENCHMARK(BM_KlattFrame)->ArgsProduct({{0, 1, 2}, {5, 8}});

}  // namespace
