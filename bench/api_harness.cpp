// The front-end API driven as the speech module drives it, over the
// scripted entry procedures: how long from the first added text to the
// first audio block, and from the callback's stop answer to the engine
// reported idle.
#include <benchmark/benchmark.h>

#include "api_harness.h"
#include "scripted_language.h"

namespace lorvana::test {
namespace {

Job one_chunk(const char* text, int stop_after_audio_blocks) {
    Job job;
    job.chunks = {{text_item(text), mark_item(1)}};
    job.stop_after_audio_blocks = stop_after_audio_blocks;
    return job;
}

void BM_AddTextToFirstAudio(benchmark::State& state) {
    reset_script();
    script().samples = 2048;
    script().samples_entry = kEntrySentences;
    ApiHarness harness;
    if (!harness.create()) {
        state.SkipWithError("no instance");
        return;
    }
    const Job job = one_chunk("Bom dia, tudo bem?", -1);
    for (auto _ : state) {
        const JobOutcome out = harness.speak(job);
        if (out.gave_up || out.audio_blocks == 0) {
            state.SkipWithError("the job did not speak");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(out.first_audio).count());
    }
    reset_script();
}
BENCHMARK(BM_AddTextToFirstAudio)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StopToIdle(benchmark::State& state) {
    reset_script();
    script().samples = 4096;
    script().samples_entry = kEntrySentences;
    ApiHarness harness;
    if (!harness.create()) {
        state.SkipWithError("no instance");
        return;
    }
    // Each job is stopped after its first block; the next one restores the
    // engine first, as the module does.
    const Job job = one_chunk("Uma frase que o STOP corta.", 1);
    for (auto _ : state) {
        const JobOutcome out = harness.speak(job);
        if (out.gave_up || !out.interrupted) {
            state.SkipWithError("the job was not stopped");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(out.stop_to_idle).count());
    }
    reset_script();
}
BENCHMARK(BM_StopToIdle)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lorvana::test
