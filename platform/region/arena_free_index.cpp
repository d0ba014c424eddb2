#include "platform/region/arena_free_index.h"

#include <sys/mman.h>

#include <algorithm>

namespace lorvana::arena_detail {

namespace {

constexpr std::uint64_t kFan = kFreeIndexFanOut;

std::uint64_t groups_for(std::uint64_t entries) { return (entries + kFan - 1) / kFan; }

// The first entry of a group that is at least size; 16 when none is.
unsigned first_at_least(const std::uint32_t* group, std::uint32_t size) {
    unsigned t = 0;
    while (t < kFan && group[t] < size) ++t;
    return t;
}

// The last nonzero entry among group[0 .. end); -1 when none is.
int last_nonzero(const std::uint32_t* group, unsigned end) {
    int t = static_cast<int>(end) - 1;
    while (t >= 0 && group[t] == 0) --t;
    return t;
}

// Leaf bound -> value, and every ancestor again the max of its group.
void set_bound(FreeIndex& x, std::uint64_t leaf, std::uint32_t value) {
    x.level[0][leaf] = value;
    std::uint64_t j = leaf;
    for (int l = 0; l + 1 < x.levels; ++l) {
        const std::uint64_t parent = j / kFan;
        const std::uint32_t* group = x.level[l] + parent * kFan;
        const std::uint32_t top = *std::max_element(group, group + kFan);
        if (x.level[l + 1][parent] == top) break;  // nothing above changes either
        x.level[l + 1][parent] = top;
        j = parent;
    }
}

// Leaf bound -> at least value.
void raise_bound(FreeIndex& x, std::uint64_t leaf, std::uint32_t value) {
    std::uint64_t j = leaf;
    for (int l = 0; l < x.levels && x.level[l][j] < value; ++l, j /= kFan) x.level[l][j] = value;
}

}  // namespace

bool free_index_create(FreeIndex& x, std::uint64_t region_size) {
    x = FreeIndex{};
    const std::uint64_t leaves = (region_size + (std::uint64_t{1} << kFreeIndexLeafShift) - 1) >> kFreeIndexLeafShift;
    std::uint64_t entries[kFreeIndexMaxLevels];
    std::uint64_t total = 0;
    int levels = 0;
    for (std::uint64_t n = leaves;; n = groups_for(n)) {
        if (levels == kFreeIndexMaxLevels) return false;
        entries[levels] = groups_for(n) * kFan;
        total += entries[levels++];
        if (n <= kFan) break;
    }
    total += leaves;  // first
    const std::uint64_t bytes = sizeof(std::uint32_t) * total;
    // Untouched pages cost nothing: only the leaves in use and their paths
    // to the top are ever written.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    auto* at = static_cast<std::uint32_t*>(p);
    for (int l = 0; l < levels; ++l) {
        x.level[l] = at;
        at += entries[l];
    }
    x.levels = levels;
    x.first = at;
    x.leaves = leaves;
    x.bytes = bytes;
    x.mapping = p;
    return true;
}

void free_index_destroy(FreeIndex& x) {
    if (x.mapping != nullptr) munmap(x.mapping, x.bytes);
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
    std::uint64_t j = first_at_least(x.level[x.levels - 1], size);
    if (j == kFan) return -1;
    // A bound is the max of its group, so the group holds one that fits.
    for (int l = x.levels - 2; l >= 0; --l) j = j * kFan + first_at_least(x.level[l] + j * kFan, size);
    return static_cast<std::int64_t>(j);
}

std::int64_t free_index_leaf_before(const FreeIndex& x, std::uint64_t leaf) {
    std::uint64_t j = leaf;
    for (int l = 0; l < x.levels; ++l, j /= kFan) {
        const std::uint64_t base = j & ~(kFan - 1);
        const int before = last_nonzero(x.level[l] + base, static_cast<unsigned>(j - base));
        if (before < 0) continue;
        std::uint64_t t = base + static_cast<unsigned>(before);
        for (int down = l - 1; down >= 0; --down)
            t = t * kFan + static_cast<unsigned>(last_nonzero(x.level[down] + t * kFan, kFan));
        return static_cast<std::int64_t>(t);
    }
    return -1;
}

void free_index_settle(FreeIndex& x, std::uint64_t leaf, std::uint32_t largest) {
    set_bound(x, leaf, largest);
}

}  // namespace lorvana::arena_detail
