// Diagnostics of the arena: block look-up, the use report and a full census.
// Nothing in the running engine calls them; they serve tests and debugging.
#include <algorithm>
#include <cstdio>

#include "platform/region/arena_internal.h"
#include "platform/region/region.h"

namespace lorvana {

using namespace arena_detail;

namespace {

// Walks the blocks from the first, without the lock, until one holds p in its data bytes. A
// pointer into a header matches no block and gives null after the whole walk. For a block of size
// 48 at offset 16, offsets 32 to 63 match.
const ArenaBlock* find_block(const void* p) {
    RegionState& r = region_state();
    char* base = region_span.base.load(std::memory_order_acquire);
    const char* c = static_cast<const char*>(p);
    if (p == nullptr || base == nullptr || c < base || c >= base + region_span.size) return nullptr;
    const char* end = base + region_span.size;
    for (ArenaBlock* b = r.first;;) {
        check_header(b);
        const char* data = reinterpret_cast<const char*>(b + 1);
        if (c >= data && c < reinterpret_cast<const char*>(b) + b->size) return b;
        ArenaBlock* next = block_after(b);
        // The next header must fit in the region before check_header reads it.
        if (reinterpret_cast<const char*>(next) + 16 > end) return nullptr;
        b = next;
    }
}

}  // namespace

// The outputs are filled for a free block too, though the answer is then false; when no block
// holds p they stay untouched.
bool arena_block_info(const void* p, std::uint32_t* tag, std::uint32_t* usable) {
    const ArenaBlock* b = find_block(p);
    if (b == nullptr) return false;
    // In a free block, link is the next free block's region value and not a tag, so 0 is given.
    if (tag) *tag = b->used ? b->link : 0;
    if (usable) *usable = b->size - 16;
    return b->used != 0;
}

bool region_block_info(const void* p, std::uint32_t* tag) { return arena_block_info(p, tag, nullptr); }

void arena_report(const char* label) {
    struct Group {
        std::uint32_t tag;
        std::uint32_t size;
        long count;
    };
    constexpr int kMaxGroups = 256;
    constexpr int kShown = 20;
    static Group groups[kMaxGroups];  // no lock: a debugging aid, like the rest here
    // Restarting at zero is what empties the static table; old entries are simply overwritten.
    int group_count = 0;
    unsigned long blocks = 0;
    unsigned long bytes = 0;

    RegionState& r = region_state();
    char* base = region_span.base.load(std::memory_order_acquire);
    if (base != nullptr) {
        const char* end = base + region_span.size;
        for (ArenaBlock* b = r.first; reinterpret_cast<char*>(b) + 16 <= end; b = block_after(b)) {
            check_header(b);
            if (!b->used) continue;
            ++blocks;
            bytes += b->size;
            int g = 0;
            while (g < group_count && (groups[g].tag != b->link || groups[g].size != b->size)) ++g;
            // Once 256 tag and size pairs are known, a block with a new pair counts in the totals
            // but in no group.
            if (g < group_count) {
                ++groups[g].count;
            } else if (group_count < kMaxGroups) {
                groups[group_count++] = {b->link, b->size, 1};
            }
        }
    }
    std::printf("[arena] %s: %lu blocks, %lu bytes\n", label, blocks, bytes);
    // Three blocks of 64 bytes weigh 192 and sort before one of 128; equal weights keep the order
    // in which the walk met them.
    auto weight = [](const Group& g) { return g.count * static_cast<long>(g.size); };
    std::stable_sort(groups, groups + group_count,
                     [&](const Group& a, const Group& b) { return weight(a) > weight(b); });
    for (int g = 0; g < std::min(group_count, kShown); ++g) {
        std::printf("[arena]   %6ld x %8u from %08x = %ld bytes\n", groups[g].count, groups[g].size,
                    groups[g].tag, weight(groups[g]));
    }
}

// Unlike the walks above, this one reports damage by clearing sound and does not stop the program.
// Without a region it answers sound with zero counts.
ArenaCensus arena_census() {
    ArenaCensus census{true, 0, 0, 0, 0};
    RegionState& r = region_state();
    pthread_mutex_lock(&r.lock);
    char* base = region_span.base.load(std::memory_order_relaxed);
    if (base != nullptr) {
        const char* end = base + region_span.size;
        const ArenaBlock* expected_free = r.free_head;
        bool previous_free = false;
        const ArenaBlock* b = r.first;
        while (reinterpret_cast<const char*>(b) < end) {
            // The size must be checked before it serves as the step to the next block: a size of 0
            // would loop forever.
            if (!header_sound(b) || reinterpret_cast<const char*>(b) + b->size > end || b->used > 1) {
                census.sound = false;
                break;
            }
            if (b->used) {
                ++census.used_blocks;
                census.used_bytes += b->size;
                previous_free = false;
            } else {
                // The free list must meet the free blocks in address order,
                // each once, and no two free blocks may touch.
                if (b != expected_free || previous_free) census.sound = false;
                // If the free block at value 16 links to 96, the next free block met must be the
                // one at 96.
                expected_free = block_at(r, b->link);
                ++census.free_blocks;
                census.free_bytes += b->size;
                previous_free = true;
            }
            b = reinterpret_cast<const ArenaBlock*>(reinterpret_cast<const char*>(b) + b->size);
        }
        // The blocks must end exactly at the region's end, and the free list must run out with
        // them.
        if (reinterpret_cast<const char*>(b) != end || expected_free != nullptr) census.sound = false;
    }
    pthread_mutex_unlock(&r.lock);
    return census;
}

}  // namespace lorvana
