// QRNThread: start, the four-semaphore hand-over with the joiner, stop
// requests, and the logged start refusal.
#include "platform/threads/qrn_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/mailbox_test_support.h"
#include "platform/messages/message.h"
#include "platform/sys/sys.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::wait_until;

// Runs until asked to stop, noting where it ran.
class StopWatcher : public QRNThread {
public:
    int run() override {
        ran_on = sysThreadId();
        while (!isStopRequested()) sysSleepMs(1);
        return 0;
    }
    std::atomic<std::uint32_t> ran_on{0};
};

// Returns at once; the object outlives the thread only until join.
class Quick : public QRNThread {
public:
    int run() override {
        runs.fetch_add(1);
        return 0;
    }
    std::atomic<int> runs{0};
};

TEST(QRNThread, RunsOnItsOwnThreadUntilStoppedAndJoins) {
    test::Baseline baseline;
    StopWatcher* t = arena_new<StopWatcher>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->state(), kThreadNotStarted);
    EXPECT_EQ(t->threadHandle(), 0);
    ASSERT_EQ(t->start(0), 1);
    EXPECT_EQ(t->state(), kThreadRunning);
    EXPECT_NE(t->threadHandle(), 0);
    EXPECT_NE(t->threadHandle(), -1);
    wait_until([&] { return t->ran_on.load() != 0; });
    EXPECT_NE(t->ran_on.load(), sysThreadId());
    EXPECT_FALSE(t->isStopRequested());
    EXPECT_EQ(t->stopAndJoin(), 1);
    EXPECT_TRUE(t->isStopRequested());
    EXPECT_EQ(t->state(), kThreadFinished);
    EXPECT_EQ(t->join(), 1);  // nothing left to join
    t->destroy(1);
    baseline.check();
}

TEST(QRNThread, TheThreadWaitsForItsJoinerBeforeItFinishes) {
    test::Baseline baseline;
    Quick* t = arena_new<Quick>();
    ASSERT_EQ(t->start(0), 1);
    wait_until([&] { return t->runs.load() == 1; });
    sysSleepMs(20);  // however long it has had, it stays short of finishing
    EXPECT_EQ(t->state(), kThreadRunning);
    EXPECT_EQ(t->join(), 1);
    EXPECT_EQ(t->state(), kThreadFinished);
    t->destroy(1);
    baseline.check();
}

TEST(QRNThread, JoinWithoutAStartAnswersOneAtOnce) {
    test::Baseline baseline;
    Quick* t = arena_new<Quick>();
    EXPECT_EQ(t->join(), 1);
    EXPECT_EQ(t->stopAndJoin(), 1);
    EXPECT_TRUE(t->isStopRequested());
    EXPECT_EQ(t->runs.load(), 0);
    t->destroy(1);
    baseline.check();
}

TEST(QRNThread, SleepAnswersFalseWhenItSlept) { EXPECT_FALSE(QRNThread::sleep(1)); }

// In a child: with the arena run dry the ral layer cannot start a thread.
[[noreturn]] void start_without_memory() {
    Quick* t = arena_new<Quick>();
    test::ArenaDrought drought;
    const int started = t->start(0);
    const bool ok = started == 0 && t->state() == kThreadStartFailed && t->threadHandle() == 0 &&
                    t->join() == 1;
    drought.end();
    t->destroy(1);  // the gate stays taken; its deletion is quiet
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

TEST(QRNThread, ARefusedStartLogsCreateAndLeavesStateThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("RAL_TRACE");
    EXPECT_EXIT(start_without_memory(), testing::ExitedWithCode(0),
                testing::Eq(std::string("log[8]: ERROR-Internal Error: QRNThread: create\n\n")));
}

TEST(QRNThread, MarkFinishedSetsStateTwoAndValuesAreNotKept) {
    Quick* t = arena_new<Quick>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getValue(), 0);
    t->setValue(9);
    EXPECT_EQ(t->getValue(), 0);
    t->markFinished();
    EXPECT_EQ(t->state(), kThreadFinished);
    EXPECT_EQ(t->join(), 1);  // nothing running to wait for
    t->destroy(1);  // done was released: taking it on the way out cannot block
}

}  // namespace
}  // namespace lorvana
