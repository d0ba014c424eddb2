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

struct ToolRun {
    int status;
    std::string errors;
    std::string table;
};

int calls = 0;

// Runs the tool on `sources` (file name, text) under a fresh directory.
ToolRun run_tool(std::initializer_list<std::pair<const char*, const char*>> sources) {
    const fs::path dir =
        fs::temp_directory_path() / ("lorvana_body_table_" + std::to_string(getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                     std::to_string(++calls));
    fs::remove_all(dir);
    fs::create_directories(dir / "rules");
    std::string command = std::string(GERAR_TABELA_CORPOS_PATH) + " " + (dir / "table.inc").string() + " " +
                          dir.string();
    for (const auto& [name, text] : sources) {
        std::ofstream(dir / "rules" / name) << text;
        command += " " + (dir / "rules" / name).string();
    }
    command += " 2>" + (dir / "errors").string();
    const int status = std::system(command.c_str());
    ToolRun r{status, "", ""};
    std::stringstream errors, table;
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
    EXPECT_NE(r.table.find("template <> std::int32_t written_body<procedure_numbered(\"tok_dict\")>"),
              std::string::npos);
    EXPECT_EQ(r.table.find("commented"), std::string::npos);
}

TEST(GerarTabelaCorpos, RefusesTwoBodiesForOneProcedureAndANameItCannotRead) {
    const ToolRun twice = run_tool({{"a.cpp", "LORVANA_RULE_BODY(BodyOf<body_shape(\"gettok\", kF), &gettok_steps>)\n"},
                           {"b.cpp", "\n\nLORVANA_RULE_BODY(BodyOf<body_shape(\"gettok\", kG), &other_steps>)\n"}});
    EXPECT_NE(twice.status, 0);
    EXPECT_NE(twice.errors.find("rules/b.cpp:3: gettok has a body already, at rules/a.cpp:1"), std::string::npos)
        << twice.errors;
    const ToolRun unread = run_tool({{"a.cpp", "LORVANA_RULE_BODY(BodyOf<body_shape(kName, kF), &x_steps>)\n"}});
    EXPECT_NE(unread.status, 0);
    EXPECT_NE(unread.errors.find("rules/a.cpp:1: a registration line whose procedure's name cannot be read"),
              std::string::npos)
        << unread.errors;
}

}  // namespace
