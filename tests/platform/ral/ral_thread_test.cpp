// Thread start (stack sizes, refusals), naming, sleep and thread values.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>

#include "platform/ral/ral.h"
#include "platform/sys/sys.h"
#include "platform/ral_test_support.h"
#include "sanitizer_build.h"

namespace lorvana {
namespace {

// Starts threads through ralThreadStart-style calls and directly through sysThreadCreate, measures
// the stacks they really get, then checks refusals, name copying, sleep and thread values.
// own_stack_size must run on the thread being measured, since it asks about pthread_self(), and it
// gives 0 when the attributes can't be read, which then fails the lower bounds. RalTestThread
// bodies write to locals read after join; the plain entry functions instead pass results through
// static atomics that the test polls.
std::size_t own_stack_size() {
    pthread_attr_t attr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

// The C library may hand a new thread a cached stack of up to four times
// the size asked for; anything above that means the size was ignored (the
// system default is megabytes). The thread sanitizer raises small stacks
// to its own minimum, so there only the lower bound is checked.
constexpr std::size_t kCacheSlack = 4;
constexpr bool kUpperBoundHolds = !test::kThreadSanitizer;

struct StackCase {
    std::int32_t requested;
    std::size_t at_least;
};

// Zero and negative requests must give at least 65536 bytes, and 4096 is raised to at least 16384.
// With a slack of 4, the 200000 case may measure anything from 200000 to 800000.
TEST(RalThreadStart, StackSizeDefaultsAndMinimum) {
    const StackCase cases[] = {
        {0, 65536},
        {-3, 65536},
        {4096, 16384},
        {200000, 200000},
    };
    for (const StackCase& c : cases) {
        std::size_t seen = 0;
        test::RalTestThread t([&] { seen = own_stack_size(); }, c.requested);
        ASSERT_TRUE(t.started());
        // seen is not atomic: the join orders the thread's write before the reads below.
        t.join();
        EXPECT_GE(seen, c.at_least) << "requested " << c.requested;
        if (kUpperBoundHolds) {
            EXPECT_LE(seen, kCacheSlack * c.at_least) << "requested " << c.requested;
        }
    }
}

std::atomic<std::size_t> sys_seen{0};
std::atomic<bool> sys_done{false};

// sys_done is stored last, so a test that sees it true also sees the measured size.
int record_stack(void* argument) {
    const int result = *static_cast<int*>(argument);
    sys_seen = own_stack_size();
    sys_done = true;
    return result;
}

TEST(SysThreadCreate, SmallStackIsRaisedToTheMinimumAndNullEntryRefused) {
    static int result = 7;  // outlives the test: the thread is detached
    sys_done = false;
    sys_seen = 0;
    EXPECT_EQ(sysThreadCreate(nullptr, &result, 0), nullptr);
    ASSERT_NE(sysThreadCreate(record_stack, &result, 4096), nullptr);
    test::wait_until([] { return sys_done.load(); });
    EXPECT_GE(sys_seen.load(), static_cast<std::size_t>(kSysMinimumStack));
    if (kUpperBoundHolds) {
        EXPECT_LE(sys_seen.load(), kCacheSlack * kSysMinimumStack);
    }
}

TEST(RalThreadStart, RefusesNullRequestOrEntryAndWritesTheHandle) {
    EXPECT_EQ(ralThreadStart(nullptr), kRalError);
    RalThreadRequest none{};
    EXPECT_EQ(ralThreadStart(&none), kRalError);
    EXPECT_EQ(none.handle, nullptr);

    static std::atomic<void*> got{nullptr};
    static int token = 0;
    got = nullptr;
    RalThreadRequest r{};
    // A lambda without captures can only reach statics. No join follows either, so got and token
    // must outlive the test body.
    r.entry = [](void* argument) {
        got = argument;
        return 0;
    };
    r.argument = &token;
    ASSERT_EQ(ralThreadStart(&r), kRalOk);
    EXPECT_NE(r.handle, nullptr);
    test::wait_until([] { return got.load() != nullptr; });
    EXPECT_EQ(got.load(), &token);
}

TEST(RalThreadSetName, CopiesAtMostSevenCharacters) {
    char field[8];
    // Leaves no zero byte in the field, so the string compare below holds only if the copy wrote a
    // terminator after its seven characters.
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(ralThreadSetName(nullptr, field, "ZPIThrdLonger"), kRalOk);
    EXPECT_STREQ(field, "ZPIThrd");
    EXPECT_EQ(ralThreadSetName(nullptr, field, "ab"), kRalOk);
    EXPECT_STREQ(field, "ab");
    EXPECT_EQ(ralThreadSetName(nullptr, nullptr, "ab"), kRalError);
    EXPECT_EQ(ralThreadSetName(nullptr, field, nullptr), kRalError);
    // The refused call left the earlier name in place.
    EXPECT_STREQ(field, "ab");
}

TEST(RalThreadMisc, SleepDoneAndValues) {
    EXPECT_EQ(ralThreadSleep(nullptr), kRalError);
    RalSleepRequest nap{};
    nap.ms = -5;
    EXPECT_EQ(ralThreadSleep(&nap), kRalOk);
    EXPECT_EQ(ralThreadDone(nullptr), kRalOk);
    RalThreadValueRequest v{};
    // Preset to a value other than 0, to show that the get writes 0 rather than leaving the field
    // alone.
    v.value = 42;
    EXPECT_EQ(ralThreadGetValue(&v), kRalOk);
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(ralThreadGetValue(nullptr), kRalError);
    EXPECT_EQ(ralThreadSetValue(&v), kRalOk);
    EXPECT_EQ(ralThreadSetValue(nullptr), kRalOk);
}

TEST(SysThreadValues, KeepNothingAndAnswerZero) {
    sysThreadDone();
    std::int32_t value = 42;
    EXPECT_EQ(sysThreadGetValue(7, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(sysThreadGetValue(7, nullptr), 0);
    EXPECT_EQ(sysThreadSetValue(7, 5), 0);
    value = 42;
    sysThreadGetValue(7, &value);
    EXPECT_EQ(value, 0);  // what was set is not kept
}

}  // namespace
}  // namespace lorvana
