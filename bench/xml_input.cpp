// Cost of the SSML input per byte: long attribute values, long skipped
// single-quoted values and long runs of "&#" must cost time in proportion
// to their length (bytes per second stays flat as the length grows).
#include <benchmark/benchmark.h>

#include <string>

#include "filters/xml_parser.h"

namespace {

void parse_bench(benchmark::State& state, const std::string& doc) {
    lorvana::XmlParser* parser = lorvana::xml_parser_create();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            lorvana::xml_parse(parser, doc.data(), static_cast<std::uint32_t>(doc.size()), 0, 1));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
    lorvana::xml_parser_destroy(parser);
}

void BM_LongAttributeValue(benchmark::State& state) {
    parse_bench(state, "<a x=\"" + std::string(static_cast<std::size_t>(state.range(0)), 'v') + "\"/>");
}
BENCHMARK(BM_LongAttributeValue)->Range(1 << 12, 1 << 22);

void BM_LongSingleQuotedValue(benchmark::State& state) {
    parse_bench(state, "<a x='" + std::string(static_cast<std::size_t>(state.range(0)), 'v') + "'>\"1\">");
}
BENCHMARK(BM_LongSingleQuotedValue)->Range(1 << 12, 1 << 22);

void BM_ReferencesWithoutSemicolon(benchmark::State& state) {
    std::string doc = "<a>";
    for (std::int64_t i = 0; i < state.range(0) / 2; ++i) doc += "&#";
    parse_bench(state, doc + "</a>");
}
BENCHMARK(BM_ReferencesWithoutSemicolon)->Range(1 << 12, 1 << 22);

void BM_TypicalSsml(benchmark::State& state) {
    std::string doc = "<speak version=\"1.0\" xml:lang=\"pt-BR\">";
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        doc += "<s>Frase n\xC3\xBAmero " + std::to_string(i) + " <break time=\"200ms\"/>com pausa.</s>";
    }
    parse_bench(state, doc + "</speak>");
}
BENCHMARK(BM_TypicalSsml)->Range(16, 16384);

}  // namespace
