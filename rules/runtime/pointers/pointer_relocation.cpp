#include "rules/runtime/pointers/pointer_relocation.h"

#include <cstring>

#include "rules/runtime/pointers/pointer_registry.h"
#include "rules/runtime/pointers/pta_primitives.h"

namespace lorvana {

namespace {

struct Relocation {
    std::uint32_t old_unit;
    std::uint32_t new_unit;
};

void relocate_cell(std::uint32_t cell, void* data) {
    const auto* r = static_cast<const Relocation*>(data);
    void* p = region_address(cell);
    if (p != nullptr && pointer_cell_unit(p) == r->old_unit) set_pointer_cell_unit(p, r->new_unit);
}

}  // namespace

void for_each_registered_pointer(RuleContext* ctx, void (*visit)(std::uint32_t cell, void* data), void* data) {
    const RuleState& st = rule_state_of(ctx);
    std::int32_t end = st.ptr_count;
    std::int32_t mark = st.ptr_mark;
    if (end < 0 || end > kPtrRegistryLimit) return;
    // Each segment is [mark, end); its marker slot, at mark - 1, holds the
    // enclosing segment's mark. Marks only ever decrease outward. Slots
    // from 0 with no marker were registered while no procedure ran.
    while (mark >= 0 && mark <= end) {
        for (std::int32_t i = mark; i < end; ++i) visit(st.ptr_registry[i], data);
        if (mark == 0) return;
        end = mark - 1;
        const auto previous = static_cast<std::int32_t>(st.ptr_registry[end]);
        if (previous > end) return;
        mark = previous;
    }
}

void relocate_ptrs(RuleContext* ctx, std::uint32_t old_unit, std::uint32_t new_unit) {
    Relocation r{old_unit, new_unit};
    // The table names each global twice; the first half holds every one.
    const auto* globals = static_cast<const VariableEntry*>(region_address(ctx->pointer_table));
    const std::int32_t count = ctx->pointer_table_length / 2;
    for (std::int32_t i = 0; globals != nullptr && i < count; ++i) {
        std::uint32_t unit;
        std::memcpy(&unit, globals[i].value, 4);
        if (unit == old_unit) std::memcpy(globals[i].value, &new_unit, 4);
    }
    for_each_registered_pointer(ctx, relocate_cell, &r);
}

}  // namespace lorvana
