// gerar_tabela_corpos: the body table's list from the registration lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the table generator as a child process on small registration sources and checks its status,
// its error text and the table it writes. Each test hands file names and texts to run_tool, which
// lays them out under a fresh directory, runs one shell command and returns the results as strings
// in a ToolRun. Two tests look for rows in a good table; the other two expect a nonzero status and
// a message with place and reason. The sources are passed by full path, but rows and messages name
// them from the directory given as the tool's second argument, as in rules/a.cpp.
struct ToolRun {
    int status;
    std::string errors;
    std::string table;
};

// Goes up with each run_tool call, so a test that runs the tool twice or in a loop gets a new
// directory name every time.
int calls = 0;

// Runs the tool on `sources` (file name, text) under a fresh directory.
ToolRun run_tool(std::initializer_list<std::pair<const char*, const char*>> sources) {
    const fs::path dir =
        fs::temp_directory_path() / ("lorvana_body_table_" + std::to_string(getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                     std::to_string(++calls));
    // Process ids come round again, and a directory left under the same name could hold an old
    // table.inc that would be read as this run's output.
    fs::remove_all(dir);
    fs::create_directories(dir / "rules");
    std::string command = std::string(GERAR_TABELA_CORPOS_PATH) + " " + (dir / "table.inc").string() + " " +
                          dir.string();
    for (const auto& [name, text] : sources) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the tool starts.
        std::ofstream(dir / "rules" / name) << text;
        command += " " + (dir / "rules" / name).string();
    }
    command += " 2>" + (dir / "errors").string();
    // This is the raw value of std::system and not a plain exit code, so the tests only tell zero
    // from nonzero.
    const int status = std::system(command.c_str());
    ToolRun r{status, "", ""};
    std::stringstream errors, table;
    // Inserting from an empty or missing file sets failbit on the stringstream, but str() still
    // returns an empty string. Each file has its own stringstream, so an empty errors file does
    // not stop the table from being read.
    errors << std::ifstream(dir / "errors").rdbuf();
    table << std::ifstream(dir / "table.inc").rdbuf();
    r.errors = errors.str();
    r.table = table.str();
    fs::remove_all(dir);
    return r;
}

TEST(GerarTabelaCorpos, ListsEachBodyWithItsPlaceAndLeavesOtherLinesAlone) {
    const ToolRun r = run_tool({{"a.cpp",
                        "// LORVANA_RULE_BODY(BodyOf<body_shape(\"commented\", kF), &commented_steps>)\n"
                        "#define LORVANA_RULE_BODY(...) x\n"
                        "LORVANA_RULE_BODY(BodyOf<body_shape(\"gettok\", kGettokFrame), &gettok_steps>)\n"},
                       {"b.cpp", "\n  LORVANA_RULE_FAMILY_BODY(tok_dict, hook_frame<kThisProcedure>, hook_steps)\n"}});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.table.find("{procedure_numbered(\"gettok\"), &written_body<procedure_numbered(\"gettok\")>, "
                           "\"rules/a.cpp\", 3},"),
              std::string::npos)
        << r.table;
    EXPECT_NE(r.table.find("\"rules/b.cpp\", 2},"), std::string::npos) << r.table;
    // The family macro gives its procedure as a bare first argument, tok_dict, and the table must
    // still hold it as a quoted name.
    EXPECT_NE(r.table.find("template <> std::int32_t written_body<procedure_numbered(\"tok_dict\")>"),
              std::string::npos);
    // The word occurs only in the commented-out line, both as the procedure's name and in its
    // steps, so finding it anywhere would mean that line was taken.
    EXPECT_EQ(r.table.find("commented"), std::string::npos);
}

TEST(GerarTabelaCorpos, RefusesTwoBodiesForOneProcedureAndANameItCannotRead) {
    const ToolRun twice = run_tool({{"a.cpp", "LORVANA_RULE_BODY(BodyOf<body_shape(\"gettok\", kF), &gettok_steps>)\n"},
                           {"b.cpp", "\n\nLORVANA_RULE_BODY(BodyOf<body_shape(\"gettok\", kG), &other_steps>)\n"}});
    EXPECT_NE(twice.status, 0);
    EXPECT_NE(twice.errors.find("rules/b.cpp:3: gettok has a body already, at rules/a.cpp:1"), std::string::npos)
        << twice.errors;
    // The name is the constant kName and not a quoted string, so the line's text does not tell
    // which procedure it registers.
    const ToolRun unread = run_tool({{"a.cpp", "LORVANA_RULE_BODY(BodyOf<body_shape(kName, kF), &x_steps>)\n"}});
    EXPECT_NE(unread.status, 0);
    EXPECT_NE(unread.errors.find("rules/a.cpp:1: a registration line whose procedure's name cannot be read"),
              std::string::npos)
        << unread.errors;
}

TEST(GerarTabelaCorpos, AGuardedBodyCarriesTheProceduresItNeeds) {
    // The second line scatters blanks around the brackets and commas; its list must still read as
    // a, b and c.
    const ToolRun r = run_tool(
        {{"a.cpp",
          "LORVANA_RULE_BODY_NEEDING((misc_chars, delimit_sentence), "
          "BodyOf<body_shape(\"get_tok\", kNoLocals), &get_tok_steps>)\n"
          "  LORVANA_RULE_BODY_NEEDING( ( a,b ,c ) , BodyOf<body_shape(\"get_input\", kF), &get_input_steps>)\n"
          "LORVANA_RULE_BODY(BodyOf<body_shape(\"gettok\", kGettokFrame), &gettok_steps>)\n"}});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.table.find("{procedure_numbered(\"get_tok\"), &written_body<procedure_numbered(\"get_tok\")>, "
                           "\"rules/a.cpp\", 1, {procedure_numbered(\"misc_chars\"), "
                           "procedure_numbered(\"delimit_sentence\"), kProcedureCount}},"),
              std::string::npos)
        << r.table;
    EXPECT_NE(r.table.find("\"rules/a.cpp\", 2, {procedure_numbered(\"a\"), procedure_numbered(\"b\"), "
                           "procedure_numbered(\"c\")}},"),
              std::string::npos)
        << r.table;
    // An unguarded body's row names no needs: the table's default stands.
    EXPECT_NE(r.table.find("\"rules/a.cpp\", 3},"), std::string::npos) << r.table;
    EXPECT_NE(r.table.find("template <> std::int32_t written_body<procedure_numbered(\"get_input\")>"),
              std::string::npos);
}

TEST(GerarTabelaCorpos, RefusesAGuardedLineItCannotReadOrThatNeedsTooMuch) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The first five lines spoil the list of needs: no brackets, nothing inside them, a comma with
    // no name after it, two names with no comma between, and a line that ends before the body. The
    // sixth has a good list but no readable name. The last is well formed and fails on the count
    // alone, 4 against 3.
    const Case cases[] = {
        {"LORVANA_RULE_BODY_NEEDING(misc_chars, BodyOf<body_shape(\"get_tok\", kF), &s>)",
         "rules/a.cpp:1: a guarded registration line whose needed procedures cannot be read"},
        {"LORVANA_RULE_BODY_NEEDING((), BodyOf<body_shape(\"get_tok\", kF), &s>)",
         "rules/a.cpp:1: a guarded registration line whose needed procedures cannot be read"},
        {"LORVANA_RULE_BODY_NEEDING((misc_chars,), BodyOf<body_shape(\"get_tok\", kF), &s>)",
         "rules/a.cpp:1: a guarded registration line whose needed procedures cannot be read"},
        {"LORVANA_RULE_BODY_NEEDING((misc_chars delimit_sentence), BodyOf<body_shape(\"get_tok\", kF), &s>)",
         "rules/a.cpp:1: a guarded registration line whose needed procedures cannot be read"},
        {"LORVANA_RULE_BODY_NEEDING((misc_chars, delimit_sentence)",
         "rules/a.cpp:1: a guarded registration line whose needed procedures cannot be read"},
        {"LORVANA_RULE_BODY_NEEDING((misc_chars), BodyOf<body_shape(kName, kF), &s>)",
         "rules/a.cpp:1: a registration line whose procedure's name cannot be read"},
        {"LORVANA_RULE_BODY_NEEDING((a, b, c, d), BodyOf<body_shape(\"get_tok\", kF), &s>)",
         "rules/a.cpp:1: get_tok needs 4 procedures; a guarded body needs at most 3"},
    };
    // Every line gets a run of its own, so one refusal cannot hide another and each error stands
    // at rules/a.cpp:1.
    for (const Case& c : cases) {
        const std::string text = std::string(c.line) + "\n";
        const ToolRun r = run_tool({{"a.cpp", text.c_str()}});
        EXPECT_NE(r.status, 0) << c.line;
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.line << "\n" << r.errors;
    }
}

}  // namespace
