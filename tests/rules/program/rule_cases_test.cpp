// The table-driven rule tests: each case file of tests/rules/cases run
// through the case runner as a test of its own, and the runner's own
// reading and reporting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "example_rule_body.h"
#include "rule_case_runner.h"
#include "rules/program/body_table.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/core/rule_abort.h"

namespace lorvana::test {
namespace {

// Stands in for the example's tally: aborts the running rules, as a
// primitive does past its step limit.
std::int32_t aborting_tally(RuleContext* ctx, const std::uint32_t* /*args*/, std::int32_t /*count*/) {
    // The abort is kept in the context and outlasts this body's return. The answer of 94 alone
    // would look like an ordinary failure, so a case can tell the two apart only through this
    // mark.
    rule_abort(ctx);
    return kProcedureFailed;
}

// Gives the runner the set names that a `bodies` statement can ask for; nothing is put in place
// until a case does so. It has to run before run_rule_case meets such a statement, and as gtest
// may run any test by itself, the tests that need the sets call it themselves, directly or through
// run_cases.
void register_bodies() {
    register_case_bodies("example", {&install_example_bodies, &remove_example_bodies});
    // Replaces the body of one procedure only. The cases below name this set after `bodies
    // example`, so that the rest of the example stays in place while its tally aborts.
    register_case_bodies("aborting_tally", {[] { return set_test_body(kTallyProcedure, &aborting_tally); },
                                            [] { set_test_body(kTallyProcedure, nullptr); }});
}

std::vector<std::string> case_files() {
    std::vector<std::string> files;
    std::error_code error;
    // The overload with an error code yields an empty range when the directory cannot be opened.
    // gtest calls this function while it registers tests, where an exception would end the program
    // before any test could report the cause.
    for (const auto& entry : std::filesystem::directory_iterator(LORVANA_RULE_CASES_DIR, error)) {
        if (entry.path().extension() == ".cases") files.push_back(entry.path().string());
    }
    // A directory is listed in no particular order; sorting keeps the order of the tests the same
    // from one machine to another.
    std::sort(files.begin(), files.end());
    return files;
}

// A case file's test is named by its stem: unit_search.cases runs as
// RuleCases/RuleCaseFile.EveryCasePasses/unit_search.
std::string case_file_test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& ch : name) {
        // gtest accepts only letters, digits and underscores in a parameter's name, so "a-b"
        // becomes "a_b". Names must also be unique within the suite: two case files whose stems
        // differ only in replaced characters would clash. The cast is needed because isalnum is
        // undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(ch)) == 0) ch = '_';
    }
    return name;
}

class RuleCaseFile : public testing::TestWithParam<std::string> {};

TEST_P(RuleCaseFile, EveryCasePasses) {
    register_bodies();
    std::vector<std::string> errors;
    const std::vector<RuleCase> cases = read_case_file(GetParam(), errors);
    // Reading errors are reported without stopping the test, so the cases that could be read still
    // run and one pass shows both kinds of failure.
    for (const std::string& e : errors) ADD_FAILURE() << e;
    // Without this check a file that holds no case would pass, as the loop below would have
    // nothing to run.
    EXPECT_FALSE(cases.empty()) << GetParam();
    for (const RuleCase& c : cases) {
        // A failure text carries the file and line but not the case's name; the trace adds it to
        // whatever fails in this round of the loop.
        SCOPED_TRACE(c.name);
        for (const std::string& f : run_rule_case(c)) ADD_FAILURE() << f;
    }
}

// The directory is listed when the test program runs, so a new .cases file placed there becomes a
// test with no change here.
INSTANTIATE_TEST_SUITE_P(RuleCases, RuleCaseFile, testing::ValuesIn(case_files()), case_file_test_name);

// An empty listing leaves the suite above without a single file to run; this test makes that a
// failure that names the directory searched.
TEST(RuleCases, TheCaseDirectoryHoldsCaseFiles) { EXPECT_FALSE(case_files().empty()) << LORVANA_RULE_CASES_DIR; }

std::string write_cases(const char* name, const char* text) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the path is handed to a reader. Each caller passes a file name of its own, which
    // keeps tests run side by side in separate processes from overwriting one another, and removes
    // the file once it is read.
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
    // Fatal, because the lines below index the three errors.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find(":1: a statement outside a case"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find(":3: a quoted text is not closed"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("the last case has no \"end\""), std::string::npos) << errors[2];
    // A bad statement or a missing `end` does not drop its case: both `case` lines give an entry,
    // even though each case has an error.
    EXPECT_EQ(cases.size(), 2u);
}

TEST(RuleCases, AFailingExpectationNamesItsLineAndWhatWasFound) {
    register_bodies();
    std::vector<std::string> errors;
    const std::string path = write_cases("lorvana_wrong.cases",
                                         "case wrong\n"
                                         "bodies example\n"
                                         "text inp \"ab-\"\n"
                                         "call destress_compounds ruvel_start word_nsylls\n"
                                         "expect answer 94\n"
                                         "expect char_count \"3\"\n"
                                         "expect global no_such_global 1\n"
                                         "frobnicate\n"
                                         "end\n");
    const std::vector<RuleCase> cases = read_case_file(path, errors);
    std::filesystem::remove(path);
    // The unknown global and the word `frobnicate` pass the reader without an error. They are
    // found only when the case runs, which is why they appear among the failures below.
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(cases.size(), 1u);
    const std::vector<std::string> failures = run_rule_case(cases[0]);
    // Four failures from one case show that the runner carries on after a failed statement instead
    // of stopping at the first.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find(":5: answered 0, not 94"), std::string::npos) << failures[0];
    // With "ab-" the example counts the two characters before the hyphen, so the unit is named 2
    // and the expected 3 is wrong.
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

// The failures of each case of a case file written from `text`, which must
// read cleanly.
std::vector<std::vector<std::string>> run_cases(const char* name, const char* text) {
    register_bodies();
    std::vector<std::string> errors;
    const std::string path = write_cases(name, text);
    const std::vector<RuleCase> cases = read_case_file(path, errors);
    // The cases are held in memory once read, so the file can go before they run.
    std::filesystem::remove(path);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    std::vector<std::vector<std::string>> failures;
    // One entry per case in file order, an empty one for a case that passed, so a caller can match
    // failures[i] to the i-th case of its text.
    for (const RuleCase& c : cases) failures.push_back(run_rule_case(c));
    return failures;
}

// Each failure holds its line and message, in order.
void expect_failures(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // A fatal assertion leaves only this helper, not the test that called it. It keeps the loop
    // from indexing past the shorter list, and prints all the failures since the counts alone
    // would not show which one is extra.
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NE(got[i].find(want[i]), std::string::npos) << got[i];
}

TEST(RuleCases, ACallThatAbortsTheRulesFailsItsCaseUnlessTheCaseExpectsIt) {
    const auto failures = run_cases("lorvana_abort.cases",
                                    "case an abort answers 94 as a failure does\n"
                                    "bodies example\n"
                                    "bodies aborting_tally\n"
                                    "text inp \"a-\"\n"
                                    "call destress_compounds ruvel_start word_nsylls\n"
                                    "expect answer 94\n"
                                    "end\n"
                                    "case an expected abort, then a call on a state that is not aborted\n"
                                    "bodies example\n"
                                    "bodies aborting_tally\n"
                                    "text inp \"a-\"\n"
                                    "call destress_compounds ruvel_start word_nsylls\n"
                                    "expect answer 94\n"
                                    "expect abort\n"
                                    "record is_emphatic_word\n"
                                    "call destress_compounds ruvel_start word_nsylls\n"
                                    "expect answer 0\n"
                                    "expect called is_emphatic_word 0\n"
                                    "expect abort\n"
                                    "end\n");
    ASSERT_EQ(failures.size(), 2u);
    expect_failures(failures[0], {":5: the rules were aborted"});
    // Had the abort been left set, the second count would fail at its
    // first inner call.
    expect_failures(failures[1], {":19: the rules were not aborted"});
}

TEST(RuleCases, ACaseMustExpectSomethingOfItsCallsAndRecordWhatItExpectsToBeCalled) {
    std::vector<std::string> errors;
    const std::string path = write_cases("lorvana_unexpected.cases",
                                         "case nothing expected\n"
                                         "call RuvelProc_main\n"
                                         "end\n"
                                         "case nothing called needs no expectation\n"
                                         "text inp \"a\"\n"
                                         "end\n"
                                         "case calls of procedures it does not record\n"
                                         "record space\n"
                                         "call RuvelProc_main\n"
                                         "expect calls space ellipsis\n"
                                         "expect not called tok_lookup\n"
                                         "expect called URL _\n"
                                         "record URL\n"
                                         "end\n"
                                         "case unclosed, with a call\n"
                                         "call RuvelProc_main\n");
    const std::vector<RuleCase> cases = read_case_file(path, errors);
    std::filesystem::remove(path);
    EXPECT_EQ(cases.size(), 4u);
    expect_failures(errors, {":1: the case has a call and no expectation", ":10: ellipsis is not recorded in the case",
                             ":11: tok_lookup is not recorded in the case", ":12: URL is not recorded in the case",
                             "the last case has no \"end\"", ":15: the case has a call and no expectation"});
}

TEST(RuleCases, RecordedCallsAreExpectedByProcedureAndArguments) {
    const auto failures = run_cases("lorvana_record.cases",
                                    "case the calls a body makes\n"
                                    "bodies example\n"
                                    "record is_emphatic_word\n"
                                    "text inp \"ab-\"\n"
                                    "call destress_compounds ruvel_start word_nsylls\n"
                                    "expect answer 0\n"
                                    "expect calls is_emphatic_word is_emphatic_word\n"
                                    "expect called is_emphatic_word 0\n"
                                    "expect char_count \"0\"\n"
                                    "end\n"
                                    "case what the arguments were\n"
                                    "text inp \"abc\"\n"
                                    "cell @p pointer\n"
                                    "cell @nowhere pointer\n"
                                    "cell @n int 7\n"
                                    "token @x inp x\n"
                                    "place @p inp 2\n"
                                    "record destress_compounds answer 94\n"
                                    "record space\n"
                                    "call destress_compounds @p @n\n"
                                    "expect answer 94\n"
                                    "call destress_compounds @nowhere @x\n"
                                    "expect called destress_compounds inp:2 7\n"
                                    "expect called destress_compounds _ inp=x\n"
                                    "expect called destress_compounds none _\n"
                                    "expect not called space\n"
                                    "expect calls destress_compounds destress_compounds\n"
                                    "expect called destress_compounds inp:3 7\n"
                                    "expect called destress_compounds inp:2\n"
                                    "expect called space _ _\n"
                                    "expect not called destress_compounds\n"
                                    "expect calls destress_compounds space\n"
                                    "end\n"
                                    "case a stand-in and its calls end with their case\n"
                                    "text inp \" a\"\n"
                                    "cell @tok pointer\n"
                                    "cell @tokend pointer\n"
                                    "place @tok inp 0\n"
                                    "record destress_compounds\n"
                                    "call space @tok @tokend\n"
                                    "expect answer 0\n"
                                    "expect place @tokend inp 1\n"
                                    "expect not called destress_compounds\n"
                                    "end\n");
    ASSERT_EQ(failures.size(), 3u);
    expect_failures(failures[0], {});
    expect_failures(failures[1], {":28: destress_compounds was called (inp:2 7), (none inp=x)",
                                  ":29: destress_compounds was called (inp:2 7), (none inp=x)", ":30: space was not called",
                                  ":31: destress_compounds was called (", ":32: the recorded calls were \"destress_compounds "
                                  "destress_compounds\", not \"destress_compounds space\""});
    // The case before recorded both space and destress_compounds. Here the real space runs again
    // and moves @tokend past the one blank of " a", and the earlier calls of destress_compounds
    // are no longer counted.
    expect_failures(failures[2], {});
}

TEST(RuleCases, AStandInGivesBackTheTestBodyItReplaced) {
    // A test body put in place before the case, as a C++ test may do.
    const std::uint32_t tally = procedure_numbered("is_emphatic_word");
    // The local variable hides the function of the same name, so the body has to be written with
    // its full qualification.
    ASSERT_TRUE(set_test_body(tally, lorvana::test::tally));
    const auto failures = run_cases("lorvana_given_back.cases",
                                    "case a stand-in for the tally\n"
                                    "record is_emphatic_word answer 94\n"
                                    "cell @n short 0\n"
                                    "call is_emphatic_word @n\n"
                                    "expect answer 94\n"
                                    "end\n");
    EXPECT_EQ(test_body(tally), lorvana::test::tally);
    // The body was installed outside any case, so no case takes it back; left in place, it would
    // serve later tests in the same process.
    set_test_body(tally, nullptr);
    ASSERT_EQ(failures.size(), 1u);
    expect_failures(failures[0], {});
}

}  // namespace
}  // namespace lorvana::test
