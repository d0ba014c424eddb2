// Changing the stream of a running scan: the scan moves across the
// coincident syncs ahead to one that lies on the new stream and goes on
// along that stream from there, in the same direction. Backtracking comes
// back to that sync and tries the next coincident one.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Runtime symbol 654: steps the scan across gaps (fences honoured, no token
// crossed) until its sync lies on the stream; pushes a scan alternative
// with the label and the scan position; sets the stream's pass flag through
// the fence map and makes it the scan stream. 0, or 1 when a step is
// refused before a sync of the stream is reached.
std::int32_t chstream(RuleContext* ctx, std::int16_t label, std::uint8_t stream);

}  // namespace lorvana
