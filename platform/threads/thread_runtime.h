// Per-thread engine state: the language in force, the frame stack from which
// compiled rule bodies take their procedure frames, and the landing places.
//
// Threads: every function works on the calling thread's own state and takes
// no lock, except that creating and giving back a frame stack take the arena
// lock (innermost, inside region_malloc / region_free).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/threads/landing.h"

namespace lorvana {

struct LanguageRecord;  // the rule program's record, defined by the program layer

inline constexpr std::size_t kFrameStackSize = 4194304;
inline constexpr int kLandingDepthSlots = 64;
inline constexpr int kLandingBuckets = 256;

struct ThreadRuntime {
    const LanguageRecord* language;  // in force for the running method or dispatch
    char* frame_limit;               // end of the frame stack
    char* frame_top;                 // next free byte
    char* frame_base;                // start of the 4 MiB block, null before the first frame
    std::int32_t enclosing_flag;     // 1 while an enclosing landing is set
    std::uint64_t enclosing_key;
    std::int32_t depth;              // landings planted less those unwound
    LandingPlace* depth_slots[kLandingDepthSlots];
    LandingPlace* buckets[kLandingBuckets];  // chains by (key >> 4) & 255
    std::int32_t dispatcher_nesting;         // kept by the procedure dispatcher
};
// Zero at thread start and never destroyed by the language: its release is
// explicit, from the thread start-up and the thread key's destructor.
static_assert(std::is_trivially_destructible_v<ThreadRuntime>);

namespace thread_runtime_detail {
// Constant-initialised, so that reaching it is a thread-pointer offset
// rather than a call: every symbol call of the rules reads the language in
// force from it.
extern constinit thread_local ThreadRuntime runtime;
}  // namespace thread_runtime_detail

// The calling thread's runtime.
inline ThreadRuntime& thread_runtime() { return thread_runtime_detail::runtime; }

inline const LanguageRecord* language_in_force() { return thread_runtime().language; }
inline void set_language_in_force(const LanguageRecord* language) { thread_runtime().language = language; }

// frame_alloc on a thread that has no frame stack yet: creates it, then
// takes the bytes (null when the stack cannot be made: the next call tries
// again).
void* frame_alloc_first(std::size_t n);

// Takes n bytes (raised to a multiple of 16) from the thread's frame stack,
// creating the stack on first use; null when there is no room. n = 0
// answers the top without moving it. Inline: every procedure takes its
// frame here.
inline void* frame_alloc(std::size_t n) {
    ThreadRuntime& rt = thread_runtime();
    if (rt.frame_base == nullptr) [[unlikely]] return frame_alloc_first(n);
    const std::size_t room = static_cast<std::size_t>(rt.frame_limit - rt.frame_top);
    const std::size_t rounded = (n + 15) & ~std::size_t{15};
    if (n > room || rounded > room) return nullptr;
    char* frame = rt.frame_top;
    rt.frame_top += rounded;
    return frame;
}
// Moves the top back to `frame`, releasing it and every later frame.
inline void frame_release(void* frame) {
    if (frame != nullptr) thread_runtime().frame_top = static_cast<char*>(frame);
}

// Gives the calling thread's frame stack back to the arena and clears its
// landings. Safe to call more than once; a second call finds nothing to do.
void thread_runtime_release();

// The process-wide thread key whose destructor releases an ending thread's
// runtime; created once, on a thread's first frame stack.
void frame_key_create();
void frame_key_destructor(void* value);
void frame_key_delete();

}  // namespace lorvana
