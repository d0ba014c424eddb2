// Device output of the engine instance: a scripted device that plays what
// it is given and reports its marks, and the null device, which never
// starts and refuses every write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/instance/zpi_instance.h"
#include "engine/scripted_device.h"
#include "engine/thread_test_support.h"
#include "engine/zpi_test_support.h"

namespace lorvana::test {
namespace {

class DeviceOutputTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        reset_scripted_device();
        use_scripted_device();
    }
    void TearDown() override {
        if (instance != nullptr) {
            // A test that paused the device lets the instance's end go on.
            instance->setPause(0);
        }
        InstanceTest::TearDown();
        use_null_device();
        reset_scripted_device();
    }

    void openDevice() {
        ASSERT_NO_FATAL_FAILURE(select());
        ASSERT_EQ(instance->setAudioOutput(nullptr, 0, nullptr), 0);
        DeviceRequest request = kDefaultDeviceRequest;
        request.lead[1] = 11025;
        ASSERT_EQ(instance->setOutputDevice(&request), 0);
    }

    // hold, an index mark, "abc", an index mark, "def", an index mark,
    // then the end of request; the hold stays until released.
    void queueRequest(bool release) {
        ASSERT_EQ(instance->insertHold(), 0);
        ASSERT_EQ(instance->insertIndex(1), 0);
        ASSERT_EQ(instance->addText("abc", 3, 0), 0);
        ASSERT_EQ(instance->insertIndex(2), 0);
        ASSERT_EQ(instance->addText("def", 3, 0), 0);
        ASSERT_EQ(instance->insertIndex(3), 0);
        ASSERT_EQ(instance->synthesize(), 0);
        if (release) {
            ASSERT_EQ(instance->releaseHold(), 0);
        }
    }

    std::vector<std::int32_t> clientMarks() const {
        std::vector<std::int32_t> values;
        for (const ClientEvent& e : record.of_kind(kCbIndexMark)) values.push_back(e.value);
        return values;
    }

    // The worker waits for the paused device to play up to its drain mark.
    void pauseUntilDrainWaits() {
        ASSERT_NO_FATAL_FAILURE(openDevice());
        script().samples = 8;
        script().word_is_input = true;
        ASSERT_NO_FATAL_FAILURE(queueRequest(false));
        ASSERT_EQ(instance->setPause(1), 0);
        // A paused device takes no new output.
        EXPECT_EQ(instance->addText("ghi", 3, 0), kZpiDeviceRefuses);
        ASSERT_EQ(instance->releaseHold(), 0);
        ASSERT_TRUE(wait_for([] { return scripted_device().drainCount() == 1; }));
    }
};

TEST_F(DeviceOutputTest, ARequestPlaysToTheEndWithItsMarksAtTheirPositions) {
    ASSERT_NO_FATAL_FAILURE(openDevice());
    script().samples = 8;
    script().word_is_input = true;
    ASSERT_NO_FATAL_FAILURE(queueRequest(true));
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(instance->isBusy(), 0u);

    ScriptedDevice& device = scripted_device();
    // Three entries spoke 8 samples each, all to the device.
    ASSERT_EQ(device.sampleCount(), 24u);
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(device.samples[i], static_cast<std::int32_t>(i % 8 + 1)) << i;
    EXPECT_TRUE(record.of_kind(kCbAudio).empty());
    // Each mark was played after the samples before it, then reached the client.
    const std::vector<PlayedMark> played = device.playedMarks();
    ASSERT_EQ(played.size(), 3u);
    const std::size_t positions[] = {0, 8, 16};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(played[i].samples_before, positions[i]) << i;
    EXPECT_EQ(clientMarks(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(record.of_kind(kCbDeviceFailure).empty());
    // Started by the first post, stopped at the end of the request.
    EXPECT_EQ(device.starts, 1);
    EXPECT_EQ(device.stops, 1);

    // The next request starts it again.
    record.events.clear();
    ASSERT_EQ(speak({"jkl"}), kSyncReached);
    EXPECT_EQ(device.starts, 2);
    EXPECT_EQ(device.sampleCount(), 40u);
}

TEST_F(DeviceOutputTest, PauseHoldsTheMarksAndResumeContinues) {
    ASSERT_NO_FATAL_FAILURE(pauseUntilDrainWaits());
    ScriptedDevice& device = scripted_device();
    // Everything was written; the marks and the drain mark wait in the device.
    EXPECT_EQ(device.heldCount(), 4u);
    EXPECT_EQ(instance->queryState(), kSyncPaused);
    EXPECT_TRUE(record.of_kind(kCbIndexMark).empty());
    EXPECT_EQ(instance->isBusy(), 1u);

    ASSERT_EQ(instance->setPause(0), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(clientMarks(), (std::vector<std::int32_t>{1, 2, 3}));
    const std::vector<PlayedMark> played = device.playedMarks();
    ASSERT_EQ(played.size(), 4u);
    // The drain mark stands behind the one silent sample that follows the speech.
    EXPECT_EQ(played[3].samples_before, 24u);
    EXPECT_EQ(device.sampleCount(), 25u);
    EXPECT_EQ(device.stops, 1);
    EXPECT_TRUE(record.of_kind(kCbDeviceFailure).empty());
}

TEST_F(DeviceOutputTest, StopDrainsNothingFurther) {
    ASSERT_NO_FATAL_FAILURE(pauseUntilDrainWaits());
    ScriptedDevice& device = scripted_device();
    ASSERT_EQ(instance->stopSpeech(), 0);
    EXPECT_EQ(instance->isBusy(), 0u);
    EXPECT_EQ(instance->pendingCount(), 0);
    // The held marks were flushed, none was played or reached the client.
    EXPECT_EQ(device.flushes, 1);
    EXPECT_EQ(device.dropped_marks, 4);
    EXPECT_TRUE(device.playedMarks().empty());
    ASSERT_EQ(instance->setPause(0), 0);
    EXPECT_EQ(instance->queryState(), kSyncNothingAwaited);
    EXPECT_TRUE(record.of_kind(kCbIndexMark).empty());
    EXPECT_TRUE(record.of_kind(kCbDeviceFailure).empty());

    // The device plays the next request from the start.
    ASSERT_NO_FATAL_FAILURE(queueRequest(true));
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(clientMarks(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(device.starts, 2);
}

// A device that will not start or is paused refuses the post; nothing is
// queued and the instance stays idle.
TEST_F(DeviceOutputTest, PostsThatTheDeviceRefuses) {
    ASSERT_NO_FATAL_FAILURE(openDevice());
    ScriptedDevice& device = scripted_device();
    {
        std::lock_guard<std::mutex> guard(device.lock);
        device.refuse_start = true;
    }
    EXPECT_EQ(instance->addText("abc", 3, 0), kZpiNoMemory);
    EXPECT_EQ(device.stops, 1);  // the failed start is undone
    EXPECT_EQ(instance->isBusy(), 0u);
    {
        std::lock_guard<std::mutex> guard(device.lock);
        device.refuse_start = false;
    }
    ASSERT_EQ(instance->setPause(1), 0);
    EXPECT_EQ(instance->insertIndex(4), kZpiDeviceRefuses);
    EXPECT_EQ(instance->postNamedMark(kCmdNamedMark4, "x"), kZpiDeviceRefuses);
    EXPECT_EQ(instance->isBusy(), 0u);
    ASSERT_EQ(instance->setPause(0), 0);
    EXPECT_EQ(instance->insertIndex(4), 0);
    EXPECT_EQ(instance->isBusy(), 1u);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(clientMarks(), (std::vector<std::int32_t>{4}));
}

// The null device never starts and refuses every write: the first refusal
// is reported once and the device is failed until the status is cleared.
TEST_F(InstanceTest, TheNullDeviceFailsOnceUntilTheStatusIsCleared) {
    ASSERT_NO_FATAL_FAILURE(select());
    ASSERT_EQ(instance->setAudioOutput(nullptr, 0, nullptr), 0);
    DeviceRequest request = kDefaultDeviceRequest;
    ASSERT_EQ(instance->setOutputDevice(&request), 0);
    // The same request again changes nothing.
    ASSERT_EQ(instance->setOutputDevice(&request), 0);
    script().samples = 300;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(speak({"abc", "def"}), kSyncReached);
    EXPECT_EQ(record.of_kind(kCbDeviceFailure).size(), 1u);
    EXPECT_TRUE(record.of_kind(kCbAudio).empty());

    EXPECT_EQ(instance->addText("abc", 3, 0), kZpiDeviceFailed);
    EXPECT_EQ(instance->addParamText("`vs5", 4), kZpiDeviceFailed);
    EXPECT_EQ(instance->insertIndex(1), kZpiDeviceFailed);
    EXPECT_EQ(instance->postNamedMark(kCmdNamedMark5, "x"), kZpiDeviceFailed);
    EXPECT_EQ(instance->isBusy(), 0u);
    // The null device takes no pause either.
    EXPECT_EQ(instance->setPause(1), kZpiDeviceFailed);
    EXPECT_EQ(instance->setPause(0), kZpiDeviceFailed);

    ASSERT_EQ(instance->clearStatus(), 0);
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_EQ(record.of_kind(kCbDeviceFailure).size(), 2u);
    // Closing the device clears the failure too; buffer output speaks again.
    ASSERT_EQ(instance->closeAudioDevice(), 0);
    const OutputFormat format{2, 11025, 16};
    ASSERT_EQ(instance->setAudioOutput(buffer, sizeof(buffer), &format), 0);
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_EQ(record.audio.size(), 300u);
}

}  // namespace
}  // namespace lorvana::test
