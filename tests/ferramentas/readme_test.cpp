// The README's table of what the voice reads: every row's text, analysed by
// falar in punctuation mode none and in the modes some, most and all, gives
// the row's words in that mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_process.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A row of the table: | `text` | words in mode none | words in the others |
struct Reading {
    std::string text;
    std::string none;
    std::string others;
};

std::vector<Reading> readme_readings() {
    std::vector<Reading> rows;
    std::istringstream lines(read_file(LORVANA_README));
    std::string line;
    bool in_table = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("| Text | Mode none")) {
            in_table = true;
            continue;
        }
        if (!in_table || line.starts_with("| ---")) continue;
        if (!line.starts_with("| `")) break;
        std::vector<std::string> cells;
        std::istringstream parts(line.substr(1));
        std::string cell;
        while (std::getline(parts, cell, '|')) cells.push_back(trimmed(cell));
        if (cells.size() < 3 || cells[0].size() < 2) break;
        rows.push_back({cells[0].substr(1, cells[0].size() - 2), cells[1], cells[2]});
    }
    return rows;
}

// The words falar --analise reads of `text` in `mode`, one blank between two.
std::string words_of(const std::string& text, const std::string& mode) {
    const fs::path out = fs::temp_directory_path() / ("leiame_" + std::to_string(getpid()) + ".txt");
    const int status = lorvana::test::run_tool(FALAR_PATH, {"--analise", "--pontuacao", mode, "--", text},
                                               out.string());
    std::istringstream lines(read_file(out));
    fs::remove(out);
    if (status != 0) return "<falar failed: " + std::to_string(status) + ">";
    std::string words, line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, word;
        if (fields >> kind >> word && kind == "word") words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

TEST(Readme, EveryReadingOfItsTableIsWhatTheVoiceReads) {
    const std::vector<Reading> rows = readme_readings();
    ASSERT_FALSE(rows.empty()) << "the table was not found in " << LORVANA_README;
    for (const Reading& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(words_of(r.text, "none"), r.none);
        for (const char* mode : {"some", "most", "all"}) EXPECT_EQ(words_of(r.text, mode), r.others) << mode;
    }
}

}  // namespace
