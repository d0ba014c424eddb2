// Mutex and QRNEvent over the ral layer, and their internal-error log.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sync/mutex.h"
#include "platform/sync/qrn_event.h"
#include "platform/ral/ral.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using test::wait_until;

// The handle table is keyed by an object's own address, so a test can look up the slot of a mutex
// or event from outside it.
std::uint64_t key_of(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(Mutex, OwnerLocksTwiceOthersGetItAfterTheSecondRelease) {
    Mutex m;
    ASSERT_GE(ralHandleFindSlot(key_of(&m)), 0);
    ASSERT_TRUE(m.wait());
    // The owner's second wait returns at once instead of blocking on itself; it only deepens the
    // recursion, so two releases are owed.
    ASSERT_TRUE(m.wait());

    std::atomic<bool> acquired{false};
    RalTestThread other([&] {
        if (m.wait()) acquired = true;
        m.release();
    });
    // Without this, acquired could be false below merely because the other thread had not run yet.
    wait_until([&] { return test::waiters_on(key_of(&m)) == 1; });
    EXPECT_TRUE(m.release());
    // One release out of two leaves recursion at 1 and count at 0: the mutex is still owned, so
    // the waiter stays blocked.
    const RalSlotView v = ralHandleSlotView(ralHandleFindSlot(key_of(&m)));
    EXPECT_EQ(v.recursion, 1);
    EXPECT_EQ(v.count, 0);
    EXPECT_FALSE(acquired.load());
    EXPECT_TRUE(m.release());
    other.join();
    EXPECT_TRUE(acquired.load());
}

TEST(Mutex, KeyLivesExactlyAsLongAsTheObject) {
    // Kept outside the block as a plain number, so the lookup after the destructor never touches
    // the dead object.
    std::uint64_t key = 0;
    {
        Mutex m(1);
        key = key_of(&m);
        EXPECT_GE(ralHandleFindSlot(key), 0);
    }
    EXPECT_EQ(ralHandleFindSlot(key), -1);
}

TEST(QRNEvent, ConstructedSetStaysSetUntilUnsignal) {
    QRNEvent e(1);
    EXPECT_TRUE(e.wait());
    // A second wait succeeds because the first did not consume the set state.
    EXPECT_TRUE(e.wait());
    EXPECT_TRUE(e.unsignal());

    std::atomic<bool> woke{false};
    RalTestThread waiter([&] { woke = e.wait(); });
    wait_until([&] { return test::waiters_on(key_of(&e)) == 1; });
    EXPECT_FALSE(woke.load());
    EXPECT_TRUE(e.signal());
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_TRUE(e.wait());  // still set
}

TEST(Mutex, FiveThousandAtOnceEachLocksAndReleases) {
    constexpr int kMany = 5000;
    std::vector<std::unique_ptr<Mutex>> locks;
    locks.reserve(kMany);
    for (int i = 0; i < kMany; ++i) {
        // Each mutex is a heap object of its own, so its address, which is its key, stays put
        // whatever the vector does.
        locks.push_back(std::make_unique<Mutex>());
        ASSERT_TRUE(locks.back()->made()) << i;
    }
    EXPECT_GT(ralHandleCensus().slots, kMany);
    for (const auto& m : locks) {
        ASSERT_TRUE(m->wait());
        ASSERT_TRUE(m->wait());
    }
    // Held by this thread: another one must wait for each of them.
    std::atomic<int> got{0};
    RalTestThread other([&] {
        for (const auto& m : locks) {
            if (m->wait()) got += 1;
            m->release();
        }
    });
    // The other thread takes the locks in vector order, so it blocks on the first one and cannot
    // have counted any.
    wait_until([&] { return test::waiters_on(key_of(locks.front().get())) == 1; });
    EXPECT_EQ(got.load(), 0);
    // Both levels of each lock are released in the order the other thread wants them, so it can
    // follow behind until got reaches 5000.
    for (const auto& m : locks) {
        EXPECT_TRUE(m->release());
        EXPECT_TRUE(m->release());
    }
    other.join();
    EXPECT_EQ(got.load(), kMany);
}

class PlatformLog : public testing::Test {
protected:
    void SetUp() override {
        // The threadsafe style runs the test binary again for the child, so the table is filled in
        // a fresh process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        unsetenv("RAL_TRACE");  // only log lines on the error stream
    }
};

// With the table full a new Mutex is unknown to the ral layer. Ends before
// the destructor would log.
[[noreturn]] void mutex_in_full_table() {
    // The table must be full before the mutex is constructed, or it would get a slot and wait
    // would succeed.
    test::fill_handle_table();
    Mutex m;
    // std::exit does not destroy locals, so no ~Mutex line appears. Status 0 means that wait was
    // refused.
    std::exit(m.wait() ? 1 : 0);
}

TEST_F(PlatformLog, MutexInAFullTableLogsCreationAndEveryWait) {
    EXPECT_EXIT(mutex_in_full_table(), testing::ExitedWithCode(0),
                testing::Eq(std::string("log[8]: ERROR-Internal Error: Mutex::Mutex 10041\n\n"
                                        "log[8]: ERROR-Internal Error: Mutex::wait failed\n\n")));
}

// The inner blocks make both destructors run before std::exit, so their log lines are part of the
// output. The &= operator does not short-circuit, so every operation is called even after one has
// given the wrong answer.
[[noreturn]] void failed_objects_run_their_course() {
    test::fill_handle_table();
    bool all_false = true;
    {
        Mutex m;
        all_false &= !m.wait();
        all_false &= !m.release();
    }
    {
        QRNEvent e(1);
        all_false &= !e.wait();  // no log line
        all_false &= !e.signal();
        all_false &= !e.unsignal();
    }
    std::exit(all_false ? 0 : 1);
}

TEST_F(PlatformLog, FailedMutexAndEventLogEveryOperationButTheEventWait) {
    // Eq compares the whole error stream, so an extra, absent or reordered line fails the test.
    EXPECT_EXIT(failed_objects_run_their_course(), testing::ExitedWithCode(0),
                testing::Eq(std::string("log[8]: ERROR-Internal Error: Mutex::Mutex 10041\n\n"
                                        "log[8]: ERROR-Internal Error: Mutex::wait failed\n\n"
                                        "log[8]: ERROR-Internal Error: Mutex::release failed\n\n"
                                        "log[8]: ERROR-Internal Error: Mutex::~Mutex 10041\n\n"
                                        "log[8]: ERROR-Internal Error: QRNEvent::QRNEvent 10041\n\n"
                                        "log[8]: ERROR-Internal Error: QRNEvent::signal 10041\n\n"
                                        "log[8]: ERROR-Internal Error: QRNEvent::unsignal 10041\n\n"
                                        "log[8]: ERROR-Internal Error: ~QRNEvent 10041\n\n")));
}

}  // namespace
}  // namespace lorvana
