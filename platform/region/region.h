// The engine memory region: one anonymous mapping per process, never given
// back, with a first-fit arena inside it. Engine records refer to each other
// by region value (the 32-bit distance from the region's base, 0 = null).
// The arena's searches use an index of its free list kept in a mapping of
// its own (under 1% of the region's size), so the region holds only blocks.
//
// Beside it, the low region: one 64 KiB mapping wholly below 2 GiB for data
// whose address must fit a 32-bit callback argument.
//
// Threads: the region_* allocation calls may be made from any thread; they
// take the arena lock, which is always the innermost lock (nothing waits or
// takes another lock while holding it). region_value takes no lock. The low
// region has no lock: its one user runs on the client-callback thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lorvana {

// The 16-byte header in front of every arena block.
struct ArenaBlock {
    std::uint32_t mark;  // always kArenaMark
    std::uint32_t size;  // whole block, header included; multiple of 16, >= 16
    std::uint32_t used;  // 1 while handed out, 0 while free
    std::uint32_t link;  // free: region value of the next free block; used: requester tag
};
static_assert(sizeof(ArenaBlock) == 16);

inline constexpr std::uint32_t kArenaMark = 0x514C4D41;            // "AMLQ" little-endian
inline constexpr std::uint64_t kRegionRequest = 268435456;         // 256 MiB asked for
inline constexpr std::uint64_t kRegionMinimum = 33554432;          // halved down to 32 MiB
inline constexpr std::size_t kLowRegionSize = 65536;

// Allocation; each takes the arena lock. The requester tag is the caller's
// return address (low 32 bits).
void* region_malloc(std::size_t n);
void* region_calloc(std::size_t count, std::size_t size);
void* region_realloc(void* p, std::size_t n);
char* region_strdup(const char* s);
void region_free(void* p);

// Same as region_malloc with an explicit requester tag (for callers that
// allocate on behalf of their own caller, such as the frame stacks).
void* region_malloc_tagged(std::size_t n, std::uint32_t tag);

namespace region_detail {
// The region's base and size. The arena publishes the base after the size
// and the region's first block; the translations below read them inline,
// since every cell and unit the rules touch is reached through them.
struct RegionSpan {
    std::atomic<char*> base{nullptr};
    std::uint64_t size = 0;
};
extern constinit RegionSpan region_span;
// Writes "qlm: P is not in the region, so it cannot be a value" and stops.
[[noreturn, gnu::cold]] void value_outside_region(const void* p);
}  // namespace region_detail

// Address -> region value; null gives 0, anything not strictly inside the
// region stops the program. No lock.
inline std::uint32_t region_value(const void* p) {
    if (p == nullptr) return 0;
    const char* base = region_detail::region_span.base.load(std::memory_order_acquire);
    const char* c = static_cast<const char*>(p);
    if (base == nullptr || c <= base || c >= base + region_detail::region_span.size) [[unlikely]] {
        region_detail::value_outside_region(p);
    }
    return static_cast<std::uint32_t>(c - base);
}
// Region value -> address; 0 gives null. No lock, no check.
inline void* region_address(std::uint32_t v) {
    if (v == 0) return nullptr;
    return region_detail::region_span.base.load(std::memory_order_acquire) + v;
}

// Low region (no lock).
void* low_alloc(std::size_t n);
char* low_strdup(const char* s);
void low_free(void* p);

// Diagnostics: nothing in the running system calls these.
bool arena_block_info(const void* p, std::uint32_t* tag, std::uint32_t* usable);
bool region_block_info(const void* p, std::uint32_t* tag);
void arena_report(const char* label);
int region_ensure(std::uint64_t size);
// Unmaps the region and forgets base, size, first block and free head; the
// next allocation makes a new region. Precondition: nothing of the region
// is in use any more: no block handed out, no frame stack, no sync object,
// and no other thread running that might allocate. Every address and
// region value handed out before is dangling afterwards. Takes the arena
// lock; nothing in the running system calls it.
void region_destroy();

// What a full walk of the arena found; used by tests and reports.
struct ArenaCensus {
    bool sound;                 // tiling, marks, free-list order, no touching free blocks
    std::uint64_t used_blocks;
    std::uint64_t used_bytes;   // sizes of used blocks, headers included
    std::uint64_t free_blocks;
    std::uint64_t free_bytes;
};
// Walks every block under the arena lock and checks the arena's invariants.
ArenaCensus arena_census();

// Base and size of the region (null and 0 before it exists).
char* region_base();
std::uint64_t region_size();

}  // namespace lorvana
