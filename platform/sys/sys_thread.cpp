// Detached threads with an explicit stack, and the thread number.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/region/region.h"
#include "platform/sys/sys.h"
#include "platform/threads/thread_runtime.h"

namespace lorvana {
namespace {

// Lives from the start request until the new thread has read it.
struct SysThreadStart {
    SysThreadEntry entry;
    void* argument;
    SysThread* handle;
};

}  // namespace

namespace {

// Threads between their start request and the end of their clean-up.
std::atomic<int> threads_running{0};

}  // namespace

int sysThreadsRunning() { return threads_running.load(); }

SysThread* sysThreadCreate(SysThreadEntry entry, void* argument, std::int32_t stack_bytes) {
    if (entry == nullptr) return nullptr;
    auto* handle = static_cast<SysThread*>(region_malloc(sizeof(SysThread)));
    auto* start = static_cast<SysThreadStart*>(region_malloc(sizeof(SysThreadStart)));
    if (handle == nullptr || start == nullptr) {
        region_free(handle);
        region_free(start);
        return nullptr;
    }
    start->entry = entry;
    start->argument = argument;
    start->handle = handle;

    // PTHREAD_STACK_MIN is the system's own floor; on this platform it is
    // not above our minimum, but a larger one must not make the start fail.
    const std::size_t stack = std::max<std::size_t>(
        {static_cast<std::size_t>(std::max(stack_bytes, 0)),
         static_cast<std::size_t>(kSysMinimumStack), static_cast<std::size_t>(PTHREAD_STACK_MIN)});

    threads_running.fetch_add(1);
    pthread_attr_t attr;
    bool started = false;
    if (pthread_attr_init(&attr) == 0) {
        pthread_t id;
        started = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                  pthread_attr_setstacksize(&attr, stack) == 0 &&
                  pthread_create(&id, &attr, sysThreadTrampoline, start) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!started) {
        threads_running.fetch_sub(1);
        region_free(start);
        region_free(handle);
        return nullptr;
    }
    // From here on the handle belongs to the thread, which may already have
    // freed it: it is handed back only as a number.
    return handle;
}

void* sysThreadTrampoline(void* start_record) {
    auto* start = static_cast<SysThreadStart*>(start_record);
    const SysThreadEntry entry = start->entry;
    void* const argument = start->argument;
    SysThread* const handle = start->handle;
    region_free(start);
    // The thread writes its own identity: the creator must not touch the
    // handle after the start, since the thread may free it at any time.
    handle->id = pthread_self();

    entry(argument);

    thread_runtime_release();
    region_free(handle);
    threads_running.fetch_sub(1);  // the thread's last touch of anything shared
    return nullptr;
}

std::uint32_t sysThreadId() {
    const pthread_t self = pthread_self();
    unsigned char bytes[sizeof(pthread_t)];
    std::memcpy(bytes, &self, sizeof bytes);
    std::uint32_t h = 0;
    for (unsigned char b : bytes) h = h * 31u + b;
    return h == 0 ? 1u : h;
}

void sysThreadDone() {}

int sysThreadGetValue(std::uint64_t /*key*/, std::int32_t* value) {
    if (value != nullptr) *value = 0;
    return 0;
}

int sysThreadSetValue(std::uint64_t /*key*/, std::int32_t /*value*/) { return 0; }

}  // namespace lorvana
