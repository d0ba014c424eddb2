// A rule context's global cells, read and written by tests that drive the
// rules from outside: pointer globals by the sync they hold, short globals
// by their value.
#pragma once

#include <cstdint>

#include "rules/program/global_registry.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana::test {

inline void* global_cell(RuleContext* ctx, const GlobalEntry& g) {
    return reinterpret_cast<std::uint8_t*>(ctx) + g.offset;
}
inline std::uint32_t pointer_of(RuleContext* ctx, const GlobalEntry& g) {
    return pointer_cell_unit(global_cell(ctx, g));
}
inline void set_pointer(RuleContext* ctx, const GlobalEntry& g, std::uint32_t at) {
    set_pointer_cell_unit(global_cell(ctx, g), at);
}
inline std::int16_t short_global(RuleContext* ctx, const GlobalEntry& g) {
    return cell_read16(static_cast<std::uint8_t*>(global_cell(ctx, g)) + kCellShortAt);
}
inline void set_short_global(RuleContext* ctx, const GlobalEntry& g, std::int16_t v) {
    cell_write16(static_cast<std::uint8_t*>(global_cell(ctx, g)) + kCellShortAt, v);
}

}  // namespace lorvana::test
