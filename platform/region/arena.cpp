// The arena: first fit over an address-ordered free list of 16-byte-granule
// blocks, each behind an ArenaBlock header, splitting only when a useful
// remainder (32 bytes or more) is left and merging freed blocks with both
// neighbours.
//
// The searches are indexed (platform/region/arena_free_index.h) rather than linear
// walks from the free head: allocation finds the block that the walk would
// take, and freeing finds the predecessor that the walk would stop at, so
// every placement, header and link is what the walk gives. Where it departs
// from the walk: free blocks that the index skips are not read, so damage to
// one of them is found only when a search reads it. Every free block a
// search does read is checked as before. Without an index (its mapping
// refused) the arena walks its list.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/region/arena_internal.h"
#include "platform/region/arena_test_hooks.h"
#include "platform/fatal.h"
#include "platform/region/region.h"
#include "platform/region/region_map.h"

namespace lorvana {

using namespace arena_detail;

namespace {

// Requests beyond this cannot be described by a 32-bit block size.
constexpr std::uint64_t kLargestRequest = 0xFFFFFFFFull - 64;

class ArenaLock {
public:
    explicit ArenaLock(RegionState& r) : r_(r) { pthread_mutex_lock(&r_.lock); }
    ~ArenaLock() { pthread_mutex_unlock(&r_.lock); }
    ArenaLock(const ArenaLock&) = delete;
    ArenaLock& operator=(const ArenaLock&) = delete;

private:
    RegionState& r_;
};

std::uint32_t caller_tag(void* return_address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(return_address));
}

std::uint64_t round16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Called with the lock held, or before any other thread can see the region.
void region_create(RegionState& r, std::uint64_t requested) {
    std::uint64_t size = round16(requested);
    char* base = nullptr;
    while (size >= kRegionMinimum) {
        base = static_cast<char*>(region_map(nullptr, size));
        if (base != nullptr) break;
        size = (size / 2) & ~std::uint64_t{15};
    }
    if (base == nullptr) {
        qlm_fatal("qlm: no room anywhere for the region; the engine cannot run on this machine\n");
    }
    if (std::getenv("QLM_ARENA_TRACE") != nullptr) {
        std::fprintf(stderr, "qlm: arena at %p, %lu bytes\n", static_cast<void*>(base),
                     static_cast<unsigned long>(size));
    }
    auto* block = reinterpret_cast<ArenaBlock*>(base + 16);
    block->mark = kArenaMark;
    block->size = static_cast<std::uint32_t>(size - 16);
    block->used = 0;
    block->link = 0;
    region_span.size = size;
    r.first = block;
    r.free_head = block;
    // The one free block sits at region value 16.
    if (free_index_create(r.index, size)) free_index_add(r.index, 16, block->size);
    region_span.base.store(base, std::memory_order_release);
}

bool inside(const RegionState&, const void* p) {
    const char* base = region_span.base.load(std::memory_order_acquire);
    const char* c = static_cast<const char*>(p);
    return base != nullptr && c >= base && c < base + region_span.size;
}

// The header of a block handed out: only addresses at a block's data start
// can have come from the arena.
bool plausible_data_address(const RegionState& r, const void* p) {
    const char* c = static_cast<const char*>(p);
    return inside(r, p) && c >= reinterpret_cast<const char*>(r.first + 1) &&
           reinterpret_cast<std::uintptr_t>(c) % 16 == 0;
}

bool indexed(const RegionState& r) { return r.index.leaves != 0; }

struct Fit {
    ArenaBlock* block;  // the first free block big enough, or null
    ArenaBlock* prev;   // the free block before it in the list, or null
};

Fit walked_fit(RegionState& r, std::uint64_t want) {
    ArenaBlock* prev = nullptr;
    ArenaBlock* b = r.free_head;
    while (b != nullptr) {
        check_header(b);
        if (b->size >= want) break;
        prev = b;
        b = block_at(r, b->link);
    }
    return {b, prev};
}

// The last free block of the highest leaf below `leaf` that has one; every
// block read on the way lies before the one asked about and is checked.
ArenaBlock* last_free_before_leaf(RegionState& r, std::uint64_t leaf) {
    std::uint64_t lower = leaf;
    do {
        const std::int64_t before = free_index_leaf_before(r.index, lower);
        if (before < 0) return nullptr;
        lower = static_cast<std::uint64_t>(before);
        if (r.index.first[lower] == 0) free_index_settle(r.index, lower, 0);  // emptied since
    } while (r.index.first[lower] == 0);
    ArenaBlock* last = block_at(r, r.index.first[lower]);
    check_header(last);
    for (ArenaBlock* next = block_at(r, last->link);
         next != nullptr && free_index_leaf(value_of(r, next)) == lower; next = block_at(r, last->link)) {
        check_header(next);
        last = next;
    }
    return last;
}

Fit indexed_fit(RegionState& r, std::uint64_t want) {
    if (want > UINT32_MAX) return {nullptr, nullptr};
    const auto size = static_cast<std::uint32_t>(want);
    // The head is the walk's first answer, and often the right one (the
    // free space at the top of the region).
    if (r.free_head != nullptr) {
        check_header(r.free_head);
        if (r.free_head->size >= want) return {r.free_head, nullptr};
    }
    // Each round either answers or lowers one leaf's bound below the size,
    // so the lowest leaf that may fit moves up.
    for (;;) {
        const std::int64_t found = free_index_first_leaf(r.index, size);
        if (found < 0) return {nullptr, nullptr};
        const auto leaf = static_cast<std::uint64_t>(found);
        ArenaBlock* prev = nullptr;
        std::uint32_t largest = 0;
        for (ArenaBlock* b = block_at(r, r.index.first[leaf]);
             b != nullptr && free_index_leaf(value_of(r, b)) == leaf; b = block_at(r, b->link)) {
            check_header(b);
            if (b->size >= want) {
                if (prev == nullptr && b != r.free_head) prev = last_free_before_leaf(r, leaf);
                // Only a damaged list leaves the index without one: walk it as it is.
                if (prev == nullptr && b != r.free_head) return walked_fit(r, want);
                return {b, prev};
            }
            largest = std::max(largest, b->size);
            prev = b;
        }
        free_index_settle(r.index, leaf, largest);
    }
}

void* arena_alloc(RegionState& r, std::uint64_t n, std::uint32_t tag) {
    if (n == 0 || n > kLargestRequest) return nullptr;
    if (r.fail_countdown != 0 && --r.fail_countdown == 0) return nullptr;
    const std::uint64_t need = round16(n);
    if (region_span.base.load(std::memory_order_relaxed) == nullptr) region_create(r, kRegionRequest);

    const Fit fit = indexed(r) ? indexed_fit(r, need + 16) : walked_fit(r, need + 16);
    ArenaBlock* const b = fit.block;
    if (b == nullptr) return nullptr;

    const bool split = b->size >= need + 48;
    ArenaBlock* replacement;
    if (split) {
        auto* rest = reinterpret_cast<ArenaBlock*>(reinterpret_cast<char*>(b) + need + 16);
        rest->mark = kArenaMark;
        rest->used = 0;
        rest->size = static_cast<std::uint32_t>(b->size - need - 16);
        rest->link = b->link;
        b->size = static_cast<std::uint32_t>(need + 16);
        replacement = rest;
    } else {
        replacement = block_at(r, b->link);
    }
    if (fit.prev != nullptr) {
        fit.prev->link = replacement ? value_of(r, replacement) : 0;
    } else {
        r.free_head = replacement;
    }
    if (indexed(r)) {
        free_index_remove(r.index, value_of(r, b), replacement ? value_of(r, replacement) : 0);
        if (split) free_index_add(r.index, value_of(r, replacement), replacement->size);
    }
    b->used = 1;
    b->link = tag;
    return b + 1;
}

void absorb(ArenaBlock* into, ArenaBlock* next) {
    into->size += next->size;
    into->link = next->link;
}

// The free block right before `block` in address order, given that the free
// head lies before it: the block the walk from the head would stop at.
ArenaBlock* walked_predecessor(RegionState& r, const ArenaBlock* block) {
    ArenaBlock* pred = r.free_head;
    for (ArenaBlock* next = block_at(r, pred->link); next != nullptr && next < block;
         next = block_at(r, pred->link)) {
        check_header(next);
        pred = next;
    }
    return pred;
}

ArenaBlock* indexed_predecessor(RegionState& r, const ArenaBlock* block) {
    const std::uint64_t leaf = free_index_leaf(value_of(r, block));
    ArenaBlock* pred = nullptr;
    for (ArenaBlock* b = block_at(r, r.index.first[leaf]); b != nullptr && b < block; b = block_at(r, b->link)) {
        check_header(b);
        pred = b;
    }
    if (pred == nullptr) pred = last_free_before_leaf(r, leaf);
    // Only a damaged list leaves the index without one: walk it as it is.
    return pred != nullptr ? pred : walked_predecessor(r, block);
}

void index_add(RegionState& r, const ArenaBlock* b) {
    if (indexed(r)) free_index_add(r.index, value_of(r, b), b->size);
}

void index_grow(RegionState& r, const ArenaBlock* b) {
    if (indexed(r)) free_index_grow(r.index, value_of(r, b), b->size);
}

// `gone` is about to be absorbed by the free block in front of it.
void index_remove(RegionState& r, const ArenaBlock* gone) {
    if (indexed(r)) free_index_remove(r.index, value_of(r, gone), gone->link);
}

void arena_free(RegionState& r, void* p) {
    if (p == nullptr) return;
    if (!plausible_data_address(r, p)) {
        qlm_fatal("qlm: %p was given back to the arena and did not come from it\n", p);
    }
    ArenaBlock* block = static_cast<ArenaBlock*>(p) - 1;
    check_header(block);
    // A second release would link the block to itself and the next walk
    // would never end.
    if (block->used == 0) qlm_fatal("qlm: %p was given back to the arena and is already free\n", p);
    block->used = 0;

    ArenaBlock* head = r.free_head;
    if (head == nullptr || head >= block) {
        block->link = head ? value_of(r, head) : 0;
        r.free_head = block;
        index_add(r, block);
        if (head != nullptr && block_after(block) == head) {
            index_remove(r, head);
            absorb(block, head);
            index_grow(r, block);
        }
        return;
    }
    ArenaBlock* pred = indexed(r) ? indexed_predecessor(r, block) : walked_predecessor(r, block);
    ArenaBlock* succ = block_at(r, pred->link);
    ArenaBlock* merged;
    if (block_after(pred) == block) {
        pred->size += block->size;
        merged = pred;
        index_grow(r, pred);
    } else {
        block->link = pred->link;
        pred->link = value_of(r, block);
        merged = block;
        index_add(r, block);
    }
    if (succ != nullptr && block_after(merged) == succ) {
        check_header(succ);
        index_remove(r, succ);
        absorb(merged, succ);
        index_grow(r, merged);
    }
}

}  // namespace

namespace arena_detail {

RegionState& region_state() {
    static RegionState state;
    return state;
}

void check_header(const ArenaBlock* b) {
    if (b->mark != kArenaMark) arena_report_block(b, "has lost its mark");
    if (b->size < 16 || b->size % 16 != 0) arena_report_block(b, "has an impossible size");
}

void arena_report_block(const ArenaBlock* damaged, const char* reason) {
    RegionState& r = region_state();
    std::fprintf(stderr, "qlm: arena block at %p %s (mark=%08x size=%u used=%u)\n",
                 static_cast<const void*>(damaged), reason, damaged->mark, damaged->size,
                 damaged->used);
    const char* end = region_span.base.load(std::memory_order_relaxed) + region_span.size;
    for (ArenaBlock* b = r.first; b != nullptr && b < damaged && header_sound(b);) {
        ArenaBlock* next = block_after(b);
        if (next == damaged) {
            if (b->used) {
                std::fprintf(stderr, "qlm: the block in front is at %p, %u bytes, in use, asked for from %08x\n",
                             static_cast<void*>(b), b->size, b->link);
            } else {
                std::fprintf(stderr, "qlm: the block in front is at %p, %u bytes, free\n",
                             static_cast<void*>(b), b->size);
            }
            break;
        }
        if (reinterpret_cast<const char*>(next) + 16 > end) break;
        b = next;
    }
    std::fflush(stderr);
    std::abort();
}

}  // namespace arena_detail

void* region_malloc_tagged(std::size_t n, std::uint32_t tag) {
    RegionState& r = region_state();
    ArenaLock lock(r);
    return arena_alloc(r, n, tag);
}

__attribute__((noinline)) void* region_malloc(std::size_t n) {
    return region_malloc_tagged(n, caller_tag(__builtin_return_address(0)));
}

__attribute__((noinline)) void* region_calloc(std::size_t count, std::size_t size) {
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total) || total == 0) return nullptr;
    void* p = region_malloc_tagged(total, caller_tag(__builtin_return_address(0)));
    if (p != nullptr) std::memset(p, 0, total);  // outside the lock
    return p;
}

__attribute__((noinline)) char* region_strdup(const char* s) {
    if (s == nullptr) return nullptr;
    const std::size_t length = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(region_malloc_tagged(length, caller_tag(__builtin_return_address(0))));
    if (copy != nullptr) std::memcpy(copy, s, length);  // outside the lock
    return copy;
}

__attribute__((noinline)) void* region_realloc(void* p, std::size_t n) {
    const std::uint32_t tag = caller_tag(__builtin_return_address(0));
    if (p == nullptr) return region_malloc_tagged(n, tag);
    RegionState& r = region_state();
    if (n == 0) {
        ArenaLock lock(r);
        arena_free(r, p);
        return nullptr;
    }
    ArenaLock lock(r);
    if (!plausible_data_address(r, p)) {
        qlm_fatal("qlm: %p was handed to the arena to grow and did not come from it\n", p);
    }
    ArenaBlock* block = static_cast<ArenaBlock*>(p) - 1;
    check_header(block);
    const std::uint64_t usable = block->size - 16;
    // Blocks never shrink and never grow in place.
    if (n <= kLargestRequest && usable >= round16(n)) return p;
    void* moved = arena_alloc(r, n, tag);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, p, usable);
    arena_free(r, p);
    return moved;
}

void region_free(void* p) {
    if (p == nullptr) return;
    RegionState& r = region_state();
    ArenaLock lock(r);
    arena_free(r, p);
}

namespace region_detail {

constinit RegionSpan region_span;

void value_outside_region(const void* p) {
    qlm_fatal("qlm: %p is not in the region, so it cannot be a value\n", p);
}

}  // namespace region_detail

void arena_fail_after(std::uint64_t k) {
    RegionState& r = region_state();
    ArenaLock lock(r);
    r.fail_countdown = k;
}

bool arena_fail_pending() {
    RegionState& r = region_state();
    ArenaLock lock(r);
    return r.fail_countdown != 0;
}

int region_ensure(std::uint64_t size) {
    RegionState& r = region_state();
    ArenaLock lock(r);
    if (region_span.base.load(std::memory_order_relaxed) == nullptr) region_create(r, size);
    return 1;
}

void region_destroy() {
    RegionState& r = region_state();
    ArenaLock lock(r);
    char* const base = region_span.base.load(std::memory_order_relaxed);
    if (base == nullptr) return;
    region_span.base.store(nullptr, std::memory_order_release);
    munmap(base, region_span.size);
    region_span.size = 0;
    r.first = nullptr;
    r.free_head = nullptr;
    free_index_destroy(r.index);
}

char* region_base() { return region_span.base.load(std::memory_order_acquire); }

std::uint64_t region_size() {
    return region_span.base.load(std::memory_order_acquire) ? region_span.size : 0;
}

}  // namespace lorvana
