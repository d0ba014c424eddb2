// A constant of the rule program, by its index in the language's constant
// table (rules/data). Alone in its header so that the named constants the
// build generates from rules/data need nothing else.
#pragma once

#include <cstdint>

namespace lorvana {

struct Constant {
    std::uint16_t index;
};

}  // namespace lorvana
