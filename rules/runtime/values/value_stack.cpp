/*
 * Keeps a small last-in, first-out stack of scalar operands in a block reached through the
 * context's RuvelHeader. Pushing copies the bytes into a slot, while popping returns a pointer to
 * that slot. The top index is -1 when empty, and an overflow or underflow aborts the rules.
 */
#include "rules/runtime/values/value_stack.h"

#include <cstring>

#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel_header.h"

namespace lorvana {

namespace {

static_assert(sizeof(ValueSlot) == kValueStackSlotSize);

ValueSlot* stack_slots(RuleContext* ctx) { return static_cast<ValueSlot*>(region_address(ruvel_of(ctx).value_stack)); }

// Width 0 marks types recorded without data, such as tokens.
std::size_t scalar_width(std::int16_t type) {
    switch (type) {
        case kTypeByteEnum: return 1;
        case kTypeWordEnum:
        case kTypeInt16: return 2;
        case kTypeInt32:
        case kTypeFixed: return 4;
        default: return 0;
    }
}

}  // namespace

void vpush(RuleContext* ctx, const TypedValue& value) {
    RuvelHeader& h = ruvel_of(ctx);
    ValueSlot* slots = stack_slots(ctx);
    // The top index may reach 4 at most, so a sixth push stops here before the index moves.
    if (slots == nullptr || h.value_stack_top >= kValueStackSlots - 1) {
        rule_abort(ctx);
        return;
    }
    ++h.value_stack_top;
    ValueSlot& slot = slots[h.value_stack_top];
    slot.type = value.type;
    if (value.data == nullptr) return;
    // A copy of each width the compiler lays out, rather than a call.
    switch (scalar_width(value.type)) {
        case 4: std::memcpy(slot.value, value.data, 4); break;
        case 2: std::memcpy(slot.value, value.data, 2); break;
        case 1: std::memcpy(slot.value, value.data, 1); break;
        default: break;
    }
}

void vpop(RuleContext* ctx, TypedValue& out) {
    RuvelHeader& h = ruvel_of(ctx);
    ValueSlot* slots = stack_slots(ctx);
    // Set before the check, so the output is defined even if rule_abort returns.
    out = TypedValue{nullptr, 0, 0};
    if (slots == nullptr || h.value_stack_top < 0) {
        rule_abort(ctx);
        return;
    }
    ValueSlot& slot = slots[h.value_stack_top];
    --h.value_stack_top;
    out.type = slot.type;
    out.flag = 0;
    if (is_scalar_type(slot.type)) out.data = slot.value;
}

void free_value_stack(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    // The address is derived from the reference, so freeing must precede clearing.
    region_free(region_address(h.value_stack));
    h.value_stack = 0;
}

}  // namespace lorvana
