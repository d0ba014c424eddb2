// compilar_dados_regras: compiles the rule program's data sources (rules/data)
// into the C++ source of the constant store, the set- and action-dictionary
// stores, their reference tables and the dictionary rows.
//
//   compilar_dados_regras OUT LENGTHS SOURCE...          writes OUT
//   compilar_dados_regras --check OUT LENGTHS SOURCE...  exit 1 unless OUT is
//                                                        what it would write
//
// LENGTHS is the table of constant lengths kept beside the sources. Every
// line that cannot be compiled is reported as "file:line: message" on
// standard error, and the exit status is then 1, so the build stops.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ferramentas/rule_data/rule_data.h"

namespace {

using namespace lorvana::rule_data;

int usage() {
    std::fputs("usage: compilar_dados_regras [--check] OUT LENGTHS SOURCE...\n", stderr);
    return 2;
}

std::string read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    const int first = check ? 2 : 1;
    if (argc < first + 2) return usage();
    const char* out_path = argv[first];

    std::vector<Diagnostic> diags;
    const LengthTable lengths = read_lengths(argv[first + 1], diags);
    std::vector<std::string> sources(argv + first + 2, argv + argc);
    std::sort(sources.begin(), sources.end());  // the same output whatever the order given
    RuleData data;
    for (const std::string& path : sources) read_source(path, data, diags);
    check_lengths(data, lengths, diags);
    const StoreImages images = build_images(data, diags);
    if (!diags.empty()) {
        for (const Diagnostic& d : diags) std::fprintf(stderr, "%s\n", format(d).c_str());
        return 1;
    }

    const std::string text = emit_cpp(images, data);
    if (check) {
        if (read_all(out_path) == text) return 0;
        std::fprintf(stderr, "compilar_dados_regras: %s is not what the sources compile to\n", out_path);
        return 1;
    }
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        std::fprintf(stderr, "compilar_dados_regras: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}
