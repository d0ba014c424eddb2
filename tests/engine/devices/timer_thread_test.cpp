// TimerThread: phases and periods in planned waits, the client array kept
// dense, and a timer thread that runs only while it has clients.
#include "engine/devices/timer_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/thread_test_support.h"
#include "platform/messages/command_queue_thread.h"

namespace lorvana {
namespace {

using test::CountingMessage;

// A timer whose thread body returns at once, so that the test drives the
// rounds itself through advance.
class ManualTimer : public TimerThread {
public:
    int run() override { return 0; }
};

class TimerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Never started: what the timer posts stays queued and can be counted.
        target_ = arena_new<CommandQueueThread>();
        ASSERT_NE(target_, nullptr);
        ASSERT_TRUE(target_->made());
    }
    void TearDown() override {
        if (timer_ != nullptr) timer_->destroy(1);
        target_->destroy(1);  // flushes what was posted
    }
    // A new message with one reference for the client and, when `keep`,
    // one for the test.
    MessageBase* message(bool keep = false) {
        MessageBase* m = message_new<CountingMessage>(&executed_);
        m->addRef();
        if (keep) m->addRef();
        return m;
    }
    std::uint32_t posted() { return target_->mailbox().queued(); }

    CommandQueueThread* target_ = nullptr;
    TimerThread* timer_ = nullptr;
    std::atomic<int> executed_{0};
};

TEST_F(TimerThreadTest, PhasesStartAtTheElapsedTimeModuloThePeriodAndPostOncePerPeriod) {
    timer_ = arena_new<ManualTimer>();
    ASSERT_TRUE(timer_->made());
    EXPECT_EQ(timer_->advance(100), -1);  // no client: an unlimited wait
    EXPECT_EQ(timer_->elapsedMs(), 100u);

    TimerClient* a = timer_->addClient(target_, message(), 30);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(timer_->phaseOf(a), 10u);
    EXPECT_EQ(a->index, 0);

    struct Round {
        std::uint32_t waited;
        std::int32_t next;
        std::uint32_t posted;
    };
    // Client a alone: 10 into its 30 ms period.
    for (const Round& r : {Round{0, 20, 0}, Round{20, 30, 1}, Round{30, 30, 2}}) {
        EXPECT_EQ(timer_->advance(r.waited), r.next) << r.waited;
        EXPECT_EQ(posted(), r.posted) << r.waited;
    }
    EXPECT_EQ(timer_->elapsedMs(), 150u);

    // A 50 ms client at 150 starts on its period's boundary; one wait
    // serves both clients.
    TimerClient* b = timer_->addClient(target_, message(), 50);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(timer_->phaseOf(b), 0u);
    EXPECT_EQ(timer_->advance(0), 30);
    EXPECT_EQ(timer_->advance(30), 20);  // a due (3); b at 30 of 50
    EXPECT_EQ(posted(), 3u);
    EXPECT_EQ(timer_->advance(20), 10);  // b due (4); a at 20 of 30
    EXPECT_EQ(posted(), 4u);
    EXPECT_EQ(timer_->phaseOf(a), 20u);
    EXPECT_EQ(timer_->phaseOf(b), 0u);
    // A wait planned longer than a period posts once and keeps the rest.
    EXPECT_EQ(timer_->advance(70), 30);  // a: 90 -> 0 (posted), b: 70 -> 20 (posted)
    EXPECT_EQ(posted(), 6u);

    EXPECT_TRUE(timer_->removeClient(a));
    EXPECT_TRUE(timer_->removeClient(b));
    EXPECT_EQ(executed_.load(), 0);  // the target never ran
}

TEST_F(TimerThreadTest, RemovingAMiddleClientMovesTheLastIntoItsSlotAndReleasesItsMessage) {
    timer_ = arena_new<ManualTimer>();
    MessageBase* kept = message(true);
    TimerClient* first = timer_->addClient(target_, message(), 30);
    TimerClient* middle = timer_->addClient(target_, kept, 30);
    TimerClient* last = timer_->addClient(target_, message(), 30);
    ASSERT_TRUE(first != nullptr && middle != nullptr && last != nullptr);
    EXPECT_EQ(timer_->clientCount(), 3u);
    EXPECT_EQ(timer_->clientCapacity(), 6u);  // 2, then twice the count at the third
    EXPECT_EQ(kept->referenceCount(), 2);

    EXPECT_TRUE(timer_->removeClient(middle));
    EXPECT_EQ(timer_->clientCount(), 2u);
    EXPECT_EQ(timer_->clientAt(0), first);
    EXPECT_EQ(timer_->clientAt(1), last);
    EXPECT_EQ(last->index, 1);
    EXPECT_EQ(timer_->clientAt(2), nullptr);
    EXPECT_EQ(kept->referenceCount(), 1);  // the client's reference went with it
    EXPECT_FALSE(timer_->removeClient(nullptr));
    kept->release();

    EXPECT_TRUE(timer_->removeClient(first));
    EXPECT_TRUE(timer_->removeClient(last));
    EXPECT_EQ(timer_->clientCount(), 0u);
}

TEST_F(TimerThreadTest, RefusedClientsReleaseTheirMessage) {
    timer_ = arena_new<ManualTimer>();
    MessageBase* kept = message(true);
    EXPECT_EQ(timer_->addClient(target_, kept, 0), nullptr);  // no period
    EXPECT_EQ(kept->referenceCount(), 1);
    kept->addRef();
    EXPECT_EQ(timer_->addClient(nullptr, kept, 30), nullptr);
    EXPECT_EQ(kept->referenceCount(), 1);
    kept->release();
    EXPECT_EQ(timer_->addClient(target_, nullptr, 30), nullptr);
    EXPECT_EQ(timer_->clientCount(), 0u);
    EXPECT_EQ(timer_->state(), kThreadNotStarted);
}

TEST_F(TimerThreadTest, TheTimerRunsOnlyWhileItHasClientsAndPostsToARunningThread) {
    ASSERT_EQ(target_->start(0), 1);
    timer_ = arena_new<TimerThread>();
    ASSERT_TRUE(timer_->made());

    for (int round = 0; round < 2; ++round) {
        const int before = executed_.load();
        TimerClient* a = timer_->addClient(target_, message(), 5);
        TimerClient* b = timer_->addClient(target_, message(), 7);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        EXPECT_EQ(timer_->state(), kThreadRunning) << round;
        EXPECT_TRUE(test::wait_for([&] { return executed_.load() >= before + 4; })) << round;

        EXPECT_TRUE(timer_->removeClient(a));
        EXPECT_EQ(timer_->state(), kThreadRunning);
        EXPECT_TRUE(timer_->removeClient(b));  // the last: stopped and joined
        EXPECT_EQ(timer_->state(), kThreadFinished) << round;
    }
}

}  // namespace
}  // namespace lorvana
