/*
 * Plays the part of an audio device with one global record, g_device, that the test sets up and
 * reads. Commands arrive at scripted_device_command, which changes the record under its lock,
 * collects the marks that became due and reports them once the lock is released. The engine gets
 * here through kScriptedOps: use_scripted_device installs it in the shared cache, and the threads
 * made from it run scripted_device_command.
 */
#include "scripted_device.h"

#include "engine/instance/instance_shared_setup.h"

namespace lorvana::test {
namespace {

ScriptedDevice g_device;

// Marks due now, taken out under the lock and reported after it.
std::vector<PlayedMark> take_due(ScriptedDevice& d) {
    // The caller must hold the lock. Swapping with the empty vector leaves held empty, so a mark
    // is reported once, and it enters played before its callback runs.
    std::vector<PlayedMark> due;
    if (!d.playing || d.paused) return due;
    due.swap(d.held);
    d.played.insert(d.played.end(), due.begin(), due.end());
    return due;
}

void report(AudioDevice* device, const std::vector<PlayedMark>& due) {
    if (device->done_callback == nullptr) return;
    for (const PlayedMark& m : due) device->done_callback(device->done_user, m.mark);
}

// Paused is tested first, so a device that is both playing and paused answers 3.
int state_of(const ScriptedDevice& d) { return d.paused ? 3 : d.playing ? 2 : 1; }

CommandQueueThread* make_scripted(void* timer) {
    return makeAudioDeviceThread(static_cast<TimerThread*>(timer), &scripted_device_command);
}

int open_thread(CommandQueueThread* thread, const char* name, std::int32_t* const words[7]) {
    return deviceCmdOpen(static_cast<AudioDeviceThread*>(thread), name, words);
}

void stop_thread(CommandQueueThread* thread) { deviceCmdStop(static_cast<AudioDeviceThread*>(thread)); }

const DeviceThreadOps kScriptedOps{make_scripted, open_thread, stop_thread};

}  // namespace

std::vector<PlayedMark> ScriptedDevice::playedMarks() {
    std::lock_guard<std::mutex> guard(lock);
    return played;
}

std::size_t ScriptedDevice::sampleCount() {
    std::lock_guard<std::mutex> guard(lock);
    return samples.size();
}

int ScriptedDevice::drainCount() {
    std::lock_guard<std::mutex> guard(lock);
    return drains;
}

std::size_t ScriptedDevice::heldCount() {
    std::lock_guard<std::mutex> guard(lock);
    return held.size();
}

ScriptedDevice& scripted_device() { return g_device; }

void reset_scripted_device() {
    // Held marks are discarded here without being reported or counted as dropped. The callback
    // belongs to the AudioDevice and stays set.
    ScriptedDevice& d = g_device;
    std::lock_guard<std::mutex> guard(d.lock);
    d.playing = false;
    d.paused = false;
    d.refuse_start = false;
    d.refuse_writes = false;
    d.samples.clear();
    d.held.clear();
    d.played.clear();
    d.starts = d.stops = d.flushes = d.drains = d.dropped_marks = 0;
}

std::int64_t scripted_device_command(AudioDevice* device, std::int32_t code, const AudioDeviceArgs& args) {
    ScriptedDevice& d = g_device;
    std::vector<PlayedMark> due;
    std::int64_t answer = 1;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        switch (code) {
            case kDeviceCmdStart:
                ++d.starts;
                if (d.refuse_start) {
                    answer = 0;
                } else {
                    d.playing = true;
                    answer = kDeviceStarted;
                }
                break;
            case kDeviceCmdWrite:
                if (d.refuse_writes) {
                    answer = 0;
                } else {
                    const auto* samples = static_cast<const std::int32_t*>(args.buffer);
                    // The value is a byte count and a sample takes 4 bytes, so a write of 256
                    // appends 64 samples.
                    d.samples.insert(d.samples.end(), samples, samples + args.value / 4);
                }
                break;
            case kDeviceCmdPause:
                // The flag is set before take_due looks at it: a nonzero value holds the marks
                // back, and zero releases those collected during the pause.
                d.paused = args.value != 0;
                due = take_due(d);
                break;
            case kDeviceCmdStop:
            case kDeviceCmdFlush:
                ++(code == kDeviceCmdStop ? d.stops : d.flushes);
                d.dropped_marks += static_cast<int>(d.held.size());
                d.held.clear();
                d.playing = false;
                break;
            case kDeviceCmdDrain:
                ++d.drains;
                due = take_due(d);
                break;
            case kDeviceCmdMark:
                // The mark is queued first, so take_due can release it in this same command. After
                // 128 samples, mark 5 is stored as 5 with 128 before it.
                d.held.push_back({args.value, d.samples.size()});
                due = take_due(d);
                break;
            case kDeviceCmdState:
                answer = state_of(d);
                break;
            case kDeviceCmdSetDone:
                device->done_callback = args.callback;
                device->done_user = args.user;
                answer = 0;
                break;
            case kDeviceCmdOpen:
                answer = 1;
                break;
            default:
                answer = -1;
                break;
        }
    }
    // The guard's scope has ended. The mutex is not recursive, so a callback that sent another
    // command would deadlock if the lock were still held.
    report(device, due);
    return answer;
}

void use_scripted_device() {
    AudioDeviceCache* cache = shared_device_cache();
    cache->cache().install(&kScriptedOps, cache->timer());
}

void use_null_device() {
    AudioDeviceCache* cache = shared_device_cache();
    // Does nothing when the cache is gone, so it can also be called after the last instance has
    // ended.
    if (cache != nullptr) installAudioDeviceThreads(&cache->cache(), cache->timer());
}

}  // namespace lorvana::test
