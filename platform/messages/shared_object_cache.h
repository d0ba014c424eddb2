// SharedObjectCache: the engine instance's lock-guarded table of
// reference-counted audio-device threads, a new entry for every opened
// device output, and the timer that serves them.
//
// Audio-device threads and the timer belong to the layer above. The cache
// reaches them only through what its owner installs: a table of device
// operations (make a device thread served by the timer, open it with device
// command 1009, stop it with device command 1003) and an opaque reference to
// the timer, whose life the owner keeps. Device threads are
// CommandQueueThreads, deleted through their slot 0 with flag 1.
//
// Threads: create and release from any thread; each holds the cache lock
// for its whole course, including the synchronous device commands it sends
// (cache lock, then the device thread's mailbox locks).
#pragma once

#include <cstdint>

#include "platform/messages/command_queue_thread.h"
#include "platform/sync/mutex.h"

namespace lorvana {

// Owned by the caller; the device thread fills the seven words on open.
struct DeviceRequest {
    std::int32_t lead[3];
    const char* name;  // null or "" stands for "0"
    std::int32_t trail[4];
};

// The cache's request when the caller gives none.
inline constexpr DeviceRequest kDefaultDeviceRequest{{0, 0, 0}, "0", {10, 2200, 0, 2200}};

// What the owner of the cache provides.
struct DeviceThreadOps {
    // A started audio-device thread served by `timer`; null when none could
    // be made.
    CommandQueueThread* (*make)(void* timer);
    // Device command 1009: opens the named device and waits; the thread
    // fills the seven words (the three leading, then the four trailing
    // words of a request, all in the region). 1 when the device opened.
    int (*open)(CommandQueueThread* thread, const char* name, std::int32_t* const words[7]);
    // Device command 1003: stops the device and waits.
    void (*stop)(CommandQueueThread* thread);
};

struct SharedObjectEntry {
    std::int32_t reference_count;
    CommandQueueThread* thread;  // null when none
    std::uint32_t position;      // index in the cache
    DeviceRequest request;       // its name is the entry's own arena copy

    // For an entry held outside a cache's bookkeeping (nothing in the
    // running system calls these; entries of a cache go through
    // SharedObjectCache::release). The device operations are the layer
    // above's, so release and open are given them. No lock: the holder
    // serialises.
    // Reference count + 1; the new count.
    std::int32_t addRef();
    // Reference count - 1; at 0 the device is stopped, its thread deleted
    // and the entry freed. The new count.
    std::int32_t release(const DeviceThreadOps& ops);
    // Opens the device again with the entry's own request (device command
    // 1009); true when it opened. False without a device thread.
    bool open(const DeviceThreadOps& ops);
};

// Answers of create.
inline constexpr int kCacheOk = 0;
inline constexpr int kCacheNoMemory = -2;
inline constexpr int kCacheNoOut = -3;
inline constexpr int kCacheNoDevice = -4;

class SharedObjectCache {
public:
    // Lock made, no array, count and capacity 0, no device operations.
    SharedObjectCache() = default;
    // Count 0 and the array goes back to the arena; entries still in it are
    // not destroyed.
    ~SharedObjectCache();
    SharedObjectCache(const SharedObjectCache&) = delete;
    SharedObjectCache& operator=(const SharedObjectCache&) = delete;

    // True when its lock was made. One that was not refuses every create
    // (-2) and changes nothing; its maker checks this and gives it up.
    bool made() const { return lock_.made(); }

    // Installs the device operations and the timer (owner, before any
    // create; takes the cache lock).
    void install(const DeviceThreadOps* ops, void* timer);

    // Gives a request without a name, or with an empty one, the name "0".
    static void normaliseRequest(DeviceRequest* request);

    // Makes and opens a new device thread for the request (the default
    // request when null) and enters it with one reference; the device's
    // seven words are copied back into the caller's request. 0 with *out
    // set; -3 when out is null; -2 when out of memory; -4 when no device
    // thread could be made or opened (also when no operations are
    // installed). Entries are never shared by name.
    int create(DeviceRequest* request, SharedObjectEntry** out);
    // Drops one reference; at 0 the device is stopped, its thread deleted,
    // the entry freed and the last entry moved into its place. Null, and an
    // entry that is not at its recorded position in this cache, are
    // ignored.
    void release(SharedObjectEntry* entry);

    std::uint32_t count();                      // takes the cache lock
    std::uint32_t capacity();                   // takes the cache lock
    SharedObjectEntry* entryAt(std::uint32_t i);  // takes the cache lock; null past the count
    void* timer() const { return timer_; }

    // Room for `needed` entries: twice that when it must grow. 1, or 0
    // when out of memory or when the array would pass 32-bit byte counts
    // (nothing changes then). Under the cache lock, or by the only user.
    int grow(std::uint32_t needed);

private:
    // The entry is at its position; destroy it and close the gap.
    void remove(SharedObjectEntry* entry);

    Mutex lock_;  // guards everything below
    SharedObjectEntry** entries_ = nullptr;  // arena; entry i at position i
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    const DeviceThreadOps* ops_ = nullptr;
    void* timer_ = nullptr;
};

}  // namespace lorvana
