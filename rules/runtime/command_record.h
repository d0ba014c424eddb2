// The context's command record, as far as the engine context needs it: its
// creator and destroyer. The command-interface issue builds the whole
// record (callbacks, buffer devices, buffer pairs) behind the same calls.
//
// Threads: the thread that owns the context; the arena calls take the arena
// lock (innermost).
#pragma once

#include <cstdint>

#include "rules/runtime/rule_context.h"

namespace lorvana {

struct CommandRecord {
    std::int32_t control_value;
    std::int32_t started;
    std::int32_t ended;
    std::int32_t paused;
    std::int32_t busy;
    std::int32_t error_code;
};
static_assert(std::is_trivially_destructible_v<CommandRecord>);

// Makes the zeroed record and records it in the context: 0, or -2 when the
// arena refuses (the context's word stays 0).
int createCommandRecord(RuleContext* ctx);
// Zeroes and frees the record and clears the context's word; nothing
// without one.
void freeCommandRecord(RuleContext* ctx);

inline CommandRecord* command_of(RuleContext* ctx) {
    return static_cast<CommandRecord*>(region_address(ctx->command));
}

}  // namespace lorvana
