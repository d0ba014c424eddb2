// The table-driven rule tests: every case file of tests/rules/cases run
// through the case runner, and the runner's own reading and reporting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "example_rule_body.h"
#include "rule_case_runner.h"

namespace lorvana::test {
namespace {

void register_example() { register_case_bodies("example", {&install_example_bodies, &remove_example_bodies}); }

std::vector<std::string> case_files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(LORVANA_RULE_CASES_DIR)) {
        if (entry.path().extension() == ".cases") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RuleCases, EveryCaseFilePasses) {
    register_example();
    const std::vector<std::string> files = case_files();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        std::vector<std::string> errors;
        const std::vector<RuleCase> cases = read_case_file(file, errors);
        for (const std::string& e : errors) ADD_FAILURE() << e;
        EXPECT_FALSE(cases.empty()) << file;
        for (const RuleCase& c : cases) {
            SCOPED_TRACE(c.name);
            for (const std::string& f : run_rule_case(c)) ADD_FAILURE() << f;
        }
    }
}

std::string write_cases(const char* name, const char* text) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path) << text;
    return path;
}

TEST(RuleCases, ReportsWhatCannotBeReadWithItsLine) {
    std::vector<std::string> errors;
    const std::string path = write_cases("lorvana_bad.cases",
                                         "text inp \"a\"\n"
                                         "case one\n"
                                         "text inp \"ab\n"
                                         "end\n"
                                         "case two\n");
    const std::vector<RuleCase> cases = read_case_file(path, errors);
    std::filesystem::remove(path);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find(":1: a statement outside a case"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find(":3: a quoted text is not closed"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("the last case has no \"end\""), std::string::npos) << errors[2];
    EXPECT_EQ(cases.size(), 2u);
}

TEST(RuleCases, AFailingExpectationNamesItsLineAndWhatWasFound) {
    register_example();
    std::vector<std::string> errors;
    const std::string path = write_cases("lorvana_wrong.cases",
                                         "case wrong\n"
                                         "bodies example\n"
                                         "text inp \"ab-\"\n"
                                         "call count_digits ruvel_start word_nsylls\n"
                                         "expect answer 94\n"
                                         "expect char_count \"3\"\n"
                                         "expect global no_such_global 1\n"
                                         "frobnicate\n"
                                         "end\n");
    const std::vector<RuleCase> cases = read_case_file(path, errors);
    std::filesystem::remove(path);
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(cases.size(), 1u);
    const std::vector<std::string> failures = run_rule_case(cases[0]);
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find(":5: answered 0, not 94"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find(":6: char_count holds \"2\", not \"3\""), std::string::npos) << failures[1];
    EXPECT_NE(failures[2].find(":7: no global is called no_such_global"), std::string::npos) << failures[2];
    EXPECT_NE(failures[3].find(":8: not a statement of a case"), std::string::npos) << failures[3];
}

TEST(RuleCases, AHandBuiltStructureReportsWhatItCannotBuildOrFind) {
    std::vector<std::string> errors;
    const std::string path = write_cases("lorvana_structure.cases",
                                         "case structure\n"
                                         "cell @a pointer\n"
                                         "cell @b pointer\n"
                                         "place @a word 0\n"
                                         "place @b word 1\n"
                                         "units word @a @b 4 5\n"
                                         "mark word annot acc @a @b\n"
                                         "expect field word annot \"acc none\"\n"
                                         "place @b word 7\n"
                                         "mark word annot loud @a @b\n"
                                         "call mark_word_stress @a @nothing\n"
                                         "expect place @a word 0\n"
                                         "end\n");
    const std::vector<RuleCase> cases = read_case_file(path, errors);
    std::filesystem::remove(path);
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(cases.size(), 1u);
    const std::vector<std::string> failures = run_rule_case(cases[0]);
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find(":8: word annot holds \"acc acc\", not \"acc none\""), std::string::npos)
        << failures[0];
    EXPECT_NE(failures[1].find(":9: word has no sync 7"), std::string::npos) << failures[1];
    EXPECT_NE(failures[2].find(":10: word has no field annot with the value loud"), std::string::npos)
        << failures[2];
    EXPECT_NE(failures[3].find(":11: no cell is called @nothing"), std::string::npos) << failures[3];
}

}  // namespace
}  // namespace lorvana::test
