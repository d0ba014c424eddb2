// The rule program's start entry and its process-remaining entry.
#include <gtest/gtest.h>

#include "procedure_test_support.h"

namespace lorvana::test {
namespace {

// The procedures are addressed by written-out numbers, so a renumbering of the rule program has to
// be carried over here by hand.
constexpr std::uint32_t kStart = 271;
constexpr std::uint32_t kProcessRemaining = 272;
constexpr std::uint32_t kProcessInput = 273;

using StartEntries = ProcedureTest;

TEST_F(StartEntries, StartSetsUpTheVariablesAndTheUserDictionaries) {
    // The 9s differ from the expected 0, 1 and 2, so the checks below pass only if the start entry
    // writes all three.
    for (const GlobalEntry* g : {&global::user_dict_main, &global::user_dict_root, &global::user_dict_abbr}) {
        set_short(*g, 9);
    }
    set_short(global::speech_switch, 0);
    EXPECT_EQ(run(kStart), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::user_dict_main), 0);
    EXPECT_EQ(short_of(global::user_dict_root), 1);
    EXPECT_EQ(short_of(global::user_dict_abbr), 2);
    EXPECT_EQ(short_of(global::speech_switch), 1);
    EXPECT_EQ(short_of(global::lang_portuguese), 7);
}

TEST_F(StartEntries, ProcessRemainingReadsToTheEndAndSucceedsEitherWay) {
    stand_in_for(kProcessInput);
    // The entry has to succeed even when the procedure it calls answers failure.
    for (std::int32_t answer : {kProcedureSucceeded, kProcedureFailed}) {
        stand_in().answer = answer;
        // Without this reset the second pass would count 2 calls.
        stand_in().calls = 0;
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << answer;
        EXPECT_EQ(stand_in().calls, 1);
        // Stops the test here if no argument was recorded, since the next lines index element 0.
        ASSERT_EQ(stand_in().values.size(), 1u);
        EXPECT_EQ(stand_in().values[0], 0);  // mode 0: whatever is left
        EXPECT_EQ(stand_in().types[0], -4);
    }
}

}  // namespace
}  // namespace lorvana::test
