// The RAL_TRACE lines of the ral and eal layers, checked in child processes
// because the trace flag is read once at start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/eal/eal.h"
#include "platform/ral/ral.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

// Each test sets or clears RAL_TRACE, runs one scenario in a child process and checks what it
// wrote to stderr. The threadsafe death test style starts the test binary again, so the child
// reads the flag afresh and hands out keys from the start. parse_trace turns the text into
// TraceLine values grouped by thread, because thread numbers differ from run to run and lines of
// two threads can interleave. The groups are then compared with expected lists, in order within a
// thread.
struct TraceLine {
    std::string name;
    std::uint64_t key;
    int rc;
    bool operator==(const TraceLine&) const = default;
};

// gtest uses this to print mismatches. The key is in hex as in the trace, and std::dec is restored
// so that rc stays decimal.
std::ostream& operator<<(std::ostream& os, const TraceLine& t) {
    return os << t.name << " key=" << std::hex << t.key << std::dec << " rc=" << t.rc;
}

// Parses every line, checks that it is byte for byte what the trace format
// makes of its own fields, and groups the lines by thread number.
std::map<unsigned long, std::vector<TraceLine>> parse_trace(const std::string& text) {
    std::map<unsigned long, std::vector<TraceLine>> by_thread;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        unsigned long ms = 0, key = 0, thread = 0;
        int rc = 0;
        char name[64] = {};
        // The limit of 63 leaves room for the terminator in name.
        const int fields =
            std::sscanf(line.c_str(), "ral: %lu %63s key=%lx rc=%d thread=%lx", &ms, name, &key, &rc, &thread);
        EXPECT_EQ(fields, 5) << line;
        if (fields != 5) continue;
        char remade[256];
        // sscanf skips runs of spaces and accepts any number of digits, so only rebuilding the
        // line proves the padding. Key 2, for example, must appear as 00000002.
        std::snprintf(remade, sizeof remade, "ral: %6lu %-28s key=%08lx rc=%d thread=%lx", ms, name, key, rc,
                      thread);
        EXPECT_EQ(line, remade);
        EXPECT_NE(thread, 0u);
        by_thread[thread].push_back({name, key, rc});
    }
    // getline also accepts a last line without a newline, so its presence is checked on the raw
    // text.
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    return by_thread;
}

class RalTrace : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // Keeps the variable from reaching later tests in the same process.
    void TearDown() override { unsetenv("RAL_TRACE"); }
};

// Runs in the child: a blocking Test on another thread, and a few refusals.
[[noreturn]] void traced_scenario() {
    RalHandleRequest sem{};
    ralBinarySemaphoreCreate(&sem);
    test::RalTestThread waiter([&] {
        RalHandleRequest mine = sem;
        ralBinarySemaphoreTest(&mine);
    });
    // Without this the signal could come before the other thread blocks, and the scenario would
    // not show a real wait.
    test::wait_until([&] { return test::waiters_on(sem.key) == 1; });
    ralBinarySemaphoreSignal(&sem);
    // The waiter has left the semaphore and written its last line before the delete, so the delete
    // is not deferred.
    waiter.join();
    ralBinarySemaphoreDelete(&sem);
    // The key is gone by now, so this line is expected with rc 10041 instead of 0.
    ralBinarySemaphoreDelete(&sem);
    ralBinarySemaphoreTest(nullptr);
    ralBinarySemaphoreCreate(nullptr);  // no line: refused before anything is made
    // Untraced operations.
    RalSleepRequest nap{};
    ralThreadSleep(&nap);
    ralLog(8, "%s", "");
    std::exit(0);
}

[[noreturn]] void traced_mutex() {
    RalHandleRequest m{};
    // A mutex takes its key from the caller, while the semaphore scenarios leave it to the create
    // call.
    m.key = 0xABCDEF12u;
    ralRecMutexSemaphoreCreate(&m);
    ralRecMutexSemaphoreTest(&m);  // free: waits (rc -1), no line after it
    ralRecMutexSemaphoreTest(&m);  // re-entry
    ralRecMutexSemaphoreSignal(&m);
    ralRecMutexSemaphoreSignal(&m);
    ralRecMutexSemaphoreDelete(&m);
    std::exit(0);
}

[[noreturn]] void traced_eal() {
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    EalDevCaps caps{};
    void* handle = nullptr;
    ealQueryDevCount(nullptr, &count);
    // The device number is traced as the key, widened with its sign: -1 becomes sixteen f digits.
    ealQueryDevCaps(-1, nullptr, &size, &caps);
    ealDevCreate(3, nullptr, nullptr, nullptr, &handle);
    ealDevClose(-2);
    ealDevUnregisterStateCB(5);
    std::exit(0);
}

[[noreturn]] void untraced_scenario() {
    RalHandleRequest sem{};
    ralBinarySemaphoreCreate(&sem);
    ralBinarySemaphoreSignal(&sem);
    // The signal above left a count of 1, so this returns at once. In the other order the only
    // thread would block for good.
    ralBinarySemaphoreTest(&sem);
    ralBinarySemaphoreDelete(&sem);
    ealQueryDevCaps(0, nullptr, nullptr, nullptr);
    std::exit(0);
}

TEST_F(RalTrace, EveryLineHasTheExactFormatAndWaitsPrintMinusOneFirst) {
    setenv("RAL_TRACE", "", 1);  // presence is enough, even empty
    std::string err;
    EXPECT_EXIT(traced_scenario(), testing::ExitedWithCode(0), test::Captures(&err));
    // ralLog's own line, the only untraced output.
    const std::string log_line = "log[8]: \n";
    // Must stop the test when the text is absent: erasing at npos would throw. The line has to go
    // because parse_trace rejects anything that is not a trace line.
    ASSERT_NE(err.find(log_line), std::string::npos);
    err.erase(err.find(log_line), log_line.size());

    const auto by_thread = parse_trace(err);
    ASSERT_EQ(by_thread.size(), 2u) << err;
    std::vector<TraceLine> main_lines, waiter_lines;
    // Only the main thread creates the semaphore, so its first line tells the two groups apart. A
    // group exists only once a line was added, so front() is valid.
    for (const auto& [thread, lines] : by_thread) {
        (lines.front().name == "ralSemaphoreCreate" ? main_lines : waiter_lines) = lines;
    }
    const std::vector<TraceLine> expected_main = {
        {"ralSemaphoreCreate", 2, 0},        {"ralBinarySemaphoreSignal", 2, 0},
        {"ralBinarySemaphoreDelete", 2, 0},  {"ralBinarySemaphoreDelete", 2, 10041},
        {"ralBinarySemaphoreTest", 0, 0},
    };
    // The -1 line is written before blocking, the 10041 line once the semaphore is taken.
    const std::vector<TraceLine> expected_waiter = {
        {"ralBinarySemaphoreTest", 2, -1},
        {"ralBinarySemaphoreTest", 2, 10041},
    };
    EXPECT_EQ(main_lines, expected_main);
    EXPECT_EQ(waiter_lines, expected_waiter);
}

TEST_F(RalTrace, RecursiveMutexTraceLines) {
    setenv("RAL_TRACE", "1", 1);
    std::string err;
    EXPECT_EXIT(traced_mutex(), testing::ExitedWithCode(0), test::Captures(&err));
    const auto by_thread = parse_trace(err);
    ASSERT_EQ(by_thread.size(), 1u) << err;
    const std::vector<TraceLine> expected = {
        {"ralRecMutexSemaphoreCreate", 0xABCDEF12u, 0}, {"ralRecMutexSemaphoreTest", 0xABCDEF12u, -1},
        {"ralRecMutexSemaphoreTest", 0xABCDEF12u, 10041}, {"ralRecMutexSemaphoreSignal", 0xABCDEF12u, 0},
        {"ralRecMutexSemaphoreSignal", 0xABCDEF12u, 0},  {"ralRecMutexSemaphoreDelete", 0xABCDEF12u, 0},
    };
    EXPECT_EQ(by_thread.begin()->second, expected);
}

TEST_F(RalTrace, EalStubsTraceOneLineEachWithRcZero) {
    setenv("RAL_TRACE", "", 1);
    std::string err;
    EXPECT_EXIT(traced_eal(), testing::ExitedWithCode(0), test::Captures(&err));
    const auto by_thread = parse_trace(err);
    ASSERT_EQ(by_thread.size(), 1u) << err;
    const std::vector<TraceLine> expected = {
        {"ealQueryDevCount", 1, 0},
        {"ealQueryDevCaps", 0xFFFFFFFFFFFFFFFFull, 0},
        {"ealDevCreate", 3, 0},
        {"ealDevClose", 0xFFFFFFFFFFFFFFFEull, 0},
        {"ealDevUnregisterStateCB", 5, 0},
    };
    EXPECT_EQ(by_thread.begin()->second, expected);
    EXPECT_NE(err.find("key=ffffffffffffffff rc=0"), std::string::npos);
}

TEST_F(RalTrace, WithoutTheVariableNothingIsPrinted) {
    unsetenv("RAL_TRACE");
    // Eq compares the whole output. A plain empty string would be taken as a pattern that matches
    // any output.
    EXPECT_EXIT(untraced_scenario(), testing::ExitedWithCode(0), testing::Eq(std::string()));
}

}  // namespace
}  // namespace lorvana
