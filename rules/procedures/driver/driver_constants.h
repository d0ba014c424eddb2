// What the driver's procedures count on besides the rule data: the number
// of streams, which the walks over every stream run to.
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr std::uint8_t kStreamTotal = 9;

}  // namespace lorvana
