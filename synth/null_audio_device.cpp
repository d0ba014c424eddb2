/*
 * Implements the audio device interface without producing sound: written samples are dropped and
 * most calls just answer a fixed value. What little state there is lives in the caller's
 * AudioDevice, namely the pause value and the done callback with its user pointer. Callers use the
 * functions directly or go through audio_device_command, which finds a numeric code in a table
 * whose handlers unpack AudioDeviceArgs and forward to those same functions.
 */
#include "synth/null_audio_device.h"

#include <iterator>

namespace lorvana {

// Resets the caller's own storage and hands the same pointer back, so audio_device_terminate has
// nothing to release.
AudioDevice* audio_device_init(AudioDevice* device) {
    *device = AudioDevice{};
    return device;
}
void audio_device_terminate(AudioDevice*) {}

std::int32_t audio_device_query(AudioDevice*) { return 0; }
std::int32_t audio_device_write(AudioDevice*, const void*, std::int32_t) { return 0; }
std::int32_t audio_device_set_pause(AudioDevice* device, std::int32_t value) {
    device->pause_value = value;
    return 0;
}
std::int32_t audio_device_stop(AudioDevice*) { return 0; }
std::int32_t audio_device_flush(AudioDevice*) { return 0; }
std::int32_t audio_device_query2(AudioDevice*) { return 0; }
void* audio_device_place_mark(AudioDevice*, std::int32_t) { return nullptr; }
std::int32_t audio_device_state(AudioDevice*) { return 0; }
// Answers 1 without reading the format, so a null format is accepted too.
std::int32_t audio_device_open(AudioDevice*, const std::int32_t*) { return 1; }

void audio_device_poll(AudioDevice*) {}
void audio_device_set_done_callback(AudioDevice*, AudioDoneCallback) {}

std::int32_t audio_device_close_handle(std::int32_t) { return -1; }

namespace {

using CommandHandler = std::int64_t (*)(AudioDevice*, const AudioDeviceArgs&);

struct DeviceCommand {
    std::int32_t code;
    CommandHandler handler;
};

// The lambdas capture nothing, which lets them convert to plain function pointers in a constexpr
// table.
constexpr DeviceCommand kDeviceCommands[] = {
    {kDeviceQuery, [](AudioDevice* d, const AudioDeviceArgs&) -> std::int64_t { return audio_device_query(d); }},
    {kDeviceWrite,
     [](AudioDevice* d, const AudioDeviceArgs& a) -> std::int64_t { return audio_device_write(d, a.buffer, a.value); }},
    {kDeviceSetPause,
     [](AudioDevice* d, const AudioDeviceArgs& a) -> std::int64_t { return audio_device_set_pause(d, a.value); }},
    {kDeviceStop, [](AudioDevice* d, const AudioDeviceArgs&) -> std::int64_t { return audio_device_stop(d); }},
    {kDeviceFlush, [](AudioDevice* d, const AudioDeviceArgs&) -> std::int64_t { return audio_device_flush(d); }},
    {kDeviceQuery2, [](AudioDevice* d, const AudioDeviceArgs&) -> std::int64_t { return audio_device_query2(d); }},
    {kDevicePlaceMark,
     [](AudioDevice* d, const AudioDeviceArgs& a) -> std::int64_t {
         // The mark pointer is dropped; a command caller gets 1 even though the direct call
         // answers null.
         audio_device_place_mark(d, a.value);
         return 1;
     }},
    {kDevicePoll,
     [](AudioDevice* d, const AudioDeviceArgs&) -> std::int64_t {
         audio_device_poll(d);
         return audio_device_state(d);
     }},
    {kDeviceSetDone,
     [](AudioDevice* d, const AudioDeviceArgs& a) -> std::int64_t {
         // The fields are filled here because audio_device_set_done_callback stores nothing and
         // has no parameter for the user pointer.
         d->done_callback = a.callback;
         d->done_user = a.user;
         audio_device_set_done_callback(d, a.callback);
         return 0;
     }},
    {kDeviceOpen,
     [](AudioDevice* d, const AudioDeviceArgs& a) -> std::int64_t { return audio_device_open(d, a.format); }},
};

}  // namespace

std::int64_t audio_device_command(AudioDevice* device, std::int32_t code, const AudioDeviceArgs& args) {
    for (const DeviceCommand& c : kDeviceCommands)
        if (c.code == code) return c.handler(device, args);
    // No handler above answers -1, so this value always means an unknown code.
    return -1;
}

}  // namespace lorvana
