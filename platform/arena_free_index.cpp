#include "platform/arena_free_index.h"

#include <sys/mman.h>

#include <algorithm>

namespace lorvana::arena_detail {

namespace {

// Leaf bound -> value, and every ancestor again the max of its children.
void set_bound(FreeIndex& x, std::uint64_t leaf, std::uint32_t value) {
    std::uint64_t i = x.leaves + leaf;
    x.bound[i] = value;
    for (i /= 2; i >= 1; i /= 2) {
        const std::uint32_t top = std::max(x.bound[2 * i], x.bound[2 * i + 1]);
        if (x.bound[i] == top) break;  // nothing above changes either
        x.bound[i] = top;
    }
}

// Leaf bound -> at least value.
void raise_bound(FreeIndex& x, std::uint64_t leaf, std::uint32_t value) {
    for (std::uint64_t i = x.leaves + leaf; i >= 1 && x.bound[i] < value; i /= 2) x.bound[i] = value;
}

}  // namespace

bool free_index_create(FreeIndex& x, std::uint64_t region_size) {
    std::uint64_t needed = (region_size + (std::uint64_t{1} << kFreeIndexLeafShift) - 1) >> kFreeIndexLeafShift;
    std::uint64_t leaves = 1;
    while (leaves < needed) leaves *= 2;
    const std::uint64_t bytes = sizeof(std::uint32_t) * 3 * leaves;
    // Untouched pages cost nothing: only the leaves in use and their paths
    // to the root are ever written.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        x = FreeIndex{};
        return false;
    }
    x.bound = static_cast<std::uint32_t*>(p);
    x.first = x.bound + 2 * leaves;
    x.leaves = leaves;
    x.bytes = bytes;
    return true;
}

void free_index_destroy(FreeIndex& x) {
    if (x.bound != nullptr) munmap(x.bound, x.bytes);
    x = FreeIndex{};
}

void free_index_add(FreeIndex& x, std::uint32_t value, std::uint32_t size) {
    const std::uint64_t leaf = free_index_leaf(value);
    if (x.first[leaf] == 0 || value < x.first[leaf]) x.first[leaf] = value;
    raise_bound(x, leaf, size);
}

void free_index_grow(FreeIndex& x, std::uint32_t value, std::uint32_t size) {
    raise_bound(x, free_index_leaf(value), size);
}

void free_index_remove(FreeIndex& x, std::uint32_t value, std::uint32_t next) {
    const std::uint64_t leaf = free_index_leaf(value);
    // The bound stays as it is, perhaps too high now: a search settles it.
    if (x.first[leaf] == value) x.first[leaf] = next != 0 && free_index_leaf(next) == leaf ? next : 0;
}

std::int64_t free_index_first_leaf(const FreeIndex& x, std::uint32_t size) {
    if (x.bound[1] < size) return -1;
    std::uint64_t i = 1;
    while (i < x.leaves) {
        i *= 2;
        if (x.bound[i] < size) ++i;
    }
    return static_cast<std::int64_t>(i - x.leaves);
}

std::int64_t free_index_leaf_before(const FreeIndex& x, std::uint64_t leaf) {
    for (std::uint64_t i = x.leaves + leaf; i > 1; i /= 2) {
        // A right child's left sibling covers the leaves just before it.
        if ((i & 1) == 0 || x.bound[i - 1] == 0) continue;
        i -= 1;
        while (i < x.leaves) {
            i = 2 * i + 1;
            if (x.bound[i] == 0) --i;
        }
        return static_cast<std::int64_t>(i - x.leaves);
    }
    return -1;
}

void free_index_settle(FreeIndex& x, std::uint64_t leaf, std::uint32_t largest) {
    set_bound(x, leaf, largest);
}

}  // namespace lorvana::arena_detail
