// The registry of pointer variables: the region values of the pointer
// variables of the active procedures, so that they follow a unit that is
// replaced. One segment per active procedure: a marker slot holding the
// previous ptr_mark, then the procedure's registered variables; ptr_mark
// is the index just after the innermost marker. At most 999 slots are in
// use (kPtrRegistryLimit).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::int32_t kPtrRegistryLimit = 999;

// Inline, the three below: every procedure's entry and exit opens and
// closes a segment, and its bindings push to it. The protocol, which holds
// the rule state already, passes it instead of the context.

// Opens the segment of a procedure being entered: 1, or 0 (nothing
// changed) when 999 slots are in use.
inline std::int32_t ptrreg_mark(RuleState& state) {
    if (state.ptr_count >= kPtrRegistryLimit) return 0;
    state.ptr_registry[state.ptr_count] = static_cast<std::uint32_t>(state.ptr_mark);
    state.ptr_count += 1;
    state.ptr_mark = state.ptr_count;
    return 1;
}
inline std::int32_t ptrreg_mark(RuleContext* ctx) { return ptrreg_mark(rule_state_of(ctx)); }
// Appends `variable` (a region value) to the innermost segment: 1, or 0
// when 999 slots are in use.
inline std::int32_t ptrreg_push(RuleContext* ctx, std::uint32_t variable) {
    RuleState& state = rule_state_of(ctx);
    if (state.ptr_count >= kPtrRegistryLimit) return 0;
    state.ptr_registry[state.ptr_count] = variable;
    state.ptr_count += 1;
    return 1;
}
// Closes the innermost segment at procedure exit: 1, or 0 when the
// registry is empty (then nothing changes).
inline std::int32_t ptrreg_close(RuleState& state) {
    if (state.ptr_count <= 0) return 0;
    const std::int32_t marker = state.ptr_mark - 1;
    if (marker < 0 || marker >= kPtrRegistryLimit) [[unlikely]] {
        // No segment is open: a count without a marker is emptied rather
        // than read below the table.
        state.ptr_count = 0;
        state.ptr_mark = 0;
        return 1;
    }
    state.ptr_count = marker;
    state.ptr_mark = static_cast<std::int32_t>(state.ptr_registry[marker]);
    return 1;
}
inline std::int32_t ptrreg_close(RuleContext* ctx) { return ptrreg_close(rule_state_of(ctx)); }
// True when `variable` is registered in any segment.
bool ptrreg_holds(RuleContext* ctx, std::uint32_t variable);

// Symbol 143: the pointer variable := {type -6, unit 0}, registered while
// fewer than 999 slots are in use, else left unregistered. Answers 0.
std::int32_t push_ptr_init(RuleContext* ctx, void* variable);

}  // namespace lorvana
