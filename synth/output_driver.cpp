/*
 * Keeps one process-wide table of driver records and runs an output stream through the operations
 * of the driver chosen for it. output_drivers_init fills the table, and lookups by name, by format
 * or by position hand out pointers from it under the registry's lock. A stream is opened first,
 * which stores just the driver and the mode; starting it then opens the file and the driver, and
 * stopping closes both. The table holds pointers, not copies, so a registered driver has to live
 * as long as the process uses it.
 */
#include "synth/output_driver.h"

#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr std::size_t kMaxExtension = 255;

// The engine's own record, listed first: no name and no operations.
constexpr OutputDriver kEngineDriver = {nullptr, {1, 0, 11025, 0, 16, 0}, nullptr, false};

}  // namespace

int OutputDriverRegistry::add(const OutputDriver* driver) {
    std::lock_guard<std::mutex> guard(lock_);
    // Names are not compared here, so of two drivers with the same name find answers the one
    // registered first.
    if (driver == nullptr || count_ == kMaxOutputDrivers) return 0;
    drivers_[count_++] = driver;
    return 1;
}

const OutputDriver* OutputDriverRegistry::find(const char* name) {
    if (name == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    // Nameless records such as kEngineDriver are skipped; they can be reached through first but
    // not by name.
    for (int i = 0; i < count_; ++i)
        if (drivers_[i]->name != nullptr && ralStrNICmp(0, drivers_[i]->name, name) == 0) return drivers_[i];
    return nullptr;
}

const OutputDriver* OutputDriverRegistry::first() {
    std::lock_guard<std::mutex> guard(lock_);
    return count_ > 0 ? drivers_[0] : nullptr;
}

const OutputDriver* OutputDriverRegistry::for_format(const AudioStreamFormat& format) {
    if (format.rate == 0) return nullptr;
    const OutputDriver* candidates[kMaxOutputDrivers];
    int n = 0;
    {
        // The table is copied so that the accept operations below run without the lock; the mutex
        // is not recursive, and an operation that used the registry while it was held would
        // deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        n = count_;
        std::memcpy(candidates, drivers_, sizeof(candidates[0]) * static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
        // A fresh copy for each candidate, because accept may fill in defaults, as pcm_accept does
        // for a kind of 0. Neither the next candidate nor the caller sees them.
        AudioStreamFormat f = format;
        if (candidates[i]->ops != nullptr && candidates[i]->ops->accept != nullptr &&
            candidates[i]->ops->accept(candidates[i], &f))
            return candidates[i];
    }
    return nullptr;
}

int OutputDriverRegistry::count() {
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

OutputDriverRegistry& output_drivers() {
    static OutputDriverRegistry registry;  // the process's drivers, registered once at start-up
    return registry;
}

int output_driver_register(const OutputDriver* driver) { return output_drivers().add(driver); }
const OutputDriver* output_driver_find(const char* name) { return output_drivers().find(name); }
const OutputDriver* output_driver_default() { return output_drivers().first(); }
const OutputDriver* output_driver_for_format(const AudioStreamFormat& format) {
    return output_drivers().for_format(format);
}

int output_drivers_init() {
    static std::once_flag once;
    // A concurrent caller waits until the registration is complete. The order matters: the record
    // registered first is the default driver.
    std::call_once(once, [] {
        output_driver_register(&kEngineDriver);
        output_driver_register(&pcm_output_driver());
    });
    return 1;
}

// Overwrites the fields without closing or freeing anything, so a started stream has to be stopped
// first.
void audio_stream_clear(AudioStream* stream) { *stream = AudioStream{}; }

int audio_stream_open(AudioStream* stream, const char* driver_name, std::int32_t mode) {
    const OutputDriver* d = output_driver_find(driver_name);
    if (d == nullptr) d = output_driver_default();
    if (d == nullptr) return 0;
    stream->driver = d;
    stream->mode = mode;
    return 1;
}

int audio_stream_open_device(AudioStream* stream, std::int32_t rate, std::int32_t mode) {
    if (!audio_stream_open(stream, "dev", mode)) return 0;
    stream->format.rate = rate;
    return 1;
}

int audio_stream_start(AudioStream* stream) {
    const OutputDriver* d = stream->driver;
    if (d == nullptr || d->ops == nullptr || stream->busy) return 0;
    if (d->needs_file) {
        if (stream->file_name == nullptr) return 0;
        stream->file = std::fopen(stream->file_name, "wb");
        if (stream->file == nullptr) return 0;
    }
    if (d->ops->open == nullptr || !d->ops->open(stream)) {
        // Stopping also closes the file opened above. The driver's close therefore runs after a
        // failed open and must cope with a stream that open left unfinished.
        audio_stream_stop(stream);
        return 0;
    }
    stream->busy = 1;
    return 1;
}

void audio_stream_stop(AudioStream* stream) {
    const OutputDriver* d = stream->driver;
    // The driver closes before the file does, so its close operation can still use the file. The
    // driver and format stay set, and the stream can be started again.
    if (d != nullptr && d->ops != nullptr && d->ops->close != nullptr) d->ops->close(stream);
    if (stream->file != nullptr) std::fclose(stream->file);
    stream->file = nullptr;
    stream->busy = 0;
}

int audio_stream_set_done_callback(AudioStream* stream, AudioStreamCallback callback, void* user) {
    const OutputDriver* d = stream->driver;
    if (d == nullptr || d->ops == nullptr || d->ops->set_callback == nullptr) return 0;
    return d->ops->set_callback(stream, callback, user);
}

int audio_stream_poll(AudioStream* stream) {
    const OutputDriver* d = stream->driver;
    if (d == nullptr || d->ops == nullptr || d->ops->call_callback == nullptr || stream->callback == nullptr)
        return 0;
    return d->ops->call_callback(stream, 0);
}

const char* file_name_extension(const char* name) {
    thread_local char buffer[kMaxExtension + 1];
    buffer[0] = '\0';
    if (name == nullptr) return buffer;
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return buffer;
    // strncpy writes no terminator when 255 or more characters follow the dot, hence the explicit
    // one below. "a.tar.gz" gives "gz". The result is overwritten by the same thread's next call.
    std::strncpy(buffer, dot + 1, kMaxExtension);
    buffer[kMaxExtension] = '\0';
    return buffer;
}

}  // namespace lorvana
