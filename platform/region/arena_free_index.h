// An index over the arena's free list, so that first fit and the search for
// a freed block's predecessor need not walk the whole list. Not part of the
// platform interface; the arena's algorithms keep it up to date.
//
// The region is cut into leaves of 1024 bytes; a free block belongs to the
// leaf in which its header starts. For each leaf the index keeps the region
// value of its lowest free block (exact) and an upper bound of the sizes of
// its free blocks (0 only when it holds none). A max tree over the bounds
// finds the lowest leaf that may hold a block of a given size; the blocks
// of that leaf are then read in list order, so the answer is the block the
// address-ordered walk would take. A bound may stay above the leaf's true
// largest size, or above 0 for an empty leaf, after a block leaves or
// shrinks; a search that finds nothing big enough in the leaf settles it.
// Taking a block out thus never climbs the tree. The tree is 16-ary, each
// node's 16 bounds one cache line: five levels for a 256 MiB region.
//
// The index lives in a mapping of its own beside the region: the region's
// layout and every region value stay as they are.
//
// Threads: every call expects the arena lock held.
#pragma once

#include <cstdint>

namespace lorvana::arena_detail {

inline constexpr unsigned kFreeIndexLeafShift = 10;  // 1024-byte leaves
inline constexpr int kFreeIndexFanOut = 16;
inline constexpr int kFreeIndexMaxLevels = 8;       // 16^8 leaves: far beyond any region

struct FreeIndex {
    // level[0][L]: leaf L's bound; level[l + 1][j] = max(level[l][16 j .. 16 j + 15]).
    // Each level is a whole number of 16-entry groups; the top is one group.
    std::uint32_t* level[kFreeIndexMaxLevels] = {};
    int levels = 0;
    std::uint32_t* first = nullptr;  // per leaf: region value of its lowest free block, 0 for none
    std::uint64_t leaves = 0;        // 0 while there is no index
    std::uint64_t bytes = 0;         // length of the mapping
    void* mapping = nullptr;
};

inline std::uint64_t free_index_leaf(std::uint32_t value) { return value >> kFreeIndexLeafShift; }

// Maps an empty index for a region of that size; false when the mapping is
// refused (the arena then walks its list as it is).
bool free_index_create(FreeIndex& x, std::uint64_t region_size);
void free_index_destroy(FreeIndex& x);

// A free block of that size now starts at value.
void free_index_add(FreeIndex& x, std::uint32_t value, std::uint32_t size);
// The free block at value has grown to size.
void free_index_grow(FreeIndex& x, std::uint32_t value, std::uint32_t size);
// The free block at value leaves the list; next is the free block that
// follows it in the list now (0 for none).
void free_index_remove(FreeIndex& x, std::uint32_t value, std::uint32_t next);

// The lowest leaf whose bound is at least size, or -1.
std::int64_t free_index_first_leaf(const FreeIndex& x, std::uint32_t size);
// The highest leaf below leaf whose bound is not 0, or -1.
std::int64_t free_index_leaf_before(const FreeIndex& x, std::uint64_t leaf);
// The leaf's free blocks were all read: largest is their largest size.
void free_index_settle(FreeIndex& x, std::uint64_t leaf, std::uint32_t largest);

}  // namespace lorvana::arena_detail
