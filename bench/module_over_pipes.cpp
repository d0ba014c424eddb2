// The whole road as Speech Dispatcher drives it: sd_lorvana started with
// pipes on its standard streams, "INIT", "AUDIO", then "SPEAK" of the
// ordinary Portuguese text of plain_text_pt.txt as the server's SSML, read
// up to its "702 END" by the protocol client of the speak tool. Reports the
// module's CPU seconds per second of audio and ns per output sample (the
// operating system's accounting of the module process), the client's CPU
// per second of audio beside it, and the module's speed against real time
// (seconds of audio per second of wall clock). LORVANA_BENCH_TEXT_FILE
// names another text.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/piped_module.h"
#include "ferramentas/cliente/cliente_modulo.h"

namespace lorvana {
namespace {

using cliente::ModuleClient;
using cliente::Utterance;

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// User + system time of a running process, all its threads, from
// /proc/PID/stat (fields 14 and 15, in clock ticks); -1 when unreadable.
double module_cpu_seconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string skip;
    for (int field = 3; field < 14; ++field) fields >> skip;
    long long user = 0, system = 0;
    if (!(fields >> user >> system)) return -1;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string bench_text() {
    // LORVANA_BENCH_TEXT_FILE names another text (a shorter one for a
    // profile under callgrind, say).
    const char* other = std::getenv("LORVANA_BENCH_TEXT_FILE");
    std::ifstream file(other != nullptr && other[0] != '\0' ? other : LORVANA_BENCH_TEXT);
    std::stringstream read;
    read << file.rdbuf();
    std::string text = read.str();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

void BM_ModuleOverPipes(benchmark::State& state) {
    ModuleClient client;
    std::string error;
    if (!start_piped_module(&client, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string ssml = cliente::ssml_for_text(bench_text());
    double module_cpu = 0, client_cpu = 0, wall = 0;
    std::size_t samples = 0;
    for (auto _ : state) {
        Utterance speech;
        const double module_before = module_cpu_seconds(client.pid());
        const double client_before = process_cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        if (!client.speak(ssml, &speech, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        client_cpu += process_cpu_seconds() - client_before;
        module_cpu += module_cpu_seconds(client.pid()) - module_before;
        samples += speech.samples.size();
        if (speech.samples.empty()) {
            state.SkipWithError("no audio");
            break;
        }
    }
    if (client.quit() != 0) state.SkipWithError("the module did not end cleanly");
    if (samples == 0) return;
    const double audio_s = static_cast<double>(samples) / 11025.0;
    state.counters["audio_s"] = audio_s / static_cast<double>(state.iterations());
    state.counters["cpu_per_audio_s"] = module_cpu / audio_s;
    state.counters["ns_per_sample"] = module_cpu * 1e9 / static_cast<double>(samples);
    state.counters["client_per_audio_s"] = client_cpu / audio_s;
    state.counters["times_real_time"] = audio_s / wall;
}
BENCHMARK(BM_ModuleOverPipes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lorvana
