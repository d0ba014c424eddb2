// Making the pointer variables follow a unit that was replaced: the global
// pointer variables of the context and every pointer variable registered by
// an active procedure (pointer_registry.h). A variable left unregistered
// (the registry was full) is not reached. No edit of the runtime calls it.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Calls `visit(cell, data)` for every registered pointer variable (the
// cell's region value), the innermost procedure's segment first, then each
// enclosing one outward; inside a segment in registration order. Marker
// slots are not visited. A damaged mark ends the walk.
void for_each_registered_pointer(RuleContext* ctx, void (*visit)(std::uint32_t cell, void* data), void* data);

// Every global pointer variable and every registered pointer variable that
// refers to `old_unit` is made to refer to `new_unit`.
void relocate_ptrs(RuleContext* ctx, std::uint32_t old_unit, std::uint32_t new_unit);

}  // namespace lorvana
