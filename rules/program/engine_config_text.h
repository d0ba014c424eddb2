// The built-in engine configuration text of the language: INI lines, each
// ended by a NUL byte instead of a line break, four line feeds between the
// two sections, and 0xFF and a NUL at the end.
#pragma once

#include <cstddef>

namespace lorvana {

extern const char kEngineConfigText[];
// Bytes of the text up to and including the final 0xFF (2280); the NUL
// after it is not counted.
extern const std::size_t kEngineConfigTextSize;

}  // namespace lorvana
