// End-to-end cost of range synthesis: a 10 s range of parameter tracks is
// sampled frame by frame, synthesized and delivered through the sample
// sink to a client that keeps a running sum. Reports the real-time factor
// (seconds of speech per second of processing) as "rtf".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/output/stream_array.h"
#include "synth/klatt_frame.h"
#include "synth/output_sink.h"
#include "synth/range_synthesis.h"

namespace lorvana {
namespace {

// Times synthesize_range over made-up parameter tracks, in narrow and wide band. render_range
// builds one RuleContext with its tables, output record and stream arrays and reuses it for the
// whole run. Each iteration refills the tracks through write_tracks, then renders them; the audio
// comes back through consume, which adds to the Sum registered as the callback's user pointer.
constexpr std::int32_t kRangeMs = 10000;

struct Sum {
    std::int64_t total = 0;
    std::int64_t samples = 0;
};

int consume(std::int32_t count, std::int32_t* samples, void* user) {
    auto* s = static_cast<Sum*>(user);
    for (std::int32_t i = 0; i < count; ++i) s->total += samples[i];
    s->samples += count;
    return 1;
}

void append(RuleContext* ctx, const char* track, std::uint32_t time, std::int32_t value) {
    // A track name that is not found is skipped silently.
    const int i = findStreamArray(ctx, track);
    if (i >= 0) stream_array_append(&stream_array_set_of(ctx)->tracks[i], time, static_cast<std::int16_t>(value));
}

// Syllable-like tracks: every 200 ms a vowel with its formants, F0 moving
// between 100 and 140 Hz, and a short fricative.
void write_tracks(RuleContext* ctx) {
    resetStreamArrayC(ctx);
    for (std::uint32_t t = 0; t <= kRangeMs; t += 100) {
        const bool vowel = (t / 100) % 2 == 0;
        // F0 cycles through 1000, 1300, 1200 and 1100: at t = 300, 2100 % 400 is 100, hence 1100.
        append(ctx, "F0", t, 1000 + static_cast<std::int32_t>((t * 7) % 400));
        append(ctx, "AV", t, vowel ? 60 : 0);
        append(ctx, "AF", t, vowel ? 0 : 55);
        append(ctx, "F1", t, vowel ? 700 : 400);
        append(ctx, "F2", t, vowel ? 1200 : 1800);
        append(ctx, "F3", t, 2500);
    }
    // Must follow the loop above: an end time of 0 marks a track still without points, which gets
    // its default as a single point at the range's end. Tracks such as F1 already end at 10000 and
    // keep their values.
    for (int i = 0; i < kKlattFrameSize; ++i) {
        const int track = findStreamArray(ctx, kKlattParamNames[i]);
        if (track >= 0 && streamArrayEndTime(ctx, track) == 0)
            append(ctx, kStreamArrayNames[track], kRangeMs, kKlattDefaultFrame[i]);
    }
}

void render_range(benchmark::State& state, bool wide) {
    install_speech_output_synthesis();
    auto* ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
    if (ctx == nullptr || createLogicalFileTable(ctx) != 0 || createCommandRecord(ctx) != 0 ||
        output_create(ctx) != 0 || initStreamArrays(ctx) != 1) {
        state.SkipWithError("no context");
        return;
    }
    Sum sum;
    output_set_sample_callback(ctx, consume, &sum);
    output_set_wide_band(ctx, wide ? 1 : 0);
    RangeRequest q{};
    q.mode = kMapModeTracks;
    q.end = kRangeMs;
    q.rate = 11025;
    q.step = 5;
    q.gain = 100;
    double seconds = 0;
    for (auto _ : state) {
        // Refilling the tracks stays out of the benchmark's time and of seconds, whose clock
        // starts after it.
        state.PauseTiming();
        write_tracks(ctx);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(synthesize_range(ctx, q, kKlattDefaultFrame));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    benchmark::DoNotOptimize(sum.total);
    // 20 iterations are 200 s of speech; rendered in 0.5 s they give an rtf of 400.
    state.counters["rtf"] = seconds > 0 ? double(state.iterations()) * kRangeMs / 1000.0 / seconds : 0;
    state.SetItemsProcessed(sum.samples);
    // Undone in reverse order of creation; the context's memory goes last because the calls before
    // it still take ctx.
    output_destroy(ctx);
    freeCommandRecord(ctx);
    freeLogicalFileTable(ctx);
    region_free(ctx);
}

void BM_RenderTenSecondRange(benchmark::State& state) { render_range(state, false); }
void BM_RenderTenSecondRangeWideBand(benchmark::State& state) { render_range(state, true); }
BENCHMARK(BM_RenderTenSecondRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTenSecondRangeWideBand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lorvana
