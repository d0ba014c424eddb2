// CallbackMailbox when memory runs out: a mailbox that says it was made
// delivers what it is given, and the end-of-request marker of a request is
// never lost, even when no message can be made for it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/region/arena_test_hooks.h"
#include "platform/messages/callback_mailbox.h"

namespace lorvana {
namespace {

struct Seen {
    std::vector<std::int32_t> seconds;
    static std::int32_t callback(std::uintptr_t, std::int32_t, std::int32_t second, std::uintptr_t data) {
        reinterpret_cast<Seen*>(data)->seconds.push_back(second);
        return kCallbackDone;
    }
};

class CallbackMailboxMemoryTest : public test::MessageTest {
protected:
    void TearDown() override {
        arena_fail_after(0);
        MessageTest::TearDown();
    }
};

// Every allocation of the mailbox's making fails in turn: the mailbox then
// either says it was not made, or delivers a callback and its marker.
TEST_F(CallbackMailboxMemoryTest, AMailboxThatSaysMadeDelivers) {
    bool failed_once = false;
    for (std::uint64_t k = 1; k <= 64; ++k) {
        arena_fail_after(k);
        auto* box = new CallbackMailbox;
        const bool failure_hit = !arena_fail_pending();
        arena_fail_after(0);
        if (!box->made()) {
            failed_once = true;
            delete box;
            continue;
        }
        Seen seen;
        box->setCallback(0, &Seen::callback, reinterpret_cast<std::uintptr_t>(&seen), 0, 0);
        box->setAwaitedSync(1);
        EXPECT_TRUE(box->postCallback(0, 42)) << k;
        box->postEndOfRequest(1);
        EXPECT_EQ(box->pollSync(), kSyncReached) << k;
        EXPECT_EQ(seen.seconds, std::vector<std::int32_t>{42}) << k;
        box->close();
        delete box;
        if (!failure_hit) break;  // every allocation of the making was tried
    }
    EXPECT_TRUE(failed_once);
}

// The marker cannot be made: the poll and the wait still reach it, and
// only after the request's earlier events.
TEST_F(CallbackMailboxMemoryTest, AnEndMarkerThatCannotBeQueuedIsStillReachedAfterItsEvents) {
    for (const bool wait : {false, true}) {
        CallbackMailbox box;
        ASSERT_TRUE(box.made());
        Seen seen;
        box.setCallback(0, &Seen::callback, reinterpret_cast<std::uintptr_t>(&seen), 0, 0);
        box.setAwaitedSync(2);
        ASSERT_TRUE(box.postCallback(0, 10));
        ASSERT_TRUE(box.postCallback(0, 11));
        arena_fail_after(1);  // the marker's message
        box.postEndOfRequest(2);
        EXPECT_FALSE(arena_fail_pending()) << wait;
        arena_fail_after(0);
        EXPECT_EQ(wait ? box.waitSync() : box.pollSync(), kSyncReached) << wait;
        EXPECT_EQ(seen.seconds, (std::vector<std::int32_t>{10, 11})) << wait;
        EXPECT_EQ(box.reachedSync(), 2) << wait;
        EXPECT_EQ(box.pollSync(), kSyncNothingAwaited) << wait;
        box.close();
    }
}

// A kept marker belongs to the requests before a stop: closing and opening
// again (a stop, whose sequences start again) drops it.
TEST_F(CallbackMailboxMemoryTest, AStopDropsAKeptMarker) {
    CallbackMailbox box;
    ASSERT_TRUE(box.made());
    arena_fail_after(1);
    box.postEndOfRequest(1);
    arena_fail_after(0);
    box.close();
    box.open();
    box.setAwaitedSync(1);
    EXPECT_EQ(box.pollSync(), kSyncNotYet);
    box.postEndOfRequest(1);
    EXPECT_EQ(box.pollSync(), kSyncReached);
    box.close();
}

}  // namespace
}  // namespace lorvana
