// The arena's process-wide state, shared by its algorithms and diagnostics.
// Not part of the platform interface.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "platform/region/arena_free_index.h"
#include "platform/region/region.h"

namespace lorvana::arena_detail {

using region_detail::region_span;

// One region per process: engine data everywhere refers to it by offset,
// so there can be only one base. The base and size are region_span (in
// region.h, so that the translations inline); the base is published after
// the size, first and free_head.
struct RegionState {
    ArenaBlock* first = nullptr;       // base + 16 once the region exists
    ArenaBlock* free_head = nullptr;   // lowest free block; guarded by lock
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;  // the arena lock
    std::uint64_t fail_countdown = 0;  // test hook: the allocation that answers null; guarded by lock
    FreeIndex index;                   // over the free list; guarded by lock
};

RegionState& region_state();

inline ArenaBlock* block_at(const RegionState&, std::uint32_t v) {
    return v == 0 ? nullptr : reinterpret_cast<ArenaBlock*>(region_span.base.load(std::memory_order_relaxed) + v);
}
inline std::uint32_t value_of(const RegionState&, const void* p) {
    return static_cast<std::uint32_t>(static_cast<const char*>(p) - region_span.base.load(std::memory_order_relaxed));
}
inline ArenaBlock* block_after(ArenaBlock* b) {
    return reinterpret_cast<ArenaBlock*>(reinterpret_cast<char*>(b) + b->size);
}
inline bool header_sound(const ArenaBlock* b) {
    return b->mark == kArenaMark && b->size >= 16 && b->size % 16 == 0;
}

// Prints the damaged-block report and stops the program.
[[noreturn]] void arena_report_block(const ArenaBlock* b, const char* reason);
// Stops the program when the header is damaged.
void check_header(const ArenaBlock* b);

}  // namespace lorvana::arena_detail
