// A test-only hook of the arena: makes one chosen allocation answer null, so
// that tests can walk every failure path of a creator (a failure sweep).
// Compiled into every build; nothing in the running system calls it.
//
// Threads: any thread; both calls take the arena lock, and the countdown is
// kept under it, so the k-th allocation is counted across all threads.
#pragma once

#include <cstdint>

namespace lorvana {

// From now on, the k-th allocation attempt of the arena (region_malloc,
// region_calloc, region_strdup, region_realloc when it must move, counted
// from 1) answers null as if the arena had no room; later ones succeed
// again. k = 0 disarms the hook.
void arena_fail_after(std::uint64_t k);

// True while the hook is armed and its failure has not happened yet.
bool arena_fail_pending();

}  // namespace lorvana
