// The part of the engine context that the multi-stream structure uses: the
// rule state's abort flag and landing, the flags that steer how syncs are
// inserted, the scan position, the structure-changed word, the stream count
// and the RuvelHeader. The full context, its parts and their life are built
// on this record by the engine context; the structure reads only these
// fields.
//
// Every reference from the context to its parts is a region value.
//
// Threads: the context belongs to the thread that runs the rule program;
// only the abort flag may be written from another thread (stop, pause and
// interrupt), hence atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/region.h"
#include "rules/runtime/pta.h"

namespace lorvana {

struct RuvelHeader;

struct RuleState {
    std::atomic<std::int32_t> abort_flag;  // nonzero once the rules were aborted or asked to stop
    std::uint32_t landing;           // key of the running procedure's landing; 0 when none runs
    std::uint32_t scan_unit;         // scan position: the sync at which the scan stands
    std::uint8_t scan_stream;
    std::uint8_t scan_right;         // 1 rightward, 0 leftward
    std::uint8_t scan_origin;        // 1 while the scan has not left its starting sync
    std::int8_t cmp_result;
    std::int32_t sync_context_check; // while set, inserting a sync runs the checks on it
    std::int32_t sync_order_kept;    // while set, the sync chain is kept in sentence order
    std::uint32_t nonseq_flags;      // region value: one byte per stream, 1 = non-sequential
    std::int32_t fresh_structure;    // 1 after the begin and end syncs were rebuilt
    std::int32_t sync_fwd_base;      // stream count + 6
};
static_assert(std::is_trivially_destructible_v<RuleState>);

struct StatusRecord {
    std::int32_t structure_changed;  // 1 after any edit of the structure
};

struct RuleContext {
    Pta lpta;
    Pta rpta;
    std::uint32_t status;      // region value of the StatusRecord
    std::uint32_t rule_state;  // region value of the RuleState
    std::uint32_t ruvel;       // region value of the RuvelHeader
    std::uint8_t stream_count;
};
static_assert(std::is_trivially_destructible_v<RuleContext>);

inline RuleState& rule_state_of(RuleContext* ctx) {
    return *static_cast<RuleState*>(region_address(ctx->rule_state));
}
inline RuvelHeader& ruvel_of(RuleContext* ctx) {
    return *static_cast<RuvelHeader*>(region_address(ctx->ruvel));
}
inline void mark_structure_changed(RuleContext* ctx) {
    static_cast<StatusRecord*>(region_address(ctx->status))->structure_changed = 1;
}
inline std::uint8_t* nonseq_flags_of(RuleContext* ctx) {
    return static_cast<std::uint8_t*>(region_address(rule_state_of(ctx).nonseq_flags));
}
inline bool stream_nonseq(RuleContext* ctx, int s) {
    const std::uint8_t* flags = nonseq_flags_of(ctx);
    return flags != nullptr && flags[s] != 0;
}

}  // namespace lorvana
