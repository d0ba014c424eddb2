/*
 * Tries a hinted mapping at the exact address first, then lets the system choose, and gives back a
 * hinted result that ends too high.
 */
#include "platform/region/region_map.h"

#include <sys/mman.h>

#include <cstdint>

namespace lorvana {

namespace {
constexpr std::uintptr_t kLowLimit = 0x7fffffff;
constexpr int kProt = PROT_READ | PROT_WRITE;
constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
}  // namespace

void* region_map(void* hint, std::size_t length) {
    if (hint != nullptr) {
        void* p = mmap(hint, length, kProt, kFlags | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == hint) return p;
        // A kernel that ignores the flag may have put it elsewhere.
        if (p != MAP_FAILED) munmap(p, length);
    }
    void* p = mmap(hint, length, kProt, kFlags, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // The end counts, not the start: 64 KiB at 0x7fff0000 would end at 0x80000000 and is refused.
    if (hint != nullptr && reinterpret_cast<std::uintptr_t>(p) + length > kLowLimit) {
        munmap(p, length);
        return nullptr;
    }
    return p;
}

}  // namespace lorvana
