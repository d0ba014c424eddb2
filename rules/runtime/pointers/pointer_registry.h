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

#include "rules/runtime/context/rule_context.h"

namespace lorvana {

inline constexpr std::int32_t kPtrRegistryLimit = 999;

// Opens the segment of a procedure being entered: 1, or 0 (nothing
// changed) when 999 slots are in use.
std::int32_t ptrreg_mark(RuleContext* ctx);
// Appends `variable` (a region value) to the innermost segment: 1, or 0
// when 999 slots are in use.
std::int32_t ptrreg_push(RuleContext* ctx, std::uint32_t variable);
// Closes the innermost segment at procedure exit: 1, or 0 when the
// registry is empty (then nothing changes).
std::int32_t ptrreg_close(RuleContext* ctx);
// True when `variable` is registered in any segment.
bool ptrreg_holds(RuleContext* ctx, std::uint32_t variable);

// Symbol 143: the pointer variable := {type -6, unit 0}, registered while
// fewer than 999 slots are in use, else left unregistered. Answers 0.
std::int32_t push_ptr_init(RuleContext* ctx, void* variable);

}  // namespace lorvana
