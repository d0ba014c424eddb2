// The README's tables of what the voice reads: every row's text, analysed by
// falar in punctuation mode none and in the modes some, most and all, gives
// the row's words in that mode; and through the real server started from a
// copy of the system's configuration, every row's text said to the module
// in each mode is heard as the README's table of the server says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "module/speech_dispatcher_server.h"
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

// The rows of the README's table whose header begins with `header`: each
// row's cells, the text (its backquotes taken off) first.
std::vector<std::vector<std::string>> readme_table(const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(read_file(LORVANA_README));
    std::string line;
    bool in_table = false;
    while (std::getline(lines, line)) {
        if (line.starts_with(header)) {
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
        cells[0] = cells[0].substr(1, cells[0].size() - 2);
        rows.push_back(cells);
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

// A row: | `text` | words in mode none | words in the others |
TEST(Readme, EveryReadingOfItsTableIsWhatTheVoiceReads) {
    const std::vector<std::vector<std::string>> rows = readme_table("| Text | Mode none");
    ASSERT_FALSE(rows.empty()) << "the table was not found in " << LORVANA_README;
    for (const std::vector<std::string>& row : rows) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(words_of(row[0], "none"), row[1]);
        for (const char* mode : {"some", "most", "all"}) EXPECT_EQ(words_of(row[0], mode), row[2]) << mode;
    }
}

// A row: | `text` | heard in mode none | some | most | all |, measured with
// the system's own speechd.conf (SymbolsPreproc "char" on Debian): the
// text the server hands the module for each message is read as the module
// reads it. A failure prints the table as measured, for the README
// (./scripts/server-readings prints it too).
TEST(Readme, ItsTableThroughTheServerIsWhatAUserHears) {
    if (!lorvana::test::speech_dispatcher_installed())
        GTEST_SKIP() << "speech-dispatcher is not installed (./scripts/test installs it as root)";
    const std::string conf_dir = LORVANA_SERVER_CONF_DIR;
    if (conf_dir.empty() || std::string(LORVANA_SERVER_MODULE_DIR).empty())
        GTEST_SKIP() << "the build found no server folders; configure it again with the server installed";
    if (read_file(conf_dir + "/speechd.conf").find("\nSymbolsPreproc \"char\"") == std::string::npos)
        GTEST_SKIP() << "the README's table is measured with SymbolsPreproc \"char\", which this system's "
                        "speechd.conf does not have";
    const std::vector<std::vector<std::string>> rows = readme_table("| Text, through the server |");
    ASSERT_FALSE(rows.empty()) << "the table was not found in " << LORVANA_README;

    lorvana::test::SpeechDispatcherServer server;
    std::string error;
    ASSERT_TRUE(server.start_from_system(conf_dir, LORVANA_SERVER_MODULE_DIR, {SD_LORVANA_PATH}, {}, "LogLevel 5\n",
                                         {}, &error))
        << error;
    const char* const modes[] = {"none", "some", "most", "all"};
    std::string measured;
    bool differs = false;
    std::size_t sent = 0;
    for (const std::vector<std::string>& row : rows) {
        measured += "| `" + row[0] + "` |";
        for (std::size_t m = 0; m < std::size(modes); ++m) {
            ASSERT_EQ(server.say_with({"-o", "lorvana", "-l", "pt-BR", "-m", modes[m]}, row[0]), 0) << server.logs();
            const std::vector<std::string> texts = server.sent_texts();
            std::string heard = "(nothing reaches the module)";
            if (texts.size() > sent) {
                heard = words_of(texts.back(), modes[m]);
                if (heard.empty()) heard = "(silence)";
            }
            sent = texts.size();
            measured += " " + heard + " |";
            if (m + 1 >= row.size() || row[m + 1] != heard) differs = true;
        }
        measured += "\n";
    }
    EXPECT_FALSE(differs) << "through the server the table reads:\n" << measured;
}

}  // namespace
