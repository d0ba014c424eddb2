// An audio device that a test scripts, in place of the null device (which
// never starts). While it plays it takes every write at once, keeping the
// samples in order, and reports each placed mark to its mark callback with
// the number of samples written before it; paused it holds the marks until
// it is resumed; stopped or flushed it drops the marks it holds and must
// be started again.
//
// States it answers: 1 stopped, 2 playing, 3 paused (a paused device
// refuses new output).
//
// Threads: the device thread runs the commands, and the client's thread
// the stop's direct state and flush; the test reads the record. Every
// field is guarded by `lock`; the mark callback is called without it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/devices/audio_device_thread.h"

namespace lorvana::test {

struct PlayedMark {
    std::int32_t mark;
    std::size_t samples_before;
};

struct ScriptedDevice {
    std::mutex lock;
    bool playing = false;
    bool paused = false;
    bool refuse_start = false;
    bool refuse_writes = false;
    std::vector<std::int32_t> samples;
    std::vector<PlayedMark> held;    // placed, not played yet
    std::vector<PlayedMark> played;  // reported, in order
    int starts = 0;
    int stops = 0;
    int flushes = 0;
    int drains = 0;
    int dropped_marks = 0;  // held marks that a stop or flush dropped

    // Copies under the lock, for the test thread.
    std::vector<PlayedMark> playedMarks();
    std::size_t sampleCount();
    int drainCount();
    std::size_t heldCount();
};

ScriptedDevice& scripted_device();
void reset_scripted_device();

// The device operations of the scripted device (an AudioDeviceDriver).
std::int64_t scripted_device_command(AudioDevice* device, std::int32_t code, const AudioDeviceArgs& args);

// Device threads that the shared cache makes from now on drive the
// scripted device, or again the null device. The cache must exist (an
// instance is alive).
void use_scripted_device();
void use_null_device();

}  // namespace lorvana::test
