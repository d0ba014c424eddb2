// One attempt at an anonymous private read-write mapping.
#pragma once

#include <cstddef>

namespace lorvana {

// Without a hint: anywhere. With a hint: exactly there if the system allows
// it without replacing a mapping, else wherever the system puts it, but only
// if the mapping then ends at or below 0x7fffffff. Null when refused.
void* region_map(void* hint, std::size_t length);

}  // namespace lorvana
