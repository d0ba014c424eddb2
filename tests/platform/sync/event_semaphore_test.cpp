// EventSemaphore: counts, one waiter at a time, and wake-ups.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/sync/event_semaphore.h"
#include "platform/ral/ral.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using test::wait_until;

constexpr std::int32_t kMutexKind = 1;
constexpr std::int32_t kEventKind = 2;

int event_waiters() { return test::waiters_of_kind(kEventKind); }
int mutex_waiters() { return test::waiters_of_kind(kMutexKind); }

TEST(EventSemaphore, ReleaseBeforeWaitIsKept) {
    EventSemaphore s(0);
    EXPECT_TRUE(s.release(1));
    EXPECT_TRUE(s.wait());  // at once
    EventSemaphore two(2);
    EXPECT_TRUE(two.wait());
    EXPECT_TRUE(two.wait());
}

TEST(EventSemaphore, WaitBlocksUntilRelease) {
    EventSemaphore s(0);
    std::atomic<bool> returned{false};
    RalTestThread waiter([&] { returned = s.wait(); });
    wait_until([] { return event_waiters() == 1; });  // count is -1 now
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(s.release(1));
    waiter.join();
    EXPECT_TRUE(returned.load());
}

TEST(EventSemaphore, OneReleaseFreesExactlyOneOfTwoWaiters) {
    EventSemaphore s(0);
    std::atomic<int> returned{0};
    RalTestThread a([&] { s.wait(); returned += 1; });
    RalTestThread b([&] { s.wait(); returned += 1; });
    // One waits on the wake event, the other on the waiter lock.
    wait_until([] { return event_waiters() == 1 && mutex_waiters() == 1; });
    EXPECT_EQ(returned.load(), 0);

    EXPECT_TRUE(s.release(1));
    // The second waiter must then be back on the wake event, not through.
    wait_until([&] { return returned.load() == 2 || (returned.load() == 1 && event_waiters() == 1); });
    EXPECT_EQ(returned.load(), 1);

    EXPECT_TRUE(s.release(1));
    a.join();
    b.join();
    EXPECT_EQ(returned.load(), 2);
}

TEST(EventSemaphore, ReleaseOfTwoWakesTheOneWaiterAndKeepsTheRest) {
    EventSemaphore s(0);
    std::atomic<bool> returned{false};
    RalTestThread waiter([&] { returned = s.wait(); });
    wait_until([] { return event_waiters() == 1; });
    EXPECT_TRUE(s.release(2));
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(s.wait());  // the second count is still there
}

}  // namespace
}  // namespace lorvana
