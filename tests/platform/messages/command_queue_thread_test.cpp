// CommandQueueThread: ordered execution on the worker, one StopMessage per
// stop, joins, the gate discipline, and ending a thread that still runs.
#include "platform/messages/command_queue_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/sys/sys.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using test::Tally;
using test::TallyMessage;
using test::wait_until;

// Counts what the worker is handed through the hook of slot 5.
class CountingWorker : public CommandQueueThread {
public:
    void onMessage() override { handed.fetch_add(1); }
    std::atomic<int> handed{0};
};

class CommandQueueThreadTest : public test::MessageTest {
protected:
    void SetUp() override {
        worker_ = arena_new<CountingWorker>();
        ASSERT_NE(worker_, nullptr);
    }
    void TearDown() override {
        if (worker_ != nullptr) worker_->destroy(1);
        MessageTest::TearDown();
    }
    // Posts a new message and drops the creator's reference.
    int post(int id, std::function<void()> body = {}) {
        TallyMessage* m = TallyMessage::make(&tally_, id, std::move(body));
        const int answer = worker_->gatedPost(m);
        m->release();
        return answer;
    }
    CountingWorker* worker_ = nullptr;
};

TEST_F(CommandQueueThreadTest, MessagesRunInPostingOrderOnTheWorkerThenItStops) {
    ASSERT_EQ(worker_->start(0), 1);
    for (int id = 0; id < 20; ++id) ASSERT_EQ(post(id), kMailboxDone);
    worker_->stop();
    EXPECT_TRUE(worker_->stopSent());
    EXPECT_TRUE(worker_->isStopRequested());
    std::vector<int> expected;
    for (int id = 0; id < 20; ++id) expected.push_back(id);
    EXPECT_EQ(tally_.order(), expected);  // all ran before the stop did
    EXPECT_NE(tally_.executor(0), sysThreadId());
    EXPECT_EQ(tally_.executor(19), tally_.executor(0));
    EXPECT_EQ(worker_->join(), 1);
    EXPECT_EQ(worker_->state(), kThreadFinished);
    EXPECT_EQ(worker_->handed.load(), 21);  // 20 and the stop
    tally_.expect_each_destroyed_once(20);
}

TEST_F(CommandQueueThreadTest, StopTwiceSendsOneStopMessage) {
    ASSERT_EQ(worker_->start(0), 1);
    worker_->stop();
    worker_->stop();
    EXPECT_EQ(worker_->handed.load(), 1);
    EXPECT_EQ(worker_->join(), 1);
    EXPECT_EQ(worker_->join(), 1);
}

TEST_F(CommandQueueThreadTest, JoinBeforeStopAnswersZeroAtOnce) {
    ASSERT_EQ(worker_->start(0), 1);
    EXPECT_EQ(worker_->join(), 0);
    EXPECT_EQ(worker_->state(), kThreadRunning);
    EXPECT_EQ(post(0), kMailboxDone);  // still serving
    worker_->stop();
    EXPECT_EQ(worker_->join(), 1);
    EXPECT_EQ(tally_.order(), std::vector<int>{0});
}

TEST_F(CommandQueueThreadTest, SendWaitsForTheWorkerAndPostsAfterTheStopAreRefused) {
    ASSERT_EQ(worker_->start(0), 1);
    TallyMessage* m = TallyMessage::make(&tally_, 0);
    EXPECT_EQ(worker_->gatedSend(m), kMailboxDone);
    EXPECT_EQ(tally_.order(), std::vector<int>{0});
    m->release();
    worker_->stop();
    EXPECT_EQ(post(1), 0);
    TallyMessage* late = TallyMessage::make(&tally_, 2);
    EXPECT_EQ(worker_->gatedSend(late), 0);
    late->release();
    EXPECT_EQ(worker_->gatedCloseAndWait(), 0);
    EXPECT_EQ(worker_->gatedReopen(), 0);
    EXPECT_EQ(tally_.order(), std::vector<int>{0});
    tally_.expect_each_destroyed_once(3);
}

TEST_F(CommandQueueThreadTest, CloseAndWaitFlushesTheQueueAndWaitsForTheMessageInHand) {
    ASSERT_EQ(worker_->start(0), 1);
    std::atomic<bool> inside{false};
    std::atomic<bool> go_on{false};
    std::atomic<bool> finished{false};
    ASSERT_EQ(post(0,
                   [&] {
                       inside = true;
                       wait_until([&] { return go_on.load(); });
                       finished = true;
                   }),
              kMailboxDone);
    for (int id = 1; id <= 3; ++id) ASSERT_EQ(post(id), kMailboxDone);
    wait_until([&] { return inside.load(); });

    std::atomic<int> closed{-1};
    std::atomic<bool> saw_finished{false};
    RalTestThread closer([&] {
        closed = worker_->gatedCloseAndWait();
        saw_finished = finished.load();
    });
    wait_until([&] { return worker_->mailbox().isClosed(); });
    EXPECT_EQ(worker_->mailbox().queued(), 0u);  // 1 to 3 completed unexecuted
    go_on = true;
    closer.join();
    EXPECT_EQ(closed.load(), 1);
    EXPECT_TRUE(saw_finished.load());
    EXPECT_EQ(post(4), kMailboxClosed);
    EXPECT_EQ(worker_->gatedReopen(), 1);
    EXPECT_EQ(post(5), kMailboxDone);
    worker_->stop();
    EXPECT_EQ(worker_->join(), 1);
    EXPECT_EQ(tally_.order(), (std::vector<int>{0, 5}));
    tally_.expect_each_destroyed_once(6);
}

// Closing without the wait: the queue is dropped while the message in hand
// still runs, and nothing posted later reaches the worker.
TEST_F(CommandQueueThreadTest, CloseDropsTheQueueWithoutWaiting) {
    ASSERT_EQ(worker_->start(0), 1);
    std::atomic<bool> inside{false};
    std::atomic<bool> go_on{false};
    ASSERT_EQ(post(0,
                   [&] {
                       inside = true;
                       wait_until([&] { return go_on.load(); });
                   }),
              kMailboxDone);
    ASSERT_EQ(post(1), kMailboxDone);
    wait_until([&] { return inside.load(); });
    EXPECT_EQ(worker_->gatedClose(), 1);
    EXPECT_EQ(worker_->mailbox().queued(), 0u);
    EXPECT_EQ(post(2), kMailboxClosed);
    go_on = true;
    EXPECT_EQ(worker_->gatedCloseAndWait(), 1);
    EXPECT_EQ(worker_->gatedReopen(), 1);
    EXPECT_EQ(post(3), kMailboxDone);
    worker_->stop();
    EXPECT_EQ(worker_->join(), 1);
    EXPECT_EQ(tally_.order(), (std::vector<int>{0, 3}));
    worker_->stop();
    EXPECT_EQ(worker_->gatedClose(), 0);  // a stopped worker takes nothing
}

TEST_F(CommandQueueThreadTest, DestroyingARunningThreadRunsWhatWasPostedAndDoesNotHang) {
    ASSERT_EQ(worker_->start(0), 1);
    for (int id = 0; id < 5; ++id) ASSERT_EQ(post(id, [] { sysSleepMs(2); }), kMailboxDone);
    worker_->destroy(1);
    worker_ = nullptr;
    EXPECT_EQ(tally_.order(), (std::vector<int>{0, 1, 2, 3, 4}));
    tally_.expect_each_destroyed_once(5);
}

TEST_F(CommandQueueThreadTest, DestroyingFindsItsWayPastAClosedMailbox) {
    ASSERT_EQ(worker_->start(0), 1);
    ASSERT_EQ(worker_->gatedCloseAndWait(), 1);
    worker_->stop();  // refused by the closed mailbox: nothing sent
    EXPECT_FALSE(worker_->stopSent());
    EXPECT_EQ(worker_->join(), 0);
    worker_->destroy(1);  // reopens, stops and joins
    worker_ = nullptr;
}

TEST_F(CommandQueueThreadTest, MessagesLeftBehindTheStopAreReleasedWithTheThread) {
    ASSERT_EQ(worker_->start(0), 1);
    worker_->stop();
    TallyMessage* m = TallyMessage::make(&tally_, 0);
    ASSERT_EQ(worker_->mailbox().post(m), kMailboxDone);  // past the gate: nobody will run it
    m->release();
    EXPECT_EQ(worker_->join(), 1);
    worker_->destroy(1);
    worker_ = nullptr;
    EXPECT_TRUE(tally_.order().empty());
    tally_.expect_each_destroyed_once(1);
}

TEST_F(CommandQueueThreadTest, AThreadThatNeverStartedEndsWithoutWaiting) {
    worker_->stop();
    EXPECT_FALSE(worker_->stopSent());
    EXPECT_EQ(worker_->join(), 0);
    ASSERT_EQ(post(0), 0);  // not running: refused
}

// Senders on other threads race a stop: each send is either refused (0)
// or queued ahead of the StopMessage and run, so no sender is left waiting
// behind a worker that has stopped.
TEST_F(CommandQueueThreadTest, SendsRacingAStopAreRunOrRefusedNeverStranded) {
    ASSERT_EQ(worker_->start(0), 1);
    constexpr int kSenders = 6;
    std::atomic<int> sent{0};
    std::atomic<int> next_id{0};
    std::vector<std::unique_ptr<RalTestThread>> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.push_back(std::make_unique<RalTestThread>([&] {
            for (;;) {
                TallyMessage* m = TallyMessage::make(&tally_, next_id.fetch_add(1));
                const int answer = worker_->gatedSend(m);
                m->release();
                if (answer == 0) return;
                EXPECT_EQ(answer, kMailboxDone);
                sent += 1;
            }
        }));
    }
    wait_until([&] { return sent.load() >= 50; });
    worker_->stop();
    EXPECT_TRUE(worker_->stopSent());
    // Every sender finds the stop within a few sends of its own.
    bool all_back = false;
    for (int i = 0; i < 2000 && !all_back; ++i) {
        all_back = true;
        for (const auto& s : senders) all_back &= s->done();
        if (!all_back) sysSleepMs(1);
    }
    EXPECT_TRUE(all_back) << "a sender waits behind the stop";
    if (!all_back) worker_->mailbox().close();  // frees it, so the test can end
    senders.clear();
    EXPECT_EQ(static_cast<int>(tally_.order().size()), sent.load());
}

}  // namespace
}  // namespace lorvana
