// The hook that the logical-file set-up calls first: the audio-device side
// has nothing to prepare, since speech leaves the engine through the output
// record's sample callback.
//
// Threads: the thread that starts the engine; no state.
#pragma once

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Does nothing.
void initializeIOHook(RuleContext* ctx);

}  // namespace lorvana
