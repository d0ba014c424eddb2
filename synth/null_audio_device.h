// The null audio device: what an audio-device thread drives when a client
// asks for device output. It accepts every command and plays nothing,
// because speech leaves the engine through the output record's sample
// callback. Commands 1000 .. 1009 of the device thread map to the
// operations below (audio_device_command); the thread keeps the device
// inside its own record.
//
// Threads: the device thread that owns the device. No state but the
// driver reference (none) and what a command stores.
#pragma once

#include <cstdint>


namespace lorvana {

// Called by a playing device for each placed mark once the samples before
// it have been played (the device's own thread).
using AudioDoneCallback = int (*)(void* user, std::int32_t mark);

struct AudioDevice {
    const void* driver;            // null: no driver to poll or to take a completion callback
    std::int32_t pause_value;
    AudioDoneCallback done_callback;
    void* done_user;
};

// Device-thread commands.
inline constexpr std::int32_t kDeviceQuery = 1000;
inline constexpr std::int32_t kDeviceWrite = 1001;
inline constexpr std::int32_t kDeviceSetPause = 1002;
inline constexpr std::int32_t kDeviceStop = 1003;
inline constexpr std::int32_t kDeviceFlush = 1004;
inline constexpr std::int32_t kDeviceQuery2 = 1005;
inline constexpr std::int32_t kDevicePlaceMark = 1006;
inline constexpr std::int32_t kDevicePoll = 1007;       // the state; also the 30 ms periodic command
inline constexpr std::int32_t kDeviceSetDone = 1008;
inline constexpr std::int32_t kDeviceOpen = 1009;
inline constexpr int kDeviceFormatWords = 8;

// Construction: answers the device itself. Destruction: nothing to end.
AudioDevice* audio_device_init(AudioDevice* device);
void audio_device_terminate(AudioDevice* device);

std::int32_t audio_device_query(AudioDevice* device);                                        // 0
std::int32_t audio_device_write(AudioDevice* device, const void* buffer, std::int32_t count);  // 0
std::int32_t audio_device_set_pause(AudioDevice* device, std::int32_t value);                  // 0
std::int32_t audio_device_stop(AudioDevice* device);                                          // 0
std::int32_t audio_device_flush(AudioDevice* device);                                         // 0
std::int32_t audio_device_query2(AudioDevice* device);                                        // 0
void* audio_device_place_mark(AudioDevice* device, std::int32_t mark);                         // null
std::int32_t audio_device_state(AudioDevice* device);                                         // 0
std::int32_t audio_device_open(AudioDevice* device, const std::int32_t format[kDeviceFormatWords]);  // 1
// Asks the device's driver to poll; without one nothing happens.
void audio_device_poll(AudioDevice* device);
// Hands the completion callback to the device's driver; without one
// nothing happens.
void audio_device_set_done_callback(AudioDevice* device, AudioDoneCallback callback);

// Arguments of one device command.
struct AudioDeviceArgs {
    const void* buffer;
    std::int32_t value;               // count, pause value or mark
    const std::int32_t* format;       // kDeviceFormatWords values for open
    AudioDoneCallback callback;
    void* user;                       // the callback's user value
};
// What the device thread stores in the command: the operation's answer
// (1 for the mark command, whose operation answers null); -1 for a code
// that is not a device command.
std::int64_t audio_device_command(AudioDevice* device, std::int32_t code, const AudioDeviceArgs& args);

// The output record's device handle close: there is no handle, -1.
std::int32_t audio_device_close_handle(std::int32_t handle);

}  // namespace lorvana
