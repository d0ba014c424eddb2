// The value stack of a context: five slots in the RuvelHeader's block on
// which the compiled bodies push the operands of a comparison. A slot holds
// {value: 32 bits, of which a byte enumeration uses the first byte and a
// 16-bit value the first two; type: signed 16-bit}; only the scalar types
// -5 to -1 carry data, any other value is recorded by its type alone.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

inline constexpr std::int32_t kValueStackSlots = 5;
inline constexpr std::size_t kValueStackSlotSize = 8;

struct ValueSlot {
    std::uint8_t value[4];
    std::int16_t type;
    std::uint8_t reserved[2];
};
static_assert(sizeof(ValueSlot) == 8 && std::is_trivially_destructible_v<ValueSlot>);

// Pushes a copy of the value. A push beyond the fifth slot, or onto a
// context without a stack, aborts the rules instead of writing past the
// block.
void vpush(RuleContext* ctx, const TypedValue& value);
// Takes the top value: its type, and for the scalar types a data reference
// to the slot itself (valid until the next push), else no data. Popping an
// empty stack aborts the rules; should the abort return, `out` has no data
// and type 0.
void vpop(RuleContext* ctx, TypedValue& out);

// Scalar types that the stack (and a scratch value) carry in place.
inline bool is_scalar_type(std::int16_t type) { return type >= kTypeFixed && type <= kTypeByteEnum; }

// Gives back the value stack, clearing its reference.
void free_value_stack(RuleContext* ctx);

}  // namespace lorvana
