// The engine's default message callback: the reporter of every context's
// logical files, so that their reports go nowhere.
//
// Threads: any; no state.
#pragma once

namespace lorvana {

struct RuleContext;

// Takes (context, tag, printf format, the format's arguments) and does
// nothing.
void cmd_default_callback(RuleContext* ctx, const char* tag, const char* format, ...);

}  // namespace lorvana
