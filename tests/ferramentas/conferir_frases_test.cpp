// conferir_frases end to end on the golden's own sentences: one phone
// changed in a copy of the expected file fails the check with a diff that
// names the line and its sentence, and the rewrite gives a file the check
// passes. Only temporary files are written.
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

const std::string kSentences = std::string(LORVANA_GOLDEN_DIR) + "/frases.txt";
const std::string kExpected = std::string(LORVANA_GOLDEN_DIR) + "/analise.txt";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CheckerRun {
    int status = -1;
    std::string out;  // standard output
};

// The checker with `args`, its standard output kept in `out_file`.
CheckerRun run_checker(std::vector<std::string> args, const fs::path& out_file) {
    CheckerRun run;
    run.status = lorvana::test::run_tool(CONFERIR_FRASES_PATH, std::move(args), out_file.string());
    run.out = read_file(out_file);
    return run;
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class ConferirFrases : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("conferir_frases_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// The first phone line of the third text, its phone swapped for another.
struct ChangedPhone {
    std::string text_line;  // the "text: " line of its block
    std::string original;
    std::string changed;
};
ChangedPhone change_one_phone(std::string& file) {
    ChangedPhone c;
    std::size_t at = 0;
    for (int n = 0; n < 3; ++n) at = file.find("\ntext: ", at + 1);
    const std::size_t text_end = file.find('\n', at + 1);
    c.text_line = file.substr(at + 1, text_end - at - 1);
    const std::size_t line = file.find("\n  phone  ", text_end) + 1;
    c.original = file.substr(line, file.find('\n', line) - line);
    // The name's column is four wide: "b   " for it, or "p   " for a b.
    const std::size_t name = std::string("  phone  ").size();
    const std::string other = c.original.substr(name, 4) == "b   " ? "p   " : "b   ";
    c.changed = c.original.substr(0, name) + other + c.original.substr(name + 4);
    file.replace(line, c.original.size(), c.changed);
    return c;
}

TEST_F(ConferirFrases, OnePhoneChangedFailsWithItsLineAndTheRewriteBringsItBack) {
    std::string expected = read_file(kExpected);
    ASSERT_FALSE(expected.empty()) << kExpected;
    const ChangedPhone c = change_one_phone(expected);
    ASSERT_NE(c.original, c.changed);
    const fs::path copy = dir_ / "analise.txt";
    write_file(copy, expected);

    const CheckerRun check = run_checker({kSentences, copy.string()}, dir_ / "check.out");
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("\n-" + c.changed + "\n+" + c.original + "\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(" @@ " + c.text_line + "\n"), std::string::npos) << check.out;

    const fs::path rewritten = dir_ / "reescrito.txt";
    EXPECT_EQ(run_checker({"--reescrever", kSentences, rewritten.string()}, dir_ / "rewrite.out").status, 0);
    const CheckerRun again = run_checker({kSentences, rewritten.string()}, dir_ / "again.out");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.out, "");
    // The rewritten file is that analysis: the changed line is back as the
    // rules make it.
    EXPECT_NE(read_file(rewritten).find(c.text_line + "\n"), std::string::npos);
    EXPECT_NE(read_file(rewritten).find("\n" + c.original + "\n"), std::string::npos);
}

TEST_F(ConferirFrases, BadCallsFail) {
    const fs::path sentences = dir_ / "frases.txt";
    write_file(sentences, "Bom dia.\nUma `crase no meio.\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {"no files", {}, 2},
        {"one file", {kSentences}, 2},
        {"an unknown option", {"--depressa", kSentences, kExpected}, 2},
        {"no sentence file", {(dir_ / "nada.txt").string(), kExpected}, 1},
        {"no expected file", {kSentences, (dir_ / "nada.txt").string()}, 1},
        {"a text the engine must not take", {"--reescrever", sentences.string(), (dir_ / "x.txt").string()}, 1},
        {"a file that cannot be written", {"--reescrever", kSentences, (dir_ / "nao/existe.txt").string()}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_checker(c.args, dir_ / "bad.out").status, c.status) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.txt"));
}

}  // namespace
