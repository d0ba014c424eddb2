// Semaphores, events, the thread number and the sleep of the OS layer.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/sys/sys.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;

TEST(SysSemaphore, PostRespectsTheMaximum) {
    SysSync* binary = sysSemCreate(1, 1);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(sysSemPost(binary, 1), 2);  // already at its maximum
    EXPECT_EQ(binary->count, 1);
    EXPECT_EQ(sysSemWait(binary, 0), 0);
    EXPECT_EQ(binary->count, 0);
    EXPECT_EQ(sysSemPost(binary, 2), 2);  // would pass the maximum at once
    // A refused post adds nothing: with maximum 1 and count 0, posting 2 is not cut down to 1.
    EXPECT_EQ(binary->count, 0);
    sysSemDelete(binary);

    SysSync* unbounded = sysSemCreate(0, -7);  // negative maximum: none
    ASSERT_NE(unbounded, nullptr);
    // A negative maximum is stored as 0, the value that stands for no maximum.
    EXPECT_EQ(unbounded->maximum, 0);
    EXPECT_EQ(sysSemPost(unbounded, 1000), 0);
    EXPECT_EQ(unbounded->count, 1000);
    // No maximum still never wraps the 32-bit count.
    EXPECT_EQ(sysSemPost(unbounded, INT32_MAX), 2);
    // 1000 + INT32_MAX would overflow, so the post is refused and the old count stays.
    EXPECT_EQ(unbounded->count, 1000);
    sysSemDelete(unbounded);
}

// Even a wait with limit -1 has to return at once on a null object, and the calls without a result
// must simply come back.
TEST(SysSemaphore, NullObjectsAnswerTwo) {
    EXPECT_EQ(sysSemWait(nullptr, -1), 2);
    EXPECT_EQ(sysSemPost(nullptr, 1), 2);
    EXPECT_EQ(sysEventWait(nullptr, -1), 2);
    sysSemDelete(nullptr);
    sysEventSet(nullptr);
    sysEventReset(nullptr);
    sysEventPulse(nullptr);
}

TEST(SysSemaphore, LimitedWaitOnZeroCountTimesOutWithoutTaking) {
    SysSync* sem = sysSemCreate(0, 0);
    ASSERT_NE(sem, nullptr);
    EXPECT_EQ(sysSyncWait(sem, 0, true), 1);
    EXPECT_EQ(sysSemWait(sem, 2), 1);
    // A wait that times out leaves the count at 0 and not below it, so the single post that
    // follows is enough for the next wait.
    EXPECT_EQ(sem->count, 0);
    sysSemPost(sem, 1);
    EXPECT_EQ(sysSemWait(sem, 0), 0);
    EXPECT_EQ(sem->count, 0);
    sysSemDelete(sem);
}

TEST(SysSemaphore, TryWaitTakesACountThereAndNeverWaits) {
    SysSync* sem = sysSemCreate(2, 0);
    ASSERT_NE(sem, nullptr);
    EXPECT_TRUE(sysSemTryWait(sem));
    EXPECT_TRUE(sysSemTryWait(sem));
    EXPECT_FALSE(sysSemTryWait(sem));  // none left: answers at once
    EXPECT_EQ(sem->count, 0);
    sysSemPost(sem, 1);
    EXPECT_TRUE(sysSemTryWait(sem));
    EXPECT_FALSE(sysSemTryWait(nullptr));
    sysSemDelete(sem);
}

TEST(SysSemaphore, WaitWithoutLimitBlocksUntilPost) {
    SysSync* sem = sysSemCreate(0, 0);
    ASSERT_NE(sem, nullptr);
    std::atomic<bool> entered{false};
    std::atomic<int> result{-1};
    RalTestThread waiter([&] {
        entered = true;
        result = sysSemWait(sem, -1);
    });
    // The flag is raised before the wait begins, so the post may come first. Both orders give 0,
    // because the count keeps a post until a wait takes it.
    test::wait_until([&] { return entered.load(); });
    EXPECT_EQ(sysSemPost(sem, 1), 0);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(sem->count, 0);
    // Deleted only after the join, since the waiter uses the semaphore until then.
    sysSemDelete(sem);
}

TEST(SysEvent, ManualResetReleasesEveryWaiterUntilReset) {
    SysSync* event = sysEventCreate(1);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(sysEventWait(event, -1), 0);
    EXPECT_EQ(sysEventWait(event, -1), 0);  // still set
    // Waiting on a set event takes nothing: the count is still 1 after two waits.
    EXPECT_EQ(event->count, 1);
    sysEventReset(event);
    EXPECT_EQ(sysEventWait(event, 0), 1);

    // Pulse leaves the event reset.
    sysEventPulse(event);
    EXPECT_EQ(event->count, 0);

    std::atomic<int> woken{0};
    {
        RalTestThread a([&] { woken += sysEventWait(event, -1) == 0; });
        RalTestThread b([&] { woken += sysEventWait(event, -1) == 0; });
        // One set serves both threads, whether they are already waiting or arrive later, because
        // the event stays set.
        sysEventSet(event);
    }
    EXPECT_EQ(woken.load(), 2);
    EXPECT_EQ(event->count, 1);
    sysEventDelete(event);
}

TEST(SysThreadId, NonZeroStablePerThreadAndDistinct) {
    const std::uint32_t mine = sysThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(sysThreadId(), mine);
    std::uint32_t other = 0;
    // The join makes the plain variable readable here without an atomic.
    RalTestThread([&] { other = sysThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

TEST(SysTime, NegativeSleepReturnsAndClockIsMonotonic) {
    const std::uint32_t before = sysTimeMs();
    // A negative time must not turn into a huge unsigned one, which would hang the test.
    sysSleepMs(-5);
    sysSleepMs(1);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFF to 1 gives 2.
    EXPECT_GE(static_cast<std::uint32_t>(sysTimeMs() - before), 1u);
}

}  // namespace
}  // namespace lorvana
