// AudioDeviceThread: the command-queue thread that owns one AudioDevice and
// executes device commands (1000 .. 1009) against it one at a time, so that
// neither the worker nor the client ever calls the device directly. While
// it plays (a done callback is set) it has one client of the TimerThread,
// which posts it a poll every 30 ms.
//
// Audio-device threads live in the SharedObjectCache: the cache makes,
// opens and stops them through kAudioDeviceThreadOps, installed with
// installAudioDeviceThreads.
//
// Answers of the submitters. Sent commands (all but the mark): 0 when the
// command could not be made or sent (the thread is not running, or is
// stopping), the command's result when it was executed, 1 when it was
// completed without being executed (the mailbox was closed or flushed).
// The state query: the device's state, 5 when it could not be sent, 4 when
// it completed without running. The mark is posted: the mailbox's post
// answer, or 0.
//
// Operation table, in slot order: destroy(flag), stop, join, run, and the
// command-queue thread's two hooks; only slot 0 is this class's own.
//
// Threads: the submitters, deviceCmdRemoveClient, deviceFlushNow and
// deviceStateNow from any thread but the device thread itself; commands
// execute on the device thread. The timer client reference is atomic: the
// device thread sets and removes it, the owner's stop removes it too.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/devices/timer_thread.h"
#include "platform/messages/command_queue_thread.h"
#include "platform/messages/message.h"
#include "platform/messages/shared_object_cache.h"
#include "synth/null_audio_device.h"

namespace lorvana {

// Executes one device operation: the null device's command table, or a
// stand-in device that a test scripts.
using AudioDeviceDriver = std::int64_t (*)(AudioDevice* device, std::int32_t code, const AudioDeviceArgs& args);

class AudioDeviceThread : public CommandQueueThread {
public:
    // Device initialised, the timer stored (null: the thread never plays),
    // no timer client. Not started: makeAudioDeviceThread starts it once
    // the object is whole.
    explicit AudioDeviceThread(TimerThread* timer, AudioDeviceDriver driver = audio_device_command);

    // Executes `code` on the device (device thread, or the caller's thread
    // for the *Now operations).
    std::int64_t deviceOperation(std::int32_t code, const AudioDeviceArgs& args);

    // The timer client: set by command 1008 with a callback, removed by
    // 1003, by 1008 without a callback, by deviceCmdRemoveClient and at
    // destruction. removeTimerClient answers true when there was one.
    bool hasTimerClient() const { return timer_client_.load() != nullptr; }
    bool removeTimerClient();
    // Replaces the timer client by a new poll client; false when none
    // could be made (no timer, no memory).
    bool addTimerClient();

    TimerThread* timer() const { return timer_; }

protected:
    // Stops the thread (one stop message) and joins it, removes its timer
    // client, terminates the device, then the command-queue parts go.
    ~AudioDeviceThread() override;

private:
    AudioDevice device_;
    TimerThread* timer_;  // not owned
    std::atomic<TimerClient*> timer_client_{nullptr};
    AudioDeviceDriver driver_;
};

// A started device thread served by `timer`; null when it could not be made
// or started.
AudioDeviceThread* makeAudioDeviceThread(TimerThread* timer, AudioDeviceDriver driver = audio_device_command);

// Device command codes, as the null device numbers them.
inline constexpr std::int32_t kDeviceCmdStart = kDeviceQuery;     // 1000
inline constexpr std::int32_t kDeviceCmdWrite = kDeviceWrite;     // 1001
inline constexpr std::int32_t kDeviceCmdPause = kDeviceSetPause;  // 1002
inline constexpr std::int32_t kDeviceCmdStop = kDeviceStop;       // 1003
inline constexpr std::int32_t kDeviceCmdFlush = kDeviceFlush;     // 1004
inline constexpr std::int32_t kDeviceCmdDrain = kDeviceQuery2;    // 1005
inline constexpr std::int32_t kDeviceCmdMark = kDevicePlaceMark;  // 1006
inline constexpr std::int32_t kDeviceCmdState = kDevicePoll;      // 1007, also the poll
inline constexpr std::int32_t kDeviceCmdSetDone = kDeviceSetDone;  // 1008
inline constexpr std::int32_t kDeviceCmdOpen = kDeviceOpen;       // 1009

// Answers of deviceCmdStart the instance relies on.
inline constexpr int kDeviceStarted = 1;
inline constexpr int kDeviceRefuses = 3;
// Answers of deviceCmdState when the query did not run.
inline constexpr int kDeviceStateCompletedUnrun = 4;
inline constexpr int kDeviceStateNotSent = 5;

// A device command: its code, result (0 until executed), the thread it
// targets and its arguments. Commands 1003, 1006 and 1008 also reach the
// thread's timer client; every command reaches the device through the
// thread.
class AudioDeviceCommand : public MessageBase {
public:
    AudioDeviceCommand(std::int32_t code, AudioDeviceThread* thread) : MessageBase(code), thread_(thread) {}
    void execute() override;  // device thread

    std::int32_t result() const { return result_; }
    AudioDeviceArgs args{};
    void* user = nullptr;                  // 1008: the callback's user value
    const char* name = nullptr;            // 1009: the device name
    std::int32_t* const* words = nullptr;  // 1009: the request's seven words

private:
    AudioDeviceThread* thread_;
    std::int32_t result_ = 0;
};

// The state query and the periodic poll (type 1007): {device thread, 16-bit
// state}. The poll's state is kept as the device last answered it.
class DeviceStateMessage : public MessageBase {
public:
    explicit DeviceStateMessage(AudioDeviceThread* thread) : MessageBase(kDeviceCmdState), thread_(thread) {}
    void execute() override;  // device thread
    std::uint16_t state() const { return state_; }

private:
    AudioDeviceThread* thread_;
    std::uint16_t state_ = 0;
};

// The submitters: each takes the device thread first and sends its command
// (1006 is posted). Any thread but the device thread.
int deviceCmdStart(AudioDeviceThread* thread);                                             // 1000
int deviceCmdWrite(AudioDeviceThread* thread, const void* buffer, std::int32_t length);    // 1001
int deviceCmdPause(AudioDeviceThread* thread, std::int32_t value);                         // 1002
int deviceCmdStop(AudioDeviceThread* thread);                                              // 1003
int deviceCmdFlush(AudioDeviceThread* thread);                                             // 1004
int deviceCmdDrain(AudioDeviceThread* thread);                                             // 1005
int deviceCmdMark(AudioDeviceThread* thread, std::int32_t value);                          // 1006, posted
int deviceCmdState(AudioDeviceThread* thread);                                             // 1007
int deviceCmdSetDoneCallback(AudioDeviceThread* thread, AudioDoneCallback callback, void* user);  // 1008
int deviceCmdOpen(AudioDeviceThread* thread, const char* name, std::int32_t* const words[7]);   // 1009

// Removes the thread's timer client when there is one (the instance's
// stop). Any thread.
void deviceCmdRemoveClient(AudioDeviceThread* thread);
// The device's flush and state, run on the caller's thread (the instance's
// stop, when the device thread must not be waited for).
int deviceFlushNow(AudioDeviceThread* thread);
int deviceStateNow(AudioDeviceThread* thread);

// The cache's device operations: make (the timer is a TimerThread), open
// (1009) and stop (1003).
extern const DeviceThreadOps kAudioDeviceThreadOps;
// Installs them with `timer` (whose life the caller keeps) into the cache.
void installAudioDeviceThreads(SharedObjectCache* cache, TimerThread* timer);

// The cache of device threads together with the timer that serves them, as
// their owner keeps them: the timer is made and the device operations
// installed with the cache, and the timer goes with it. Entries still in
// the cache at the end are not destroyed (as for the cache itself).
// Threads: construction and destruction by the owner; the cache's own
// operations from any thread.
class AudioDeviceCache {
public:
    AudioDeviceCache();
    ~AudioDeviceCache();
    AudioDeviceCache(const AudioDeviceCache&) = delete;
    AudioDeviceCache& operator=(const AudioDeviceCache&) = delete;

    // The cache's lock and the timer were made; one that was not makes no
    // device thread (create answers -4 or -2).
    bool made() const { return cache_.made() && timer_ != nullptr; }
    SharedObjectCache& cache() { return cache_; }
    TimerThread* timer() const { return timer_; }

private:
    SharedObjectCache cache_;
    TimerThread* timer_;  // arena; null when it could not be made
};

}  // namespace lorvana
