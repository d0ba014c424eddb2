// AudioDeviceThread: the device commands and their answers, the timer
// client of a playing device, stopping threads that execute nothing, and
// device output opened and closed through the shared object cache.
#include "engine/devices/audio_device_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/thread_test_support.h"
#include "platform/messages/shared_object_cache.h"

namespace lorvana {
namespace {

// A device whose answers the test scripts and whose operations it counts.
// One device at a time (the tests of a program run one after the other).
struct ScriptedDevice {
    std::atomic<int> start_answer{0};
    std::atomic<int> state{0};
    std::atomic<int> calls[10] = {};  // per code 1000 .. 1009
    std::atomic<std::int32_t> last_value{0};

    void reset() {
        start_answer.store(0);
        state.store(0);
        for (auto& c : calls) c.store(0);
        last_value.store(0);
    }
    int count(std::int32_t code) { return calls[code - 1000].load(); }
};

ScriptedDevice g_device;

std::int64_t scripted(AudioDevice*, std::int32_t code, const AudioDeviceArgs& args) {
    if (code < 1000 || code > 1009) return -1;
    g_device.calls[code - 1000].fetch_add(1);
    switch (code) {
        case kDeviceCmdStart: return g_device.start_answer.load();
        case kDeviceCmdWrite: return args.value;
        case kDeviceCmdPause:
        case kDeviceCmdMark: g_device.last_value.store(args.value); return 1;
        case kDeviceCmdState: return g_device.state.load();
        case kDeviceCmdOpen:
            // Opens with a default rate and answers it.
            if (args.format[1] == 0) const_cast<std::int32_t*>(args.format)[1] = 11025;
            return 1;
        default: return 0;
    }
}

int done_callback(void*, std::int32_t) { return 0; }

class AudioDeviceThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_device.reset();
        timer_ = arena_new<TimerThread>();
        ASSERT_TRUE(timer_ != nullptr && timer_->made());
        thread_ = makeAudioDeviceThread(timer_, scripted);
        ASSERT_NE(thread_, nullptr);
        ASSERT_EQ(thread_->state(), kThreadRunning);
    }
    void TearDown() override {
        if (thread_ != nullptr) thread_->destroy(1);
        timer_->destroy(1);
    }
    TimerThread* timer_ = nullptr;
    AudioDeviceThread* thread_ = nullptr;
};

TEST_F(AudioDeviceThreadTest, StartAnswersWhatTheDeviceAnswers) {
    // 1 started, 3 the device refuses, 0 failure.
    for (int answer : {kDeviceStarted, kDeviceRefuses, 0}) {
        g_device.start_answer.store(answer);
        EXPECT_EQ(deviceCmdStart(thread_), answer);
    }
    EXPECT_EQ(g_device.count(kDeviceCmdStart), 3);
}

TEST_F(AudioDeviceThreadTest, SentCommandsRunOnTheDeviceAndAnswerItsAnswer) {
    g_device.state.store(0x12345);
    const char samples[8] = {};
    EXPECT_EQ(deviceCmdWrite(thread_, samples, 8), 8);
    EXPECT_EQ(deviceCmdPause(thread_, 7), 1);
    EXPECT_EQ(g_device.last_value.load(), 7);
    EXPECT_EQ(deviceCmdFlush(thread_), 0);
    EXPECT_EQ(deviceCmdDrain(thread_), 0);
    EXPECT_EQ(deviceCmdState(thread_), 0x2345);  // 16 bits
    EXPECT_EQ(deviceCmdStop(thread_), 0);
    for (std::int32_t code : {kDeviceCmdWrite, kDeviceCmdPause, kDeviceCmdFlush, kDeviceCmdDrain,
                              kDeviceCmdState, kDeviceCmdStop})
        EXPECT_EQ(g_device.count(code), 1) << code;
    // Run on the caller's thread.
    EXPECT_EQ(deviceStateNow(thread_), 0x2345);
    EXPECT_EQ(deviceFlushNow(thread_), 0);
    EXPECT_EQ(g_device.count(kDeviceCmdFlush), 2);
}

TEST_F(AudioDeviceThreadTest, OpenGivesTheDevicesValuesBack) {
    std::int32_t request[7] = {0, 0, 16, 10, 2200, 0, 2200};
    std::int32_t* const words[7] = {&request[0], &request[1], &request[2], &request[3],
                                    &request[4], &request[5], &request[6]};
    EXPECT_EQ(deviceCmdOpen(thread_, "0", words), 1);
    EXPECT_EQ(request[1], 11025);
    EXPECT_EQ(request[2], 16);
    EXPECT_EQ(request[4], 2200);
}

TEST_F(AudioDeviceThreadTest, AMarkPlaysOnlyWhileTheDeviceHasATimerClient) {
    EXPECT_EQ(deviceCmdMark(thread_, 5), kMailboxDone);  // posted, not waited for
    deviceCmdState(thread_);                              // the mark ran before it
    EXPECT_EQ(g_device.count(kDeviceCmdMark), 0);

    EXPECT_EQ(deviceCmdSetDoneCallback(thread_, done_callback, nullptr), 1);
    EXPECT_TRUE(thread_->hasTimerClient());
    EXPECT_EQ(deviceCmdMark(thread_, 6), kMailboxDone);
    deviceCmdState(thread_);
    EXPECT_EQ(g_device.count(kDeviceCmdMark), 1);
    EXPECT_EQ(g_device.last_value.load(), 6);
}

TEST_F(AudioDeviceThreadTest, APlayingDeviceIsPolledUntilItStopsOrLosesItsCallback) {
    EXPECT_EQ(deviceCmdSetDoneCallback(thread_, done_callback, nullptr), 1);
    EXPECT_EQ(timer_->clientCount(), 1u);
    EXPECT_EQ(timer_->state(), kThreadRunning);
    EXPECT_TRUE(test::wait_for([] { return g_device.count(kDeviceCmdState) >= 2; }));

    // Without a callback the client goes, and with it the timer.
    EXPECT_EQ(deviceCmdSetDoneCallback(thread_, nullptr, nullptr), 1);
    EXPECT_FALSE(thread_->hasTimerClient());
    EXPECT_EQ(timer_->clientCount(), 0u);
    EXPECT_EQ(timer_->state(), kThreadFinished);

    // The stop command removes it too, as does the instance's stop.
    EXPECT_EQ(deviceCmdSetDoneCallback(thread_, done_callback, nullptr), 1);
    deviceCmdStop(thread_);
    EXPECT_EQ(timer_->clientCount(), 0u);
    EXPECT_EQ(deviceCmdSetDoneCallback(thread_, done_callback, nullptr), 1);
    deviceCmdRemoveClient(thread_);
    EXPECT_FALSE(thread_->hasTimerClient());
    EXPECT_EQ(timer_->clientCount(), 0u);

    // Deleting a playing thread removes its client.
    EXPECT_EQ(deviceCmdSetDoneCallback(thread_, done_callback, nullptr), 1);
    thread_->destroy(1);
    thread_ = nullptr;
    EXPECT_EQ(timer_->clientCount(), 0u);
}

TEST_F(AudioDeviceThreadTest, AStoppingThreadExecutesNothing) {
    thread_->stop();  // the worker has left its loop; not joined yet
    ASSERT_EQ(thread_->state(), kThreadRunning);
    EXPECT_EQ(deviceCmdState(thread_), kDeviceStateNotSent);
    EXPECT_EQ(deviceCmdPause(thread_, 3), 0);
    g_device.start_answer.store(kDeviceStarted);
    EXPECT_EQ(deviceCmdStart(thread_), 0);
    EXPECT_EQ(deviceCmdMark(thread_, 3), 0);
    for (int code = 1000; code <= 1009; ++code) EXPECT_EQ(g_device.count(code), 0) << code;
}

TEST_F(AudioDeviceThreadTest, CommandsCompletedWithoutRunningAnswerSoAndRunOnceReopened) {
    ASSERT_EQ(thread_->gatedCloseAndWait(), 1);  // the mailbox refuses and flushes
    EXPECT_EQ(deviceCmdState(thread_), kDeviceStateCompletedUnrun);
    EXPECT_EQ(deviceCmdPause(thread_, 3), 1);
    EXPECT_EQ(g_device.count(kDeviceCmdState), 0);
    EXPECT_EQ(g_device.count(kDeviceCmdPause), 0);
    ASSERT_EQ(thread_->gatedReopen(), 1);
    g_device.state.store(2);
    EXPECT_EQ(deviceCmdState(thread_), 2);
    EXPECT_EQ(deviceCmdPause(thread_, 3), 1);
    EXPECT_EQ(g_device.count(kDeviceCmdPause), 1);
}

TEST(AudioDeviceThreadNullTest, WithoutAThreadTheSubmittersAnswerNotDone) {
    EXPECT_EQ(deviceCmdStart(nullptr), 0);
    EXPECT_EQ(deviceCmdMark(nullptr, 1), 0);
    EXPECT_EQ(deviceCmdState(nullptr), kDeviceStateNotSent);
    EXPECT_EQ(deviceStateNow(nullptr), 0);
    deviceCmdRemoveClient(nullptr);
}

TEST(DeviceOutputThroughTheCacheTest, OpeningStartsADeviceThreadAndClosingJoinsIt) {
    AudioDeviceCache owner;
    ASSERT_TRUE(owner.made());
    SharedObjectCache& cache = owner.cache();
    TimerThread* timer = owner.timer();
    EXPECT_EQ(cache.timer(), timer);
    EXPECT_EQ(timer->state(), kThreadNotStarted);
    const int baseline = test::settled_thread_count();

    DeviceRequest request{{0, 0, 0}, nullptr, {10, 2200, 0, 2200}};
    SharedObjectEntry* entry = nullptr;
    ASSERT_EQ(cache.create(&request, &entry), kCacheOk);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->thread, nullptr);
    EXPECT_EQ(entry->thread->state(), kThreadRunning);
    EXPECT_STREQ(entry->request.name, "0");
    EXPECT_EQ(request.trail[1], 2200);  // the null device keeps what it was asked
    EXPECT_GE(test::process_thread_count(), baseline + 1);

    // The null device never starts output; it plays when asked to.
    auto* device = static_cast<AudioDeviceThread*>(entry->thread);
    EXPECT_EQ(deviceCmdStart(device), 0);
    EXPECT_EQ(deviceCmdSetDoneCallback(device, done_callback, nullptr), 1);
    EXPECT_TRUE(test::wait_for([&] { return timer->state() == kThreadRunning; }));  // the timer serves the playing device

    cache.release(entry);  // stopped (1003: the timer goes), joined and deleted
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(timer->clientCount(), 0u);
    EXPECT_EQ(timer->state(), kThreadFinished);  // its last client went: stopped and joined
    EXPECT_TRUE(test::wait_for([&] { return test::process_thread_count() <= baseline; }));
}

TEST(DeviceOutputThroughTheCacheTest, TwoOpenedOutputsShareTheTimer) {
    AudioDeviceCache owner;
    SharedObjectEntry* first = nullptr;
    SharedObjectEntry* second = nullptr;
    ASSERT_EQ(owner.cache().create(nullptr, &first), kCacheOk);
    ASSERT_EQ(owner.cache().create(nullptr, &second), kCacheOk);
    EXPECT_NE(first->thread, second->thread);  // never shared by name
    for (SharedObjectEntry* e : {first, second})
        EXPECT_EQ(deviceCmdSetDoneCallback(static_cast<AudioDeviceThread*>(e->thread), done_callback, nullptr), 1);
    EXPECT_EQ(owner.timer()->clientCount(), 2u);
    owner.cache().release(first);
    EXPECT_EQ(owner.timer()->clientCount(), 1u);
    EXPECT_EQ(owner.timer()->state(), kThreadRunning);
    owner.cache().release(second);
    EXPECT_EQ(owner.timer()->state(), kThreadFinished);
}

}  // namespace
}  // namespace lorvana
