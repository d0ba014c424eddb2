// CallbackMailbox: the client's polls and waits over the callback result
// protocol, and the release of a worker blocked in a synchronous send.
#include "platform/messages/callback_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using test::wait_until;

// The client: records every call and answers from a script (0 once the
// script is used up).
struct Client {
    std::mutex m;
    std::vector<std::tuple<std::uintptr_t, std::int32_t, std::int32_t, std::uintptr_t>> calls;
    std::deque<std::int32_t> answers;

    static std::int32_t callback(std::uintptr_t handle, std::int32_t first, std::int32_t second,
                                 std::uintptr_t data) {
        auto* self = reinterpret_cast<Client*>(data);
        std::lock_guard<std::mutex> lock(self->m);
        self->calls.emplace_back(handle, first, second, data);
        if (self->answers.empty()) return kCallbackDone;
        const std::int32_t a = self->answers.front();
        self->answers.pop_front();
        return a;
    }
    std::vector<std::int32_t> seconds() {
        std::lock_guard<std::mutex> lock(m);
        std::vector<std::int32_t> out;
        for (const auto& c : calls) out.push_back(std::get<2>(c));
        return out;
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(m);
        return calls.size();
    }
};

constexpr std::uintptr_t kHandle = 0x5150;

class CallbackMailboxTest : public test::MessageTest {
protected:
    void SetUp() override {
        box_ = new CallbackMailbox;
        box_->setCallback(kHandle, &Client::callback, reinterpret_cast<std::uintptr_t>(&client_), 0, 0);
    }
    void TearDown() override {
        box_->close();  // what the engine does when it stops
        delete box_;
        MessageTest::TearDown();
    }
    Client client_;
    CallbackMailbox* box_ = nullptr;
};

TEST_F(CallbackMailboxTest, PausedAndNothingAwaitedAnswerWithoutTouchingTheQueue) {
    ASSERT_TRUE(box_->postCallback(1, 10));
    struct Case {
        std::int32_t paused, awaited, reached;
        int answer;
    };
    const Case cases[] = {
        {1, 5, 0, kSyncPaused},
        {1, 5, 5, kSyncPausedAndReached},
        {0, 5, 5, kSyncNothingAwaited},
        {0, 0, 0, kSyncNothingAwaited},
    };
    for (const Case& c : cases) {
        box_->setPaused(c.paused);
        box_->setAwaitedSync(c.awaited);
        box_->setReachedSync(c.reached);
        EXPECT_EQ(box_->pollSync(), c.answer) << c.paused << " " << c.awaited << " " << c.reached;
    }
    box_->setPaused(1);
    EXPECT_EQ(box_->waitSync(), kSyncPaused);
    box_->setPaused(0);
    EXPECT_EQ(box_->waitSync(), kSyncNothingAwaited);
    EXPECT_EQ(client_.count(), 0u);
    EXPECT_EQ(box_->queued(), 1u);
}

TEST_F(CallbackMailboxTest, CallbacksRunInOrderWithTheRegisteredArguments) {
    box_->setAwaitedSync(3);
    ASSERT_TRUE(box_->postCallback(1, 10));
    ASSERT_TRUE(box_->postCallback(2, 20));
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);  // queue emptied, marker not seen
    ASSERT_EQ(client_.count(), 2u);
    EXPECT_EQ(client_.calls[0],
              std::make_tuple(kHandle, std::int32_t{1}, std::int32_t{10}, reinterpret_cast<std::uintptr_t>(&client_)));
    EXPECT_EQ(std::get<1>(client_.calls[1]), 2);
    EXPECT_EQ(client_.seconds(), (std::vector<std::int32_t>{10, 20}));
}

TEST_F(CallbackMailboxTest, NotYetLeavesTheMessagePendingAndTheNextPollRunsItFirst) {
    box_->setAwaitedSync(9);
    client_.answers = {kCallbackNotYet, kCallbackNotYet, kCallbackDone};
    ASSERT_TRUE(box_->postCallback(1, 10));
    ASSERT_TRUE(box_->postCallback(1, 20));
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);
    EXPECT_TRUE(box_->hasPending());
    EXPECT_EQ(box_->queued(), 1u);  // 20 waits behind it
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);  // 10 again, still not yet
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);  // 10 done; answers without going on
    EXPECT_FALSE(box_->hasPending());
    EXPECT_EQ(box_->queued(), 1u);
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);  // now 20
    EXPECT_EQ(client_.seconds(), (std::vector<std::int32_t>{10, 10, 10, 20}));
}

TEST_F(CallbackMailboxTest, StopFromAQueuedOrAPendingMessageAnswersMinus18) {
    box_->setAwaitedSync(9);
    client_.answers = {kCallbackStop, kCallbackNotYet, kCallbackStop};
    ASSERT_TRUE(box_->postCallback(1, 10));
    ASSERT_TRUE(box_->postCallback(1, 20));
    ASSERT_TRUE(box_->postCallback(1, 30));
    EXPECT_EQ(box_->pollSync(), kSyncStop);  // 10 stops; 20 stays queued
    EXPECT_EQ(box_->queued(), 2u);
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);  // 20 pending
    EXPECT_EQ(box_->pollSync(), kSyncStop);    // 20 again: stop
    EXPECT_FALSE(box_->hasPending());
    EXPECT_EQ(client_.seconds(), (std::vector<std::int32_t>{10, 20, 20}));
}

TEST_F(CallbackMailboxTest, MarkersUpdateTheReachedNumberAndTheAwaitedOneAnswers4) {
    box_->setAwaitedSync(2);
    ASSERT_TRUE(box_->postCallback(1, 10));
    ASSERT_TRUE(box_->postCallback(kEndOfRequest, 1));  // an earlier request
    ASSERT_TRUE(box_->postCallback(1, 11));
    ASSERT_TRUE(box_->postCallback(kEndOfRequest, 2));
    ASSERT_TRUE(box_->postCallback(1, 12));  // the next request's
    EXPECT_EQ(box_->pollSync(), kSyncReached);
    EXPECT_EQ(box_->reachedSync(), 2);
    EXPECT_EQ(client_.seconds(), (std::vector<std::int32_t>{10, 11}));  // markers reach no callback
    EXPECT_EQ(box_->queued(), 1u);
    EXPECT_EQ(box_->pollSync(), kSyncNothingAwaited);
}

TEST_F(CallbackMailboxTest, WithoutACallbackMessagesAreDealtWith) {
    box_->setCallback(0, nullptr, 0, 0, 0);
    box_->setAwaitedSync(1);
    ASSERT_TRUE(box_->postCallback(1, 10));
    ASSERT_TRUE(box_->postCallback(kEndOfRequest, 1));
    EXPECT_EQ(box_->pollSync(), kSyncReached);
}

TEST_F(CallbackMailboxTest, WaitSyncRunsTheWorkersEventsUntilTheMarker) {
    box_->setAwaitedSync(4);
    client_.answers = {kCallbackDone, kCallbackNotYet, kCallbackDone};
    RalTestThread worker([&] {
        for (std::int32_t v = 1; v <= 3; ++v) ASSERT_TRUE(box_->postCallback(1, v));
        ASSERT_TRUE(box_->postCallback(kEndOfRequest, 4));
    });
    EXPECT_EQ(box_->waitSync(), kSyncReached);
    worker.join();
    EXPECT_EQ(client_.seconds(), (std::vector<std::int32_t>{1, 2, 2, 3}));  // 2 retried
}

TEST_F(CallbackMailboxTest, WaitSyncAnswersStop) {
    box_->setAwaitedSync(4);
    client_.answers = {kCallbackStop};
    RalTestThread worker([&] {
        ASSERT_TRUE(box_->postCallback(1, 1));
        ASSERT_TRUE(box_->postCallback(kEndOfRequest, 4));
    });
    EXPECT_EQ(box_->waitSync(), kSyncStop);
    worker.join();
    EXPECT_EQ(box_->queued(), 1u);  // the marker stays for later
}

// The client's wait between polls: over as soon as the worker has
// something for it (the limits here are far beyond any test's run, so a
// wait that missed its wake would hang the test), and never running a
// callback itself.
TEST_F(CallbackMailboxTest, WaitForOutputEndsWhenTheWorkerHasSomething) {
    constexpr std::int32_t kFarOff = 600000;
    EXPECT_TRUE(box_->waitForOutput(kFarOff));  // nothing awaited: at once

    box_->setAwaitedSync(2);
    EXPECT_TRUE(box_->waitForOutput(1));  // nothing yet: the limit ends it
    std::atomic<bool> posted{false};
    RalTestThread worker([&] {
        // A synchronous send, as the engine hands over an audio buffer.
        EXPECT_TRUE(box_->sendCallback(1, 10));
        posted = true;
        ASSERT_TRUE(box_->postCallback(kEndOfRequest, 2));
    });
    EXPECT_TRUE(box_->waitForOutput(kFarOff));
    EXPECT_EQ(client_.count(), 0u);  // the wait ran no callback
    // The marker may follow before this poll ends; if not, a wait ends for it.
    const int first = box_->pollSync();
    EXPECT_EQ(client_.seconds(), (std::vector<std::int32_t>{10}));
    if (first != kSyncReached) {
        EXPECT_EQ(first, kSyncNotYet);
        EXPECT_TRUE(box_->waitForOutput(kFarOff));
        EXPECT_EQ(box_->pollSync(), kSyncReached);
    }
    worker.join();
    EXPECT_TRUE(posted.load());
    EXPECT_TRUE(box_->waitForOutput(kFarOff));  // reached: nothing awaited
}

TEST_F(CallbackMailboxTest, WaitForOutputRefusesWhenNoMessageCanEndIt) {
    box_->setAwaitedSync(9);
    box_->setPaused(1);
    EXPECT_FALSE(box_->waitForOutput(600000));
    box_->setPaused(0);
    client_.answers = {kCallbackNotYet};
    ASSERT_TRUE(box_->postCallback(1, 10));
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);
    ASSERT_TRUE(box_->hasPending());
    EXPECT_FALSE(box_->waitForOutput(600000));  // the next poll runs it again
}

TEST_F(CallbackMailboxTest, ASendingWorkerWaitsThroughNotYetUntilAPollFinishesIt) {
    box_->setAwaitedSync(9);
    client_.answers = {kCallbackNotYet, kCallbackDone};
    std::atomic<bool> returned{false};
    RalTestThread worker([&] {
        EXPECT_TRUE(box_->sendCallback(1, 10));
        returned = true;
    });
    wait_until([&] { return box_->pollSync() == kSyncNotYet && box_->hasPending(); });
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(box_->pollSync(), kSyncNotYet);  // done this time: completes it
    worker.join();
    EXPECT_TRUE(returned.load());
}

TEST_F(CallbackMailboxTest, CloseReleasesAWorkerBlockedOnAPendingMessage) {
    box_->setAwaitedSync(9);
    client_.answers = {kCallbackNotYet};
    std::atomic<bool> returned{false};
    RalTestThread worker([&] {
        EXPECT_TRUE(box_->sendCallback(1, 10));
        returned = true;
    });
    wait_until([&] { return box_->pollSync() == kSyncNotYet && box_->hasPending(); });
    ASSERT_TRUE(box_->postCallback(1, 20));  // still queued at the close
    EXPECT_FALSE(returned.load());
    box_->close();
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(box_->hasPending());
    EXPECT_EQ(box_->queued(), 0u);
    EXPECT_TRUE(box_->postCallback(1, 30));  // refused, yet not a failure
    box_->open();
    EXPECT_EQ(box_->queued(), 0u);
    EXPECT_EQ(client_.seconds(), std::vector<std::int32_t>{10});
}

TEST_F(CallbackMailboxTest, NoMemoryForTheMessageAnswersFalse) {
    test::ArenaDrought drought;
    EXPECT_FALSE(box_->postCallback(1, 10));
    EXPECT_FALSE(box_->sendCallback(1, 10));
}

// The client re-registers while the worker delivers: every callback runs
// with its own registration's handle and data, and the worker reads the
// registration it posts with under the same lock (the thread build checks
// that no access races).
std::atomic<int> mismatched{0};
std::atomic<int> delivered{0};

std::int32_t pair_callback(std::uintptr_t handle, std::int32_t, std::int32_t, std::uintptr_t data) {
    if (handle != data) mismatched += 1;
    delivered += 1;
    return kCallbackDone;
}

TEST_F(CallbackMailboxTest, ReRegisteringWhileTheWorkerDeliversKeepsEachPairWhole) {
    mismatched = 0;
    delivered = 0;
    constexpr int kEvents = 2000;
    box_->setAwaitedSync(1);
    RalTestThread worker([&] {
        for (int i = 0; i < kEvents; ++i) ASSERT_TRUE(box_->postCallback(1, i));
        ASSERT_TRUE(box_->postCallback(kEndOfRequest, 1));
    });
    int answer = kSyncNotYet;
    for (std::uintptr_t n = 1; answer != kSyncReached; ++n) {
        box_->setCallback(n, &pair_callback, n, static_cast<std::int16_t>(n), n);
        answer = box_->pollSync();
        ASSERT_TRUE(answer == kSyncNotYet || answer == kSyncReached) << answer;
    }
    worker.join();
    EXPECT_EQ(delivered.load(), kEvents);
    EXPECT_EQ(mismatched.load(), 0);
}

}  // namespace
}  // namespace lorvana
