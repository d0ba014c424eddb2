// conferir_inclusoes: includes run from a layer or folder to one listed
// before it, as the READMEs order them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs conferir_inclusoes as a separate process over small source trees and checks its exit status
// and what it writes to standard error. A test hands run_check paths and contents; run_check
// writes the tree in the temporary directory, runs the tool through the shell, deletes everything
// and returns the outcome. The tests go from a README that orders three layers, through one that
// orders the folders inside a layer, to orders that are missing or wrong.
struct CheckRun {
    int status;
    std::string errors;
};

// Counted up on each run, so that two trees of one test differ in name; the process id and the
// test name keep processes and tests apart.
int calls = 0;

// Runs the tool on a fresh tree of `files` (path, text).
CheckRun run_check(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path dir =
        fs::temp_directory_path() / ("lorvana_include_order_" + std::to_string(getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                     std::to_string(++calls));
    fs::remove_all(dir);
    // Made even for an empty `files`, so the tool always gets a folder that exists. The errors
    // file goes beside the tree, not in it.
    fs::create_directories(dir / "tree");
    for (const auto& [path, text] : files) {
        fs::create_directories((dir / "tree" / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the tool starts.
        std::ofstream(dir / "tree" / path) << text;
    }
    const std::string command = std::string(CONFERIR_INCLUSOES_PATH) + " " + (dir / "tree").string() + " 2>" +
                                (dir / "errors").string();
    const int status = std::system(command.c_str());
    std::stringstream errors;
    // An empty errors file sets failbit here, but str() still gives "", which a passing run is
    // compared with.
    errors << std::ifstream(dir / "errors").rdbuf();
    fs::remove_all(dir);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

// The second item runs on to another line, and a later list names mid/ again; the passing run
// below shows that neither upsets the order.
const std::pair<std::string, std::string> kLayers = {
    "README.md",
    "# Tree\n\nSome prose.\n\nLayers, lowest first:\n\n1. `low/`: the bottom\n"
    "2. `mid/`: above it, with a description\n   that goes on\n3. `high/`\n\n## Next\n\n1. `mid/` again\n"};

TEST(ConferirInclusoes, DownwardIncludesPassAndEachUpwardOneIsNamedWithItsLine) {
    // None of these may be reported: a system header, a file absent from the tree, a folder that
    // is no layer, a name without a folder, and an include in a .txt file.
    const CheckRun fine = run_check({kLayers,
                                     {"low/a.h", "#include <vector>\n#include \"low/b.h\"\n#include \"gen/x.h\"\n"},
                                     {"mid/m.cpp", "#include \"low/a.h\"\n#include \"m.h\"\n"},
                                     {"high/deep/h.cpp", "  #  include \"mid/m.h\"\n#include \"low/a.h\"\n"},
                                     {"high/notes.txt", "#include \"high/x.h\" is no source\n"}});
    EXPECT_EQ(fine.status, 0) << fine.errors;
    EXPECT_EQ(fine.errors, "");

    const CheckRun up = run_check({kLayers,
                                   {"low/a.h", "#pragma once\n\n#include \"high/h.h\"\n"},
                                   {"mid/sub/m.S", "#include \"mid/m.h\"\n#include \"high/h.h\"\n"},
                                   {"high/h.h", "#include \"low/a.h\"\n"}});
    EXPECT_EQ(up.status, 1);
    EXPECT_EQ(up.errors,
              "low/a.h:3: includes high/h.h, but high/ comes after low/ in README.md\n"
              "mid/sub/m.S:2: includes high/h.h, but high/ comes after mid/ in README.md\n");
}

TEST(ConferirInclusoes, ALayerThatOrdersItsFoldersListsThemAllAndKeepsThemInOrder) {
    const std::pair<std::string, std::string> folders = {
        "mid/README.md", "# mid\n\nFolders, lowest first:\n\n1. `base/`\n2. `top/`\n"};
    const CheckRun fine = run_check({kLayers, folders,
                                     {"low/a.h", "#pragma once\n"},
                                     {"high/h.h", "#include \"mid/top/t.h\"\n"},
                                     {"mid/base/b.h", "#include \"low/a.h\"\n"},
                                     {"mid/top/t.cpp", "#include \"mid/base/b.h\"\n"},
                                     {"mid/docs/README.md", "no sources here\n"}});
    EXPECT_EQ(fine.status, 0) << fine.errors;

    // The expected text also fixes the sequence: the fault between layers comes first, then those
    // of mid/'s own order.
    const CheckRun faults = run_check({kLayers, folders,
                                       {"low/a.h", "#pragma once\n"},
                                       {"high/h.h", "#pragma once\n"},
                                       {"mid/base/b.cpp", "#include \"mid/top/t.h\"\n"},
                                       {"mid/top/t.h", "#include \"high/h.h\"\n"},
                                       {"mid/extra/e.h", "#pragma once\n"}});
    EXPECT_EQ(faults.status, 1);
    EXPECT_EQ(faults.errors,
              "mid/top/t.h:1: includes high/h.h, but high/ comes after mid/ in README.md\n"
              "mid/README.md: mid/extra/ is not in its order\n"
              "mid/base/b.cpp:1: includes mid/top/t.h, but mid/top/ comes after mid/base/ in mid/README.md\n");
}

TEST(ConferirInclusoes, AnOrderThatIsMissingOrNamesNoFolderFails) {
    // A numbered list alone is not an order: this README lacks the "lowest first" line that the
    // next one has.
    const CheckRun none = run_check({{"README.md", "# Tree\n\n1. `low/`\n"}, {"low/a.h", "\n"}});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.errors.find("no order of the layers"), std::string::npos) << none.errors;

    const CheckRun gone = run_check({{"README.md", "lowest first:\n1. `low/`\n2. `gone/`\n3. `low/`\n"},
                                     {"low/a.h", "\n"}});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.errors,
              "README.md: low/ is listed twice\n"
              "README.md: gone/ is listed but is no folder\n");

    EXPECT_EQ(run_check({}).status, 1);
}

}  // namespace
