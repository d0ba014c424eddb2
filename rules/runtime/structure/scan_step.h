// One step of the scan: from the sync at which the scan stands, along the
// scan stream in the scan direction, across a gap onto the next sync or
// (when crossing is allowed) across a token onto its far sync, honouring
// the fences when asked.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// The unit after `unit` along `stream` in the scan direction (the sync's
// forward link rightward, its back link leftward), without flag bits; 0
// for none.
std::uint32_t scan_link(RuleContext* ctx, std::uint32_t unit, std::int32_t stream);
// The same from the scan position along the scan stream.
std::uint32_t scan_next_unit(RuleContext* ctx);
// A token's far sync in the scan direction: its right sync rightward, its
// left sync leftward.
std::uint32_t scan_far_sync(RuleContext* ctx, std::uint32_t token);

// Moves the scan onto `sync` after a successful step: scan_origin := 0 and
// the pass flags from fence index `fence_index` on are cleared.
void scan_move_to(RuleContext* ctx, std::uint32_t sync, std::int32_t fence_index);

// One step: 1 done, 0 not (no sync, blocked by a fence when `fenced`, no
// next unit, or a token ahead while `cross` is off; the scan stays).
std::int32_t scan_step(RuleContext* ctx, bool cross, bool fenced);

}  // namespace lorvana
