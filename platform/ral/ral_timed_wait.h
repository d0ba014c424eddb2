// A wait on a manual-reset event of the ral layer that gives up after a
// limit: for a client that polls and wants to be woken as soon as there is
// something to poll for, but no later than its poll period.
//
// Threads: any thread; blocks with no lock held.
#pragma once

#include <cstdint>

#include "platform/ral/ral.h"

namespace lorvana {

inline constexpr int kRalTimedOut = 1;

// Waits until the event is set, but at most limit_ms (negative counts as
// 0): kRalOk = set, kRalTimedOut = the limit passed first, kRalError = key
// unknown or not an event. Not traced: it runs once per poll period.
int ralEventWaitAtMost(RalHandleRequest* request, std::int32_t limit_ms);

}  // namespace lorvana
