// The ral handle table: keys, the semaphore, recursive-mutex and event
// families, deferred deletion and the full table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/ral/ral.h"
#include "platform/ral/ral_timed_wait.h"
#include "platform/region/region.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using test::wait_until;
using test::waiters_on;

RalSlotView view_of(std::uint64_t key) { return ralHandleSlotView(ralHandleFindSlot(key)); }

RalHandleRequest keyed(const void* owner) {
    RalHandleRequest r{};
    r.key = reinterpret_cast<std::uintptr_t>(owner);
    return r;
}

// In a fresh process: exit status 0 when the first three keys are 2, 3, 4.
[[noreturn]] void first_three_keys() {
    RalHandleRequest a{};
    RalHandleRequest b{};
    RalHandleRequest c{};
    const bool ok = ralBinarySemaphoreCreate(&a) == 0 && ralBinarySemaphoreCreate(&b) == 0 &&
                    ralCountingSemaphoreCreate(&c) == 0;
    std::exit(ok && a.key == 2 && b.key == 3 && c.key == 4 ? 0 : 1);
}

TEST(RalKeys, FirstSemaphoresOfAProcessGetTwoThreeFour) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(first_three_keys(), testing::ExitedWithCode(0), "");
}

TEST(RalKeys, NullRequestsAndUnknownKeysAreRefused) {
    EXPECT_EQ(ralBinarySemaphoreCreate(nullptr), kRalError);
    EXPECT_EQ(ralRecMutexSemaphoreCreate(nullptr), kRalError);
    EXPECT_EQ(ralEventCreate(nullptr), kRalError);
    RalHandleRequest unknown{};
    unknown.key = 0xDEAD0000BEEFull;
    for (RalHandleRequest* r : {static_cast<RalHandleRequest*>(nullptr), &unknown}) {
        EXPECT_EQ(ralBinarySemaphoreTest(r), 0);  // not taken
        EXPECT_EQ(ralRecMutexSemaphoreTest(r), 0);
        EXPECT_EQ(ralEventWait(r), kRalError);
        EXPECT_EQ(ralBinarySemaphoreSignal(r), kRalError);
        EXPECT_EQ(ralRecMutexSemaphoreSignal(r), kRalError);
        EXPECT_EQ(ralEventSignal(r), kRalError);
        EXPECT_EQ(ralEventUnSignal(r), kRalError);
        EXPECT_EQ(ralBinarySemaphoreDelete(r), kRalError);
        EXPECT_EQ(ralEventDelete(r), kRalError);
    }
    // Key 0 would be unreachable: refused rather than holding a slot.
    RalHandleRequest zero{};
    ASSERT_TRUE(test::quiesce());  // no earlier thread still giving memory back
    const int live = ralHandleCensus().live;
    EXPECT_EQ(ralRecMutexSemaphoreCreate(&zero), kRalError);
    EXPECT_EQ(ralHandleCensus().live, live);
}

TEST(RalBinarySemaphore, TwoSignalsMakeOneCount) {
    RalHandleRequest sem{};  // initial state 0: taken
    ASSERT_EQ(ralBinarySemaphoreCreate(&sem), kRalOk);
    EXPECT_EQ(view_of(sem.key).count, 0);
    EXPECT_EQ(ralBinarySemaphoreSignal(&sem), kRalOk);
    EXPECT_EQ(ralBinarySemaphoreSignal(&sem), kRalOk);  // refused by the maximum, still 0
    EXPECT_EQ(view_of(sem.key).count, 1);
    EXPECT_EQ(ralBinarySemaphoreTest(&sem), kRalError);  // taken at once

    std::atomic<int> second{-1};
    RalTestThread waiter([&] {
        RalHandleRequest mine = sem;
        second = ralBinarySemaphoreTest(&mine);
    });
    wait_until([&] { return waiters_on(sem.key) == 1; });
    EXPECT_EQ(second.load(), -1);
    EXPECT_EQ(view_of(sem.key).count, 0);
    EXPECT_EQ(ralBinarySemaphoreSignal(&sem), kRalOk);
    waiter.join();
    EXPECT_EQ(second.load(), kRalError);
    EXPECT_EQ(waiters_on(sem.key), 0);
    EXPECT_EQ(ralBinarySemaphoreDelete(&sem), kRalOk);
}

TEST(RalRecursiveMutex, OwnerReentersOthersWaitForTheLastRelease) {
    int anchor = 0;
    RalHandleRequest m = keyed(&anchor);
    ASSERT_EQ(ralRecMutexSemaphoreCreate(&m), kRalOk);
    ASSERT_EQ(ralRecMutexSemaphoreTest(&m), kRalError);
    ASSERT_EQ(ralRecMutexSemaphoreTest(&m), kRalError);  // re-entry, no wait
    RalSlotView v = view_of(m.key);
    EXPECT_EQ(v.recursion, 2);
    EXPECT_TRUE(v.owned);
    EXPECT_EQ(v.waiters, 0);  // a free mutex is taken without a wait left behind
    EXPECT_EQ(v.count, 0);

    std::atomic<bool> acquired{false};
    RalTestThread other([&] {
        RalHandleRequest mine = m;
        if (ralRecMutexSemaphoreTest(&mine) == kRalError) acquired = true;
        ralRecMutexSemaphoreSignal(&mine);
    });
    wait_until([&] { return waiters_on(m.key) == 1; });

    EXPECT_EQ(ralRecMutexSemaphoreSignal(&m), kRalOk);
    v = view_of(m.key);
    EXPECT_EQ(v.recursion, 1);
    EXPECT_TRUE(v.owned);
    EXPECT_EQ(v.count, 0);  // nothing was posted: the other thread cannot get in
    EXPECT_EQ(v.waiters, 1);
    EXPECT_FALSE(acquired.load());

    EXPECT_EQ(ralRecMutexSemaphoreSignal(&m), kRalOk);
    other.join();
    EXPECT_TRUE(acquired.load());
    v = view_of(m.key);
    EXPECT_EQ(v.recursion, 0);
    EXPECT_FALSE(v.owned);
    EXPECT_EQ(v.count, 1);

    // Releasing a free mutex answers 0 and leaves it free (count stays 1).
    EXPECT_EQ(ralRecMutexSemaphoreSignal(&m), kRalOk);
    v = view_of(m.key);
    EXPECT_EQ(v.count, 1);
    EXPECT_EQ(v.recursion, 0);
    EXPECT_EQ(ralRecMutexSemaphoreDelete(&m), kRalOk);
}

TEST(RalRecursiveMutex, ReentryIsByThreadNotByKey) {
    // A second thread must not count as the owner even after the owner
    // released to recursion 1.
    int anchor = 0;
    RalHandleRequest m = keyed(&anchor);
    ASSERT_EQ(ralRecMutexSemaphoreCreate(&m), kRalOk);
    ASSERT_EQ(ralRecMutexSemaphoreTest(&m), kRalError);
    std::atomic<int> rc{-1};
    RalTestThread other([&] {
        RalHandleRequest mine = m;
        rc = ralRecMutexSemaphoreTest(&mine);
        ralRecMutexSemaphoreSignal(&mine);
    });
    wait_until([&] { return waiters_on(m.key) == 1; });
    EXPECT_EQ(rc.load(), -1);
    EXPECT_EQ(view_of(m.key).recursion, 1);
    ralRecMutexSemaphoreSignal(&m);
    other.join();
    EXPECT_EQ(rc.load(), kRalError);
    EXPECT_EQ(ralRecMutexSemaphoreDelete(&m), kRalOk);
}

TEST(RalEvent, SetEventReleasesEveryWaitUntilReset) {
    int anchor = 0;
    RalEventCreateRequest create{};
    create.initial = 1;
    create.key = reinterpret_cast<std::uintptr_t>(&anchor);
    ASSERT_EQ(ralEventCreate(&create), kRalOk);
    RalHandleRequest e = keyed(&anchor);
    EXPECT_EQ(ralEventWait(&e), kRalOk);
    EXPECT_EQ(ralEventWait(&e), kRalOk);  // stays set
    EXPECT_EQ(view_of(e.key).count, 1);

    EXPECT_EQ(ralEventUnSignal(&e), kRalOk);
    EXPECT_EQ(view_of(e.key).count, 0);
    std::atomic<int> woken{0};
    {
        RalTestThread a([&] { RalHandleRequest r = e; woken += ralEventWait(&r) == kRalOk; });
        RalTestThread b([&] { RalHandleRequest r = e; woken += ralEventWait(&r) == kRalOk; });
        wait_until([&] { return waiters_on(e.key) == 2; });
        EXPECT_EQ(woken.load(), 0);
        EXPECT_EQ(ralEventPulse(&e), kRalOk);  // wakes and resets at once: they wait on
        EXPECT_EQ(view_of(e.key).count, 0);
        EXPECT_EQ(woken.load(), 0);
        EXPECT_EQ(ralEventSignal(&e), kRalOk);
    }
    EXPECT_EQ(woken.load(), 2);
    EXPECT_EQ(view_of(e.key).count, 1);
    EXPECT_EQ(ralEventDelete(&e), kRalOk);
}

TEST(RalEvent, ALimitedWaitEndsWhenSetOrAtItsLimit) {
    int anchor = 0;
    RalEventCreateRequest create{};
    create.key = reinterpret_cast<std::uintptr_t>(&anchor);
    ASSERT_EQ(ralEventCreate(&create), kRalOk);
    RalHandleRequest e = keyed(&anchor);
    EXPECT_EQ(ralEventWaitAtMost(&e, 1), kRalTimedOut);
    EXPECT_EQ(ralEventWaitAtMost(&e, -5), kRalTimedOut);  // counts as 0
    // A set from another thread ends a wait whose limit is far off.
    std::atomic<int> answer{-1};
    {
        RalTestThread waiter([&] {
            RalHandleRequest r = e;
            answer = ralEventWaitAtMost(&r, 600000);
        });
        wait_until([&] { return waiters_on(e.key) == 1; });
        EXPECT_EQ(ralEventSignal(&e), kRalOk);
    }
    EXPECT_EQ(answer.load(), kRalOk);
    EXPECT_EQ(ralEventWaitAtMost(&e, 600000), kRalOk);  // stays set
    EXPECT_EQ(waiters_on(e.key), 0);

    RalHandleRequest semaphore{};
    ASSERT_EQ(ralBinarySemaphoreCreate(&semaphore), kRalOk);
    RalHandleRequest unknown{};
    unknown.key = 0xDEAD0000BEEFull;
    EXPECT_EQ(ralEventWaitAtMost(&unknown, 1), kRalError);
    EXPECT_EQ(ralEventWaitAtMost(&semaphore, 1), kRalError);  // not an event
    EXPECT_EQ(ralBinarySemaphoreDelete(&semaphore), kRalOk);
    EXPECT_EQ(ralEventDelete(&e), kRalOk);
}

TEST(RalDelete, WhileAThreadWaitsTheSlotLivesUntilItLeaves) {
    RalHandleRequest sem{};
    ASSERT_EQ(ralBinarySemaphoreCreate(&sem), kRalOk);
    const int slot = ralHandleFindSlot(sem.key);
    ASSERT_GE(slot, 0);
    std::atomic<int> rc{-1};
    RalTestThread waiter([&] {
        RalHandleRequest mine = sem;
        rc = ralBinarySemaphoreTest(&mine);
    });
    wait_until([&] { return ralHandleSlotView(slot).waiters == 1; });
    SysSync* const object = ralHandleSlotView(slot).object;

    EXPECT_EQ(ralBinarySemaphoreDelete(&sem), kRalOk);
    RalSlotView v = ralHandleSlotView(slot);
    EXPECT_EQ(v.key, 0u);
    EXPECT_TRUE(v.has_object);
    EXPECT_TRUE(v.pending_delete);
    EXPECT_EQ(v.waiters, 1);
    EXPECT_EQ(ralHandleFindSlot(sem.key), -1);
    EXPECT_EQ(ralBinarySemaphoreSignal(&sem), kRalError);
    EXPECT_EQ(ralBinarySemaphoreDelete(&sem), kRalError);

    // The object is alive while waited on; a post made to it (as one made
    // before the delete would be) releases the waiter, which frees the slot.
    EXPECT_EQ(sysSemPost(object, 1), 0);
    waiter.join();
    EXPECT_EQ(rc.load(), kRalError);
    v = ralHandleSlotView(slot);
    EXPECT_FALSE(v.has_object);
    EXPECT_FALSE(v.pending_delete);
    EXPECT_EQ(v.waiters, 0);
}

TEST(RalDelete, RecreatingAKeyWithWaitersKeepsTheOldObjectForThem) {
    int anchor = 0;
    RalEventCreateRequest create{};
    create.key = reinterpret_cast<std::uintptr_t>(&anchor);
    ASSERT_EQ(ralEventCreate(&create), kRalOk);
    RalHandleRequest e = keyed(&anchor);
    const int old_slot = ralHandleFindSlot(e.key);
    std::atomic<int> rc{-1};
    RalTestThread waiter([&] {
        RalHandleRequest mine = e;
        rc = ralEventWait(&mine);
    });
    wait_until([&] { return ralHandleSlotView(old_slot).waiters == 1; });
    SysSync* const old_object = ralHandleSlotView(old_slot).object;

    create.initial = 1;
    ASSERT_EQ(ralEventCreate(&create), kRalOk);
    const int new_slot = ralHandleFindSlot(e.key);
    EXPECT_NE(new_slot, old_slot);
    const RalSlotView old_view = ralHandleSlotView(old_slot);
    EXPECT_TRUE(old_view.pending_delete);
    EXPECT_EQ(old_view.object, old_object);
    EXPECT_EQ(ralEventWait(&e), kRalOk);  // the new, set event
    EXPECT_EQ(rc.load(), -1);

    sysEventSet(old_object);
    waiter.join();
    EXPECT_EQ(rc.load(), kRalOk);
    EXPECT_FALSE(ralHandleSlotView(old_slot).has_object);
    EXPECT_EQ(ralEventDelete(&e), kRalOk);

    // Without waiters the same slot is simply reused.
    create.initial = 0;
    ASSERT_EQ(ralEventCreate(&create), kRalOk);
    const int slot = ralHandleFindSlot(e.key);
    ASSERT_TRUE(test::quiesce());  // no earlier thread still giving memory back
    const int live = ralHandleCensus().live;
    ASSERT_EQ(ralEventCreate(&create), kRalOk);
    EXPECT_EQ(ralHandleFindSlot(e.key), slot);
    EXPECT_EQ(ralHandleCensus().live, live);
    EXPECT_EQ(ralEventDelete(&e), kRalOk);
}

// The table once refused the 1025th live object, which left every later
// Mutex unlocked; now it grows by whole pages and refuses only past its
// bound.
TEST(RalTable, GrowsPastTheFirstPageAndKeepsEveryKey) {
    ASSERT_TRUE(test::quiesce());  // no earlier thread still giving memory back
    const RalTableCensus before = ralHandleCensus();
    std::vector<RalHandleRequest> made(3 * kRalPageSlots);
    for (RalHandleRequest& r : made) ASSERT_EQ(ralBinarySemaphoreCreate(&r), kRalOk);
    EXPECT_GE(ralHandleCensus().slots, before.live + 3 * kRalPageSlots);
    EXPECT_EQ(ralHandleCensus().slots % kRalPageSlots, 0);
    for (RalHandleRequest& r : made) {
        const int slot = ralHandleFindSlot(r.key);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(ralHandleSlotView(slot).key, r.key);
    }
    // Every third one gone: the others are still found, the gone ones not.
    for (std::size_t i = 0; i < made.size(); i += 3) ASSERT_EQ(ralBinarySemaphoreDelete(&made[i]), kRalOk);
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(ralHandleFindSlot(made[i].key) >= 0, i % 3 != 0) << i;
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (i % 3 != 0) {
            ASSERT_EQ(ralBinarySemaphoreDelete(&made[i]), kRalOk);
        }
    }
    EXPECT_EQ(ralHandleCensus().live, before.live);
}

// In a fresh process whose table may not grow: exit status 0 when the
// object past the last slot is refused without leaking and room returns
// once objects go.
[[noreturn]] void past_the_bound() {
    ralHandleSetPageLimit(1);
    std::vector<RalHandleRequest> made;
    for (;;) {
        RalHandleRequest r{};
        if (ralBinarySemaphoreCreate(&r) != kRalOk) break;
        made.push_back(r);
    }
    bool ok = ralHandleCensus().live == ralHandleCensus().slots;
    const ArenaCensus full = arena_census();
    RalHandleRequest extra{};
    extra.key = 77;
    ok &= ralBinarySemaphoreCreate(&extra) == kRalError;
    ok &= extra.key == 77u;  // untouched on failure
    int anchor = 0;
    RalHandleRequest m = keyed(&anchor);
    ok &= ralRecMutexSemaphoreCreate(&m) == kRalError;
    RalEventCreateRequest ev{};
    ev.key = m.key;
    ok &= ralEventCreate(&ev) == kRalError;
    const ArenaCensus after = arena_census();
    ok &= after.sound && after.used_blocks == full.used_blocks && after.used_bytes == full.used_bytes;
    for (RalHandleRequest& r : made) ok &= ralBinarySemaphoreDelete(&r) == kRalOk;
    RalHandleRequest again{};
    ok &= ralBinarySemaphoreCreate(&again) == kRalOk;
    std::exit(ok ? 0 : 1);
}

TEST(RalTable, PastItsBoundTheTableRefusesWithoutLeaking) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(past_the_bound(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lorvana
