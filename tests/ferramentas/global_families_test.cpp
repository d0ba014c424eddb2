// gerar_familias_globais on small definition files: the namespaces it
// writes for the families' names, and the definitions it cannot write as
// C++, which fail with their file and line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Feeds one small globals.def at a time to the generator in a child process and checks the exit
// code, the errors and the two headers it writes. generate makes the run and collects the results
// through slurp, which gives an empty string for a file that is missing, so the tests see "not
// written" as empty text. One test follows good definitions into both headers. The BadGlobals
// suite takes its cases from kBadDefinitions, and each must fail with its line named and leave no
// output.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Generated {
    // Stays apart from the 0 and 1 the tests expect; generate gives -1 when the command's shell
    // did not exit normally.
    int status = -1;
    std::string errors;
    std::string header;  // "" when not written
    std::string table;
};

// Runs the tool on `def`, written as globals.def to a fresh folder.
Generated generate(const std::string& def, const std::string& folder_name) {
    const fs::path dir = fs::temp_directory_path() / (folder_name + "_" + std::to_string(::getpid()));
    // An old families.h or table.h left here would be read as this run's output and break the
    // check that a bad definition writes nothing.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "globals.def", std::ios::binary) << def;
    // The quotes keep a path with spaces in one piece. The tool takes the definitions first, then
    // the families header, then the table.
    const std::string command = std::string("'") + LORVANA_GLOBAL_FAMILIES_TOOL + "' '" + (dir / "globals.def").string() +
                                "' '" + (dir / "families.h").string() + "' '" + (dir / "table.h").string() +
                                "' 2> '" + (dir / "errors.txt").string() + "'";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, where exit code 1 is 256 on Linux, so it is unpacked
    // before the tests compare it. The files are read here because the folder goes away next.
    Generated g{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "errors.txt"), slurp(dir / "families.h"),
                slurp(dir / "table.h")};
    fs::remove_all(dir);
    return g;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(GlobalFamilies, EachFamilyIsANamespaceOfItsGlobalsEntries) {
    const Generated g = generate(
        "// two globals\n"
        "LORVANA_GLOBAL(0, Pointer, 0, ruvel_start, \"driver:ruvel_start text:structure_start\")  // placed\n"
        "LORVANA_GLOBAL(1, Pointer, 1, structure_start, \"durations:default phrasing:struct_start\")\n"
        "LORVANA_GLOBAL(2, Short, 0, g_short_0, \"\")\n",
        "lorvana_families_good");
    ASSERT_EQ(g.status, 0) << g.errors;
    EXPECT_TRUE(g.errors.empty()) << g.errors;
    // Family namespaces in name order; a name refers to its global's canonical
    // entry in full, even where the name is another global's canonical name.
    const std::size_t driver = g.header.find("namespace lorvana::global::driver {");
    const std::size_t durations = g.header.find("namespace lorvana::global::durations {");
    const std::size_t phrasing = g.header.find("namespace lorvana::global::phrasing {");
    const std::size_t text = g.header.find("namespace lorvana::global::text {");
    // Only text needs this check. A missing namespace gives npos, the largest size_t, which fails
    // the chain of comparisons below in any of the first three places but would pass in the last.
    ASSERT_NE(text, std::string::npos) << g.header;
    EXPECT_TRUE(driver < durations && durations < phrasing && phrasing < text) << g.header;
    EXPECT_TRUE(has(g.header, "const ::lorvana::GlobalEntry& ruvel_start = ::lorvana::global::ruvel_start;\n"));
    // text:structure_start is listed by global 0, so it must refer to ruvel_start and not to
    // global 1, which is itself called structure_start. The full path matters: a bare
    // structure_start in the initializer would name the reference being declared.
    EXPECT_TRUE(has(g.header, "const ::lorvana::GlobalEntry& structure_start = ::lorvana::global::ruvel_start;\n"));
    EXPECT_TRUE(has(g.header, "const ::lorvana::GlobalEntry& struct_start = ::lorvana::global::structure_start;\n"));
    // A keyword takes an underscore; the table keeps the name as written.
    EXPECT_TRUE(has(g.header, "const ::lorvana::GlobalEntry& default_ = ::lorvana::global::structure_start;\n"));
    EXPECT_TRUE(has(g.table, "{\"durations\", \"default\", &global::durations::default_},\n")) << g.table;
    EXPECT_TRUE(has(g.table, "{\"text\", \"structure_start\", &global::text::structure_start},\n")) << g.table;
    // Global 2 has an empty list of family names, so it has no place in the families header.
    EXPECT_FALSE(has(g.header, "g_short_0"));
}

struct BadDefinition {
    // Becomes part of the folder's name and the whole test name through identifier, so two entries
    // must still differ once their blanks and signs are underscores.
    const char* what;
    const char* def;
    const char* message;  // a part of the first line of errors, after "globals.def:"
};

// Each message starts with the line of the definition at fault: the second entry opens with an
// empty line and so fails at 2. For a repeated name that is the later line, with the first in
// brackets. Keywords are treated in two ways: a family called int is refused, while the name new
// is written as new_ and so collides with a new_ already there. The last entry leaves out one of
// the numbers.
const BadDefinition kBadDefinitions[] = {
    {"a name that is no identifier", "LORVANA_GLOBAL(0, Short, 0, a, \"text:2nd\")\n",
     "1: \"text:2nd\" is no family:name that C++ can write"},
    {"a name without its family", "\nLORVANA_GLOBAL(0, Short, 0, a, \"first\")\n",
     "2: \"first\" is no family:name that C++ can write"},
    {"a family that is a keyword", "LORVANA_GLOBAL(0, Short, 0, a, \"int:value\")\n",
     "1: \"int:value\" is no family:name that C++ can write"},
    {"a name reserved by two underscores", "LORVANA_GLOBAL(0, Short, 0, a, \"text:a__b\")\n",
     "1: \"text:a__b\" is no family:name"},
    {"one family's name for two globals",
     "LORVANA_GLOBAL(0, Short, 0, a, \"text:mark\")\nLORVANA_GLOBAL(1, Short, 1, b, \"text:mark\")\n",
     "2: \"text:mark\" is given twice (first at line 1)"},
    {"a keyword's name beside the same name with an underscore",
     "LORVANA_GLOBAL(0, Short, 0, a, \"text:new_\")\nLORVANA_GLOBAL(1, Short, 1, b, \"text:new\")\n",
     "2: \"text:new_\" is given twice (first at line 1)"},
    {"a global named as a family",
     "LORVANA_GLOBAL(0, Short, 0, a, \"text:a\")\nLORVANA_GLOBAL(1, Short, 1, text, \"\")\n",
     "2: the global \"text\" has the name of a family"},
    {"a definition it cannot read", "LORVANA_GLOBAL(0, Short, a, \"text:a\")\n",
     "1: cannot read this global's definition"},
};

// GoogleTest takes only letters, digits and underscores in a parameter's name: "a family that is a
// keyword" becomes a_family_that_is_a_keyword. The cast is needed because std::isalnum is
// undefined for negative char values.
std::string identifier(const char* what) {
    std::string name = what;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

class BadGlobals : public ::testing::TestWithParam<BadDefinition> {};

TEST_P(BadGlobals, FailNamingFileAndLineAndWriteNothing) {
    const BadDefinition& k = GetParam();
    const Generated g = generate(k.def, "lorvana_families_" + identifier(k.what));
    // Exactly 1, since a shell that cannot start the tool gives 126 or 127, which must not pass as
    // a refusal.
    EXPECT_EQ(g.status, 1);
    // When the errors hold no line feed, find gives npos and substr takes the whole text.
    const std::string first_line = g.errors.substr(0, g.errors.find('\n'));
    EXPECT_TRUE(has(first_line, std::string("globals.def:") + k.message)) << first_line;
    EXPECT_TRUE(g.header.empty());
    EXPECT_TRUE(g.table.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadGlobals, ::testing::ValuesIn(kBadDefinitions),
                         [](const ::testing::TestParamInfo<BadDefinition>& info) {
                             return identifier(info.param.what);
                         });

}  // namespace
