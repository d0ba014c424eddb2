#include "platform/threads/thread_runtime.h"

#include <pthread.h>

#include <cstdlib>

#include "platform/region/region.h"

namespace lorvana {

namespace thread_runtime_detail {

constinit thread_local ThreadRuntime runtime{};

}  // namespace thread_runtime_detail

using thread_runtime_detail::runtime;

namespace {

// One key for the whole process: its destructor is what gives an ending
// thread's frame stack back.
pthread_once_t key_once = PTHREAD_ONCE_INIT;
pthread_key_t frame_key;
bool frame_key_created = false;

// Marks a thread as holding a frame stack, so that the key's destructor runs.
void* const kHoldsFrameStack = reinterpret_cast<void*>(1);

}  // namespace

__attribute__((noinline)) void* frame_alloc_first(std::size_t n) {
    ThreadRuntime& rt = runtime;
    if (rt.frame_base == nullptr) {
        // The requester tag: an address in the code that called frame_alloc.
        const auto tag = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
        auto* block = static_cast<char*>(region_malloc_tagged(kFrameStackSize, tag));
        if (block == nullptr) return nullptr;  // the next call tries again
        rt.frame_base = block;
        rt.frame_top = block;
        rt.frame_limit = block + kFrameStackSize;
        pthread_once(&key_once, frame_key_create);
        if (frame_key_created) pthread_setspecific(frame_key, kHoldsFrameStack);
    }
    return frame_alloc(n);
}

void thread_runtime_release() {
    ThreadRuntime& rt = runtime;
    if (rt.frame_base != nullptr) {
        region_free(rt.frame_base);
        rt.frame_base = nullptr;
        rt.frame_top = nullptr;
        rt.frame_limit = nullptr;
    }
    landing_clear_all();
}

void frame_key_create() {
    frame_key_created = pthread_key_create(&frame_key, frame_key_destructor) == 0;
    if (frame_key_created) std::atexit(frame_key_delete);
}

void frame_key_destructor(void*) { thread_runtime_release(); }

void frame_key_delete() {
    if (frame_key_created) {
        pthread_key_delete(frame_key);
        frame_key_created = false;
    }
}

}  // namespace lorvana
