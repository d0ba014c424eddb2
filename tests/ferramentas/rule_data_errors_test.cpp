// compilar_dados_regras on small bad sources: each fails the build with the
// file and line of the fault on standard error, and writes no output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One source as the compiler gets it: the name is used unchanged as the file's name in the case's
// folder, and its ending (.const, .set or .actd) goes with the kind of source the text holds. Both
// pointers refer to string literals, so nothing here is owned or freed.
struct SourceFile {
    const char* name;
    const char* text;
};

struct BadCase {
    const char* what;
    std::vector<SourceFile> files;  // beside a length table "lengths.txt"
    const char* lengths;
    const char* where;    // "file:line" of the first diagnostic
    const char* message;  // a part of its message
};

// What one run leaves behind, copied out before its folder is removed. A status of -1 stands for a
// command that did not end by a normal exit, so it matches neither the 1 of a refused source nor
// the 0 of a good one.
struct ToolRun {
    int status = -1;
    std::string errors;
    bool wrote_output = false;
};

// Reads the bytes as they are, without newline translation; a file that cannot be opened gives an
// empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the tool in a fresh folder on the case's files.
ToolRun run_tool(const BadCase& k, const std::string& folder_name) {
    // The folder is emptied first because an out.cpp left by an earlier run would be counted as
    // output of this one.
    const fs::path dir = fs::temp_directory_path() / folder_name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The tool takes the output path, then the length table, then any number of sources. Each path
    // stands in single quotes so that the shell passes it as one argument.
    std::string command = std::string("'") + LORVANA_RULE_DATA_TOOL + "' '" + (dir / "out.cpp").string() + "' '" +
                          (dir / "lengths.txt").string() + "'";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the tool starts. The table is written even when it is empty, since the command names
    // it in every case.
    std::ofstream(dir / "lengths.txt") << k.lengths;
    for (const SourceFile& f : k.files) {
        std::ofstream(dir / f.name) << f.text;
        command += " '" + (dir / f.name).string() + "'";
    }
    // The redirection comes after the last source and sends the diagnostics to a file, where the
    // test can read them once the command has ended.
    command += " 2> '" + (dir / "errors.txt").string() + "'";
    ToolRun run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status and not the exit code itself: on Linux an exit with 1
    // comes back as 256, and WEXITSTATUS turns it into 1 again.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = slurp(dir / "errors.txt");
    // Both this check and the reading of the errors must come before the folder is removed.
    run.wrote_output = fs::exists(dir / "out.cpp");
    fs::remove_all(dir);
    return run;
}

const BadCase kBadCases[] = {
    {"a character outside the inp set", {{"a.const", "1 inp \"a\"\n2 inp \"aÿ\"  // y diaeresis\n"}}, "",
     "a.const:2: ", "character \"ÿ\" (0xFF) is not a value of inp name"},
    {"a character outside the code page", {{"a.const", "\n\n3 inp \"ł\"\n"}}, "", "a.const:3: ",
     "character \"ł\" (U+0142) is not in the engine's character set"},
    {"an unknown phone", {{"p.const", "// phones\n4 phone a xx t\n"}}, "", "p.const:2: ", "unknown phone \"xx\""},
    {"an unknown morph", {{"m.const", "5 morph root stem\n"}}, "", "m.const:1: ", "unknown morph \"stem\""},
    {"a constant index defined twice",
     {{"a.const", "7 inp \"a\"\n"}, {"b.const", "\n7 inp \"b\"\n"}}, "", "b.const:2: ",
     "constant 7 is defined twice (first at "},
    {"a constant of another length than its table row", {{"a.const", "8 inp \"ab\"  // two letters\n"}},
     "8 3\n", "a.const:1: ", "constant 8 is 2 bytes long; "},
    {"a leftward typed constant of another length", {{"a.const", "9 leftward typed int16 1 2\n"}}, "9 4\n",
     "a.const:1: ", "constant 9 is 5 bytes long"},
    {"a constant index past the table", {{"a.const", "1503 bytes 1\n"}}, "", "a.const:1: ",
     "is no constant index (0 to 1502)"},
    {"readings of one constant that differ", {{"a.const", "10 streams inp = bytes 2\n"}}, "", "a.const:1: ",
     "constant 10: its readings differ"},
    {"readings that differ by their direction", {{"a.const", "\n10 inp \"se\" = leftward inp \"se\"\n"}}, "",
     "a.const:2: ", "constant 10: its readings differ (one gives 19 02, another 02 19)"},
    {"a 16-bit value out of range", {{"a.const", "11 int16 1 40000\n"}}, "", "a.const:1: ",
     "\"40000\" is no int16 value (-32767 to 32767)"},
    {"an unclosed quote", {{"a.const", "12 inp \"ab\n"}}, "", "a.const:1: ", "a quoted text is not closed"},
    {"an unknown content word", {{"a.const", "13 text \"ab\"\n"}}, "", "a.const:1: ",
     "expected one of inp, phone, morph"},
    {"a bad length row", {{"a.const", "14 inp \"a\"\n"}}, "// lengths\n14 one\n", "lengths.txt:2: ",
     "write \"INDEX LENGTH [CONTENT]\""},
    {"a length row with an unknown content", {{"a.const", "14 inp \"a\"\n"}}, "14 1 text\n", "lengths.txt:1: ",
     "write \"INDEX LENGTH [CONTENT]\""},
    {"a constant not written as its row's content", {{"a.const", "15 bytes 45\n"}}, "15 1 inp\n", "a.const:1: ",
     "constant 15 is not written as inp; "},
    {"a set key outside the inp set", {{"s.set", "set 2\ncasa\nca§\u0142a\n"}}, "", "s.set:3: ",
     "(U+0142) is not in the engine's character set"},
    {"a set key with a character that is no inp value", {{"s.set", "set 2\n\"a\\x8E\"\n"}}, "", "s.set:2: ",
     "character \"Ž\" (0x8E) is not a value of inp name"},
    {"a set key before any set", {{"s.set", "// keys\ncasa\n"}}, "", "s.set:2: ", "a key before any \"set N\" line"},
    {"a set number past the sets", {{"s.set", "set 92\n"}}, "", "s.set:1: ", "with N from 0 to 91"},
    {"a set defined twice", {{"s.set", "set 4\na\nset 4\n"}}, "", "s.set:3: ", "set 4 is defined twice"},
    {"a key twice in a set", {{"s.set", "set 5\nmar\nsol\nmar\n"}}, "", "s.set:4: ",
     "key \"mar\" stands twice in set 5 (first at "},
    {"two keys on one line", {{"s.set", "set 6\nmar sol\n"}}, "", "s.set:2: ", "one key per line"},
    {"an action entry without a label", {{"d.actd", "action 2\nmente\n"}}, "", "d.actd:2: ",
     "write \"KEY LABEL [MOVE_A MOVE_B]\""},
    {"an action label past 16 bits", {{"d.actd", "action 2\nmente 70000\n"}}, "", "d.actd:2: ",
     "write \"KEY LABEL [MOVE_A MOVE_B]\""},
    {"an action key with an unknown character", {{"d.actd", "action 4\n\"\\x8E\" 1\n"}}, "", "d.actd:2: ",
     "is not a value of inp name"},
    {"an action dictionary past the seven", {{"d.actd", "action 7\n"}}, "", "d.actd:1: ", "with N from 0 to 6"},
    {"a name that is no lower-case name", {{"a.const", "16 Blank: inp \" \"\n"}}, "", "a.const:1: ",
     "constant 16: \"Blank\" is no name"},
    {"a name that is a keyword", {{"a.const", "\n17 default: streams\n"}}, "", "a.const:2: ",
     "constant 17: \"default\" is no name: it is a C++ keyword"},
    {"a name given twice in a file", {{"a.const", "18 blank: inp \" \"\n19 blank: inp \" \"\n"}}, "",
     "a.const:2: ", "constant 19: the name \"blank\" is given twice (first at "},
    {"a name in a file whose stem is no name", {{"word-classes.const", "20 hyphen: inp \"-\"\n"}}, "",
     "word-classes.const:1: ", "constant 20: the file's stem cannot name a namespace"},
    {"a name without content", {{"a.const", "21 blank:  // nothing\n"}}, "", "a.const:1: ",
     "constant 21 has no content"},
    {"a file of no known kind", {{"a.txt", "1 inp \"a\"\n"}}, "", "a.txt:0: ", "not a source of rule data"},
};

// Makes a case's description fit for a GoogleTest parameter name, and for an unquoted part of a
// folder name, by turning each character that is no letter or digit into an underscore: "an
// unknown phone" becomes "an_unknown_phone". Two descriptions must not become equal this way,
// since test names have to be unique.
std::string identifier(const char* what) {
    std::string name = what;
    for (char& ch : name) {
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

class BadSource : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSource, FailsNamingFileAndLine) {
    const BadCase& k = GetParam();
    // The process number keeps test processes running side by side out of each other's folders.
    const std::string folder = "lorvana_rule_data_" + std::to_string(::getpid()) + "_" + identifier(k.what);
    const ToolRun run = run_tool(k, folder);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_FALSE(run.wrote_output);
    // Later diagnostics may follow from the first, so the first alone is compared; without a
    // newline, find gives npos and the whole text is taken.
    const std::string first_line = run.errors.substr(0, run.errors.find('\n'));
    // The slash ties the match to the start of the file's name, as the tool is given full paths.
    EXPECT_NE(first_line.find(std::string("/") + k.where), std::string::npos) << first_line;
    EXPECT_NE(first_line.find(k.message), std::string::npos) << first_line;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSource, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return identifier(info.param.what); });

// The same folder with good sources compiles, so the cases above fail for
// their faults alone.
TEST(GoodSource, CompilesAndWritesTheStores) {
    // The lengths agree with the sources here: one byte for the letter, and 1 + 2 * 2 = 5 for the
    // typed constant. The last two fields are empty because no diagnostic is expected and this
    // test does not read them.
    const BadCase good{"good",
                       {{"a.const", "7 letter: inp \"a\"  // a letter\n8 leftward typed int16 1 2\n"},
                        {"b.const", "9 letter: inp \"b\"  // one name in two files' namespaces\n"},
                        {"s.set", "set 5\nmar\nsol\n"},
                        {"d.actd", "action 2\nmente 1\n"}},
                       "7 1\n8 5\n", "", ""};
    const ToolRun run = run_tool(good, "lorvana_rule_data_good_" + std::to_string(::getpid()));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.errors.empty()) << run.errors;
    EXPECT_TRUE(run.wrote_output);
}

}  // namespace
