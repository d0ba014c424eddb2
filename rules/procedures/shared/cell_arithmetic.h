// The compiled arithmetic on 16-bit target cells that many bodies share:
// an addition kept to 16 bits, announced so that a test can undo it. It
// does not guard the markers -1 and -2 that some targets hold: a body that
// must keep them tests for them first.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/program/rule_body.h"

namespace lorvana::cell_arithmetic {

// v := v + n, as a 16-bit cell keeps it.
inline void add_to(RuleBody& b, Var v, std::int32_t n) { b.assign(v, fixed_point::to_short(b.read(v) + n)); }

}  // namespace lorvana::cell_arithmetic
