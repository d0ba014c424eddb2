// compilar_dados_regras: compiles the rule program's data sources (rules/data)
// into the C++ source of the constant store, the set- and action-dictionary
// stores, their reference tables and the dictionary rows, and the header
// that names the named constants.
//
//   compilar_dados_regras [--header H] OUT LENGTHS SOURCE...
//       writes OUT and, when given, the header H
//   compilar_dados_regras --check [--header H] OUT LENGTHS SOURCE...
//       exit 1 unless OUT (and H) are what it would write
//   compilar_dados_regras --free SOURCE...
//       prints the constant indices that no source defines, one run
//       "first-last" (or one index) per line
//
// LENGTHS is the table of constant lengths kept beside the sources. Every
// line that cannot be compiled is reported as "file:line: message" on
// standard error, and the exit status is then 1, so the build stops.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ferramentas/rule_data/rule_data.h"

namespace {

using namespace lorvana::rule_data;

int usage() {
    std::fputs("usage: compilar_dados_regras [--check] [--header HEADER] OUT LENGTHS SOURCE...\n"
               "       compilar_dados_regras --free SOURCE...\n",
               stderr);
    return 2;
}

std::optional<std::string> read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write_all(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (out.flush()) return true;
    std::fprintf(stderr, "compilar_dados_regras: cannot write %s\n", path);
    return false;
}

// Reads the sources, in name order so that the output is the same whatever
// the order given.
RuleData read_sources(char** first, char** last, std::vector<Diagnostic>& diags) {
    std::vector<std::string> sources(first, last);
    std::sort(sources.begin(), sources.end());
    RuleData data;
    for (const std::string& path : sources) read_source(path, data, diags);
    return data;
}

bool report(const std::vector<Diagnostic>& diags) {
    for (const Diagnostic& d : diags) std::fprintf(stderr, "%s\n", format(d).c_str());
    return diags.empty();
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--free") == 0) {
        std::vector<Diagnostic> diags;
        const RuleData data = read_sources(argv + arg + 1, argv + argc, diags);
        if (!report(diags)) return 1;
        std::fputs(ranges_text(free_constants(data)).c_str(), stdout);
        return 0;
    }
    const bool check = arg < argc && std::strcmp(argv[arg], "--check") == 0;
    if (check) ++arg;
    const char* header_path = nullptr;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--header") == 0) {
        header_path = argv[arg + 1];
        arg += 2;
    }
    if (argc < arg + 2) return usage();
    const char* out_path = argv[arg];

    std::vector<Diagnostic> diags;
    const LengthTable lengths = read_lengths(argv[arg + 1], diags);
    const RuleData data = read_sources(argv + arg + 2, argv + argc, diags);
    check_lengths(data, lengths, diags);
    const StoreImages images = build_images(data, diags);
    if (!report(diags)) return 1;

    const std::string text = emit_cpp(images, data);
    const std::string header = header_path != nullptr ? emit_constants_header(data) : std::string();
    if (check) {
        bool current = true;
        for (const auto& [path, want] : {std::pair{out_path, &text}, std::pair{header_path, &header}}) {
            if (path == nullptr || read_all(path) == *want) continue;
            std::fprintf(stderr, "compilar_dados_regras: %s is not what the sources compile to\n", path);
            current = false;
        }
        return current ? 0 : 1;
    }
    if (!write_all(out_path, text)) return 1;
    // The header is rewritten only when it changes: whatever includes it
    // need not compile again for a change of content alone.
    if (header_path != nullptr && read_all(header_path) != header && !write_all(header_path, header)) return 1;
    return 0;
}
