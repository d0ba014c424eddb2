/*
 * Moves whole files between disk and strings, splits a sentence file into its texts and joins the
 * analyses of those texts into one string. The lines that sentence_lines returns are what
 * analysis_file takes, in the same order. Failures come back as false with a message in *error.
 */
#include "ferramentas/analise/golden_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ferramentas/analise/analysis_text.h"

namespace lorvana::analise {

bool read_text_file(const std::string& path, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

bool write_text_file(const std::string& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out << text;
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // only then, as on a full disk.
    out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::vector<std::string> sentence_lines(const std::string& file_text) {
    std::vector<std::string> texts;
    std::istringstream in(file_text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) texts.push_back(line);
    }
    return texts;
}

bool analysis_file(RuleAnalysis& analysis, const std::vector<std::string>& texts, std::string* file,
                   std::string* error) {
    // Gathered in a local string, so *file keeps its old content when a text fails.
    std::string out = analysis_legend();
    std::vector<SentenceReading> sentences;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string why;
        if (!analysis.analyse(texts[i], &sentences, &why)) {
            *error = "text ";
            *error += std::to_string(i + 1);
            *error += " (" + texts[i] + "): " + why;
            return false;
        }
        out += '\n';
        out += analysis_text(texts[i], sentences);
    }
    *file = std::move(out);
    return true;
}

}  // namespace lorvana::analise
