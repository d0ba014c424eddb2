// Platform memory of the ral layer: blocks of the engine arena.
#include <cstdint>

#include "platform/ral/ral.h"
#include "platform/region/region.h"

namespace lorvana {

// Not inlined: the arena tags the block with the return address, which
// must be the caller of ralMemAlloc.
__attribute__((noinline)) void* ralMemAlloc(std::uint32_t n) {
    const auto tag = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    return region_malloc_tagged(n == 0 ? 1 : n, tag);
}

void ralMemFree(void* p) { region_free(p); }

}  // namespace lorvana
