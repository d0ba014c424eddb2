/*
 * Searches the registry of pointer variables and sets up new ones, sharing the rule state's table
 * and innermost mark with the inline calls that open and close segments.
 */
#include "rules/runtime/pointers/pointer_registry.h"

#include <cstring>

#include "platform/region/region.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

bool ptrreg_holds(RuleContext* ctx, std::uint32_t variable) {
    const RuleState& state = rule_state_of(ctx);
    // Walk the segments from the innermost outward, skipping their markers.
    std::int32_t end = state.ptr_count;
    std::int32_t mark = state.ptr_mark;
    while (mark >= 0 && mark <= end) {
        for (std::int32_t i = mark; i < end; ++i) {
            if (state.ptr_registry[i] == variable) return true;
        }
        if (mark == 0) break;
        // With ptr_mark 4 and 6 slots in use, slots 4 and 5 are searched; slot 3 is the marker,
        // and if it holds 1, slots 1 and 2 come next.
        end = mark - 1;
        mark = static_cast<std::int32_t>(state.ptr_registry[end]);
    }
    return false;
}

std::int32_t push_ptr_init(RuleContext* ctx, void* variable) {
    if (variable == nullptr) return 0;
    auto* cell = static_cast<std::uint8_t*>(variable);
    const std::int16_t type = kTypeUnitRef;
    const std::uint32_t none = 0;
    std::memset(cell, 0, 8);
    std::memcpy(cell, &type, 2);
    std::memcpy(cell + 4, &none, 4);
    ptrreg_push(ctx, region_value(variable));
    return 0;
}

}  // namespace lorvana
