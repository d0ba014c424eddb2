// The low region: one 64 KiB mapping wholly below 2 GiB, for data whose
// address is passed to a client callback in a 32-bit argument. Blocks sit
// behind 24-byte headers in one address-ordered list; freed blocks are
// reused but never merged. No lock: its one user runs on the callback thread.
#include <cstdint>
#include <cstring>

#include "platform/fatal.h"
#include "platform/region/region.h"
#include "platform/region/region_map.h"

namespace lorvana {

namespace {

struct LowHeader {
    LowHeader* next;     // next header in address order, null at the end
    std::uint64_t size;  // data bytes after this header
    std::uint32_t used;
};
static_assert(sizeof(LowHeader) == 24);

constexpr std::uintptr_t kFirstHint = 0x10000000;
constexpr std::uintptr_t kHintStep = 0x1000000;
constexpr std::uintptr_t kHintEnd = 0x79000000;

// One low region per process, like the region itself.
char* low_base = nullptr;

bool low_region_create() {
    for (std::uintptr_t hint = kFirstHint; hint < kHintEnd; hint += kHintStep) {
        void* p = region_map(reinterpret_cast<void*>(hint), kLowRegionSize);
        if (p == nullptr) continue;
        low_base = static_cast<char*>(p);
        auto* first = reinterpret_cast<LowHeader*>(low_base);
        *first = {nullptr, kLowRegionSize - sizeof(LowHeader), 0};
        return true;
    }
    return false;
}

}  // namespace

void* low_alloc(std::size_t n) {
    if (n == 0 || n > kLowRegionSize) return nullptr;
    if (low_base == nullptr && !low_region_create()) return nullptr;
    const std::uint64_t need = (n + 7) & ~std::uint64_t{7};
    for (auto* h = reinterpret_cast<LowHeader*>(low_base); h != nullptr; h = h->next) {
        if (h->used || h->size < need) continue;
        if (h->size >= need + 32) {
            auto* rest = reinterpret_cast<LowHeader*>(reinterpret_cast<char*>(h + 1) + need);
            *rest = {h->next, h->size - need - sizeof(LowHeader), 0};
            h->size = need;
            h->next = rest;
        }
        h->used = 1;
        return h + 1;
    }
    return nullptr;
}

char* low_strdup(const char* s) {
    if (s == nullptr) return nullptr;
    const std::size_t length = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(low_alloc(length));
    if (copy != nullptr) std::memcpy(copy, s, length);
    return copy;
}

void low_free(void* p) {
    if (p == nullptr) return;
    char* c = static_cast<char*>(p);
    if (low_base == nullptr || c < low_base + sizeof(LowHeader) || c >= low_base + kLowRegionSize) {
        qlm_fatal("qlm: %p was given back to the low region and did not come from it\n", p);
    }
    (static_cast<LowHeader*>(p) - 1)->used = 0;
}

}  // namespace lorvana
