// Device output of the engine instance: opening and closing an audio
// device through the shared cache, starting it when a request begins,
// pausing it, the drain at the end of a request, its branch of the stop,
// and the marks that the device reports once it has played the samples
// before them.
//
// Device answers: the device's write, drain, stop, flush and pause answer
// nonzero when they accept; 0 is a refusal (the null device refuses every
// one of them, as it never plays). A command that a closed device queue
// completes unrun answers 1 and counts as accepted.
#include <cstring>

#include "engine/devices/audio_device_thread.h"
#include "engine/instance/instance_shared_setup.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/instance/zpi_instance.h"

namespace lorvana {
namespace {

// The device's states as the instance reads them.
constexpr int kStateStopped = 1;  // open and not started: a request starts it
constexpr int kStatePaused = 3;   // refuses new output; drained at the end of a request

OutputFormat with_defaults(const DeviceRequest& request) {
    OutputFormat f{request.lead[0], request.lead[1], request.lead[2]};
    if (f.tag == 0) f.tag = 2;
    if (f.rate == 0) f.rate = 11025;
    if (f.bits == 0) f.bits = 16;
    return f;
}

bool same_request(const DeviceRequest& open, const DeviceRequest& asked) {
    return std::strcmp(open.name, asked.name) == 0 && std::memcmp(open.lead, asked.lead, sizeof(open.lead)) == 0 &&
           std::memcmp(open.trail, asked.trail, sizeof(open.trail)) == 0;
}

}  // namespace

std::int32_t ZPIInstance::setOutputDevice(DeviceRequest* request) {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiOk;
    AudioDeviceCache* cache = shared_device_cache();
    if (busy_.load() != 0) {
        status = kZpiBusy;
    } else if (buffer_ != nullptr) {
        status = kZpiCallerOutput;
    } else if (phoneme_buffer_ != nullptr) {
        status = kZpiPhonemeOutput;
    } else if (request == nullptr || cache == nullptr) {
        status = kZpiBadArgument;
    } else {
        SharedObjectCache::normaliseRequest(request);
        if (device_entry_ != nullptr) {
            if (same_request(device_entry_->request, *request)) {
                mutex_.release();
                return kZpiOk;
            }
            cache->cache().release(device_entry_);
            device_entry_ = nullptr;
            device_thread_ = nullptr;
        }
        SharedObjectEntry* entry = nullptr;
        status = cache->cache().create(request, &entry);
        if (status == kZpiOk) {
            installWordCallbacks();
            backendCommand(back_end_, 17, request->lead[1]);
            const OutputFormat f = with_defaults(*request);
            if (setupOutputRate(&f) != 0) {
                cache->cache().release(entry);
                status = kZpiEngineRefused;
            } else {
                if (romanizer_ != nullptr) romSetParam(romanizer_, 1000, back_end_ != nullptr ? 1 : 0);
                if (addInternalText("`espr0 `esp1") != 0) reportEngineFailure();
                internal_text_ = 0;
                device_entry_ = entry;
                device_thread_ = static_cast<AudioDeviceThread*>(entry->thread);
            }
        }
    }
    mutex_.release();
    return status;
}

std::int32_t ZPIInstance::closeAudioDevice() {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiBusy;
    if (busy_.load() == 0) {
        if (device_entry_ != nullptr) {
            if (AudioDeviceCache* cache = shared_device_cache()) cache->cache().release(device_entry_);
        }
        device_entry_ = nullptr;
        device_thread_ = nullptr;
        device_failed_.store(0);
        status = kZpiOk;
    }
    mutex_.release();
    return status;
}

std::int32_t ZPIInstance::ensureDeviceRunning(bool* started) {
    *started = false;
    if (device_failed_.load() != 0) return kZpiDeviceFailed;
    const int state = deviceCmdState(device_thread_);
    if (state == kDeviceStateNotSent) return kZpiNoMemory;
    if (state == kStatePaused) return kZpiDeviceRefuses;
    if (state != kStateStopped) return kZpiOk;
    // Started with the mark handler, which also puts it on the timer while
    // it plays.
    if (deviceCmdSetDoneCallback(device_thread_, &ZPIInstance::deviceMarkHandler, this) != 0 &&
        deviceCmdStart(device_thread_) == kDeviceStarted) {
        *started = true;
        return kZpiOk;
    }
    deviceCmdStop(device_thread_);
    return kZpiNoMemory;
}

int ZPIInstance::deviceMarkHandler(void* user, std::int32_t slot) {
    if (slot != 0) static_cast<ZPIInstance*>(user)->dispatchSlot(slot);
    return 1;
}

std::int32_t ZPIInstance::setPause(std::int32_t flag) {
    callbacks_->setPaused(flag);
    if (device_thread_ != nullptr && deviceCmdPause(device_thread_, flag) == 0) return kZpiDeviceFailed;
    return kZpiOk;
}

// Under the instance mutex, nothing pending, a device and no failure.
void ZPIInstance::drainDevice() {
    const int state = deviceCmdState(device_thread_);
    if (state == kStateStopped || state == kStatePaused) {
        const std::int32_t slot = mark_slot_take({kMarkDeviceDrain, 0});
        if (slot == 0) {
            postEvent(kCbNoSlot, 0);
        } else {
            // One silent sample behind the mark, so that the device plays up to it.
            const std::int32_t silence = 0;
            if (deviceCmdMark(device_thread_, slot) != 0 && deviceCmdWrite(device_thread_, &silence, 4) != 0 &&
                deviceCmdDrain(device_thread_) != 0) {
                // The device's mark handler signals the event; so does a stop.
                device_drain_.wait();
                device_drain_.unsignal();
            } else {
                mark_slot_give_back(slot);
                reportDeviceFailure();
            }
        }
    } else if (state == kDeviceStateNotSent) {
        reportDeviceFailure();
    }
    if (pending_count_ == 0 && device_failed_.load() == 0 && deviceCmdStop(device_thread_) == 0) {
        reportDeviceFailure();
    }
}

// The stop's first step: the device's queue is closed and what it still
// holds is flushed, and a worker waiting for the drain is let go.
std::int32_t ZPIInstance::stopDevice() {
    std::int32_t status = kZpiOk;
    device_thread_->gatedCloseAndWait();
    const int state = deviceStateNow(device_thread_);
    if (state == kStateStopped || state == kStatePaused) {
        if (deviceFlushNow(device_thread_) == 0) status = kZpiDeviceFailed;
        deviceCmdRemoveClient(device_thread_);
    } else if (state == kDeviceStateNotSent) {
        status = kZpiDeviceFailed;
    }
    device_drain_.signal();
    return status;
}

}  // namespace lorvana
