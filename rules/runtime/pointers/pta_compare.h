// Comparing the two stream pointers: whether lpta and rpta stand at the
// same position, which the rule program uses to test for an empty span.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Compares P and Q and stores 0 (same position) or 1 (different) as the
// rule state's last comparison result; answers 0, or 1 without storing
// anything when a pointer cannot be positioned (it has no unit). A pending
// pointer is positioned in place (its unit and move are updated, it stays
// pending). A pending pointer that comes to rest in a run of coincident
// syncs is at the same position as any sync of that run, and as a sync of
// another stream that lies between two syncs of the run.
std::int32_t pta_pair_compare(RuleContext* ctx, Pta& p, Pta& q);

// Runtime symbol 95: pta_pair_compare (lpta, rpta).
std::int32_t compare_ptas(RuleContext* ctx);

}  // namespace lorvana
