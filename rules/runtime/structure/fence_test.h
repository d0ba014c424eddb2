// The fence test of a scan step: whether the scan may leave its sync, given
// the running procedure's fence list, fence map and pass flags (the
// context's current ones) and the fence bits of the sync.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// The three fence arrays in force (the running procedure's).
inline std::uint8_t* fence_list_of(RuleContext* ctx) {
    return static_cast<std::uint8_t*>(region_address(ctx->fence_list));
}
inline std::uint8_t* fence_map_of(RuleContext* ctx) {
    return static_cast<std::uint8_t*>(region_address(ctx->fence_map));
}
inline std::uint8_t* pass_flags_of(RuleContext* ctx) {
    return static_cast<std::uint8_t*>(region_address(ctx->pass_flags));
}

// Answers 1 when the scan along `scan_stream` may not leave `sync` (the
// sync lies on a fenced stream, or carries an unpassed fence bit of a
// fenced stream other than the scan stream); `*out` is the fence index at
// which the test stopped (the fence count when it passed). Disabled, with
// no fences, or while the scan has not left its starting sync: 0, *out 0.
// Pass flags it meets are consumed.
std::int32_t fence_blocks(RuleContext* ctx, std::uint32_t sync, std::int32_t scan_stream,
                          bool enabled, std::int32_t* out);

// Clears the pass flags from fence index `from` to the end of the list.
void clear_pass_flags_from(RuleContext* ctx, std::int32_t from);

}  // namespace lorvana
