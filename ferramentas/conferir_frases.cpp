// conferir_frases: the golden of real sentences. Runs every text of a
// sentence file (one per line) through the rule program, as falar
// --analise does, and compares what the rules made of them with the
// expected file; or, with --reescrever, writes the expected file anew.
//
//   conferir_frases FRASES ESPERADO                  checks
//   conferir_frases --reescrever FRASES ESPERADO     rewrites ESPERADO
//
// A check that finds a difference prints it as a unified diff whose hunks
// name the text they fall in (ferramentas/analise/line_diff.h).
//
// Exit status: 0 the same (or rewritten), 1 a difference, a file that
// cannot be read or written, or a text the rules could not take, 2 bad
// usage.
#include <cstdio>
#include <string>

#include "ferramentas/analise/golden_file.h"
#include "ferramentas/analise/line_diff.h"
#include "ferramentas/analise/rule_analysis.h"

namespace {

using namespace lorvana::analise;

int usage() {
    std::fputs("usage: conferir_frases [--reescrever] FRASES ESPERADO\n", stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "conferir_frases: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    const bool rewrite = i < argc && std::string(argv[i]) == "--reescrever";
    if (rewrite) ++i;
    if (argc - i != 2 || argv[i][0] == '-' || argv[i + 1][0] == '-') return usage();
    const std::string sentences_path = argv[i];
    const std::string expected_path = argv[i + 1];

    std::string error;
    std::string sentences;
    if (!read_text_file(sentences_path, &sentences, &error)) return fail(error);
    // Read before the rules run, so that a missing file fails at once.
    std::string expected;
    if (!rewrite && !read_text_file(expected_path, &expected, &error)) {
        return fail(error + " (conferir_frases --reescrever writes it)");
    }
    RuleAnalysis analysis;
    std::string now;
    if (!analysis_file(analysis, sentence_lines(sentences), &now, &error)) return fail(error);
    if (rewrite) {
        if (!write_text_file(expected_path, now, &error)) return fail(error);
        std::printf("wrote %s\n", expected_path.c_str());
        return 0;
    }
    const std::string diff = line_diff(expected, now, expected_path, "what the rules make now");
    if (diff.empty()) return 0;
    std::fputs(diff.c_str(), stdout);
    return fail("the rules' analysis of " + sentences_path + " differs from " + expected_path +
                " (conferir_frases --reescrever writes it anew)");
}
