// The context's logical-file table, as far as the engine context needs it:
// its creator and destroyer, the stop-request word, the stop hook, and the
// logical-file set-up that the engine's first start runs. The logical-file
// issue builds the table's rows, devices and files behind the same calls.
//
// Threads: the thread that owns the context, except the stop-request word,
// which the stop and pause paths write from other threads (atomic). The
// arena calls take the arena lock (innermost).
#pragma once

#include <atomic>
#include <cstdint>

#include "rules/runtime/rule_context.h"

namespace lorvana {

using StopHook = void (*)(RuleContext* ctx);

struct LogicalFileTable {
    std::atomic<std::int32_t> stop_request;  // nonzero while output is stopped or paused
    StopHook stop_hook;                      // registered once; nothing calls it
};
static_assert(std::is_trivially_destructible_v<LogicalFileTable>);

// Makes the zeroed table and records it in the context: 0, or -2 when the
// arena refuses (the context's word stays 0).
int createLogicalFileTable(RuleContext* ctx);
// Zeroes and frees the table and clears the context's word; nothing
// without one.
void freeLogicalFileTable(RuleContext* ctx);

// Stores the hook unless one is stored: 1, else 0 (also without a table).
int setIOStopHook(RuleContext* ctx, StopHook hook);
std::int32_t ioStopRequested(RuleContext* ctx);
void ioSetStopRequest(RuleContext* ctx, std::int32_t request);

// Prepares a context for its first run: registers the stop hook (fails
// when one is registered), sets the rule state for a fresh structure, and
// runs the structure's set-up, the begin and end syncs and the dictionary
// links. 1, or 0 at the first step that fails. The arguments are not used.
int setup_logical_files(RuleContext* ctx, int argc, const char* const* argv);

inline LogicalFileTable* logical_files_of(RuleContext* ctx) {
    return static_cast<LogicalFileTable*>(region_address(ctx->logical_files));
}

}  // namespace lorvana
