// The whole road inside one process: the engine's front-end API speaks the
// ordinary Portuguese text of plain_text_pt.txt (about 650 words) into a
// 512-sample buffer, as the module sets it up, and a client that only
// counts the samples. Reports CPU seconds per second of audio, ns of CPU per
// output sample, and the CPU split by layer: the synthesizer (each range the
// rules hand over, with the hand-off of its blocks), the rules (the rest of
// the engine's worker) and the client thread (callbacks and waits).
// LORVANA_BENCH_TEXT_FILE names another text.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/api/api_instance.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana {
namespace {

constexpr std::uint32_t kBrazilianPortuguese = 0x70000;
constexpr int kBufferSamples = 512;
constexpr double kSampleRate = 11025.0;

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The text as the engine reads it: UTF-8 turned into Latin-1, one line.
std::string engine_text() {
    // LORVANA_BENCH_TEXT_FILE names another text (a shorter one for a
    // profile under callgrind, say).
    const char* other = std::getenv("LORVANA_BENCH_TEXT_FILE");
    std::ifstream file(other != nullptr && other[0] != '\0' ? other : LORVANA_BENCH_TEXT);
    std::stringstream read;
    read << file.rdbuf();
    const std::string utf8 = read.str();
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            latin1 += ' ';
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            latin1 += static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else if (c < 0x80) {
            latin1 += static_cast<char>(c);
        }
    }
    return latin1;
}

// The synthesizer's thread CPU, summed over every range it is handed.
std::atomic<std::int64_t> g_synth_ns{0};
OutputSynthesisOps g_timed_ops{};
const OutputSynthesisOps* g_real_ops = nullptr;

int timed_synthesize(RuleContext* ctx, const RangeRequest& request) {
    const double start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const int answer = g_real_ops->synthesize(ctx, request);
    g_synth_ns += static_cast<std::int64_t>((cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - start) * 1e9);
    return answer;
}

void time_the_synthesizer() {
    if (g_real_ops != nullptr) return;
    g_real_ops = output_synthesis();
    if (g_real_ops == nullptr) return;
    g_timed_ops = *g_real_ops;
    g_timed_ops.synthesize = timed_synthesize;
    install_output_synthesis(&g_timed_ops);
}

struct Client {
    std::int16_t buffer[kBufferSamples] = {};
    std::int64_t samples = 0;
    std::int64_t sum = 0;
};

std::int32_t count_samples(ZPIHandle*, std::int32_t type, std::uint32_t value, void* user) {
    auto* client = static_cast<Client*>(user);
    if (type == kApiMsgAudio && value >= 1 && value <= static_cast<std::uint32_t>(kBufferSamples)) {
        for (std::uint32_t i = 0; i < value; ++i) client->sum += client->buffer[i];
        client->samples += value;
    }
    return 1;
}

void BM_TextToAudio(benchmark::State& state) {
    engine_global_init();
    time_the_synthesizer();
    static Client client;
    ApiInstance* instance = instance_create_for_dialect(kBrazilianPortuguese);
    if (instance == nullptr) {
        state.SkipWithError("no instance");
        return;
    }
    instance_register_callback(instance, count_samples, &client);
    instance_set_output_buffer(instance, kBufferSamples, client.buffer);
    // The module's parameters: queued mode and 11025 Hz output.
    instance_set_param(instance, 0, 1);
    instance_set_param(instance, 5, 1);
    voice_copy(instance, 1, 0);
    const std::string text = engine_text();

    double cpu = 0, client_cpu = 0;
    std::int64_t samples = 0, synth_ns = 0;
    for (auto _ : state) {
        client.samples = 0;
        const std::int64_t synth_before = g_synth_ns.load();
        const double process_before = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread_before = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        if (instance_add_text(instance, text.c_str()) == 0 || instance_synchronize(instance) == 0) {
            state.SkipWithError("the text was not taken");
            break;
        }
        while (instance_is_speaking(instance) != 0) instance_wait(instance);
        cpu += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_before;
        client_cpu += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread_before;
        synth_ns += g_synth_ns.load() - synth_before;
        samples += client.samples;
        if (client.samples == 0) {
            state.SkipWithError("no audio");
            break;
        }
    }
    instance_delete(instance);
    if (samples == 0) return;
    const double audio_s = static_cast<double>(samples) / kSampleRate;
    const double synth = static_cast<double>(synth_ns) * 1e-9;
    state.counters["audio_s"] = audio_s / static_cast<double>(state.iterations());
    state.counters["cpu_per_audio_s"] = cpu / audio_s;
    state.counters["ns_per_sample"] = cpu * 1e9 / static_cast<double>(samples);
    state.counters["rules_share"] = (cpu - synth - client_cpu) / cpu;
    state.counters["synth_share"] = synth / cpu;
    state.counters["client_share"] = client_cpu / cpu;
}
BENCHMARK(BM_TextToAudio)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lorvana
