// How soon a screen reader hears a short string: sd_lorvana started with
// pipes on its standard streams, "INIT", "AUDIO", then one "SPEAK" after
// another of the same short string, each read up to its "702 END" by the
// protocol client of the speak tool. The time measured is from the start of
// "SPEAK" (its reply and the message's lines included) to the first "705"
// audio block read whole; the counters give its median, its fastest and
// its 90th percentile in ms over every iteration. LORVANA_BENCH_MODULE names
// another sd_lorvana (another build's, for a comparison side by side).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/piped_module.h"
#include "ferramentas/cliente/cliente_modulo.h"

namespace lorvana {
namespace {

using cliente::ModuleClient;
using cliente::Utterance;
using Clock = std::chrono::steady_clock;

double at_fraction(std::vector<double> sorted_ms, double fraction) {
    std::sort(sorted_ms.begin(), sorted_ms.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted_ms.size() - 1) + 0.5);
    return sorted_ms[at];
}

void BM_FirstBlock(benchmark::State& state, const char* text) {
    ModuleClient client;
    std::string error;
    if (!start_piped_module(&client, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string ssml = cliente::ssml_for_text(text);
    std::vector<double> latencies_ms;
    for (auto _ : state) {
        Utterance speech;
        const Clock::time_point sent = Clock::now();
        if (!client.speak(ssml, &speech, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (speech.samples.empty()) {
            state.SkipWithError("no audio");
            break;
        }
        const double seconds = std::chrono::duration<double>(speech.first_audio - sent).count();
        state.SetIterationTime(seconds);
        latencies_ms.push_back(seconds * 1e3);
    }
    if (client.quit() != 0) state.SkipWithError("the module did not end cleanly");
    if (latencies_ms.empty()) return;
    state.counters["median_ms"] = at_fraction(latencies_ms, 0.5);
    state.counters["min_ms"] = at_fraction(latencies_ms, 0.0);
    state.counters["p90_ms"] = at_fraction(latencies_ms, 0.9);
}
BENCHMARK_CAPTURE(BM_FirstBlock, arquivo, "Arquivo")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBlock, salvar_como, "Salvar como")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBlock, botao_enviar, "Botão Enviar, desativado")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBlock, bom_dia, "Bom dia, tudo bem?")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBlock, a_casa, "A casa é bonita.")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lorvana
