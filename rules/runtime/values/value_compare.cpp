/*
 * Orders two typed values and leaves -1, 0 or 1 in the rule state's cmp_result, from which the
 * test functions derive their answers. A comparison therefore has to come before its test on the
 * same context. A numeric pair without a branch, or a value without data, leaves the earlier
 * result standing, and the next test answers from that.
 */
#include "rules/runtime/values/value_compare.h"


#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/values/value_assign.h"

namespace lorvana {

namespace {

template <typename T>
std::int8_t sign_of(T a, T b) {
    // Compares instead of subtracting, so 32-bit values far apart cannot overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

void compare_values(RuleContext* ctx, const TypedValue& a, const TypedValue& b) {
    std::int8_t& r = rule_state_of(ctx).cmp_result;
    if (a.data == nullptr || b.data == nullptr) return;
    switch (a.type) {
        case kTypeByteEnum:
            r = sign_of(*static_cast<const std::uint8_t*>(a.data), *static_cast<const std::uint8_t*>(b.data));
            return;
        case kTypeWordEnum: r = sign_of(cell_read16(a.data), cell_read16(b.data)); return;
        case kTypeInt32:
            if (b.type == kTypeInt32) r = sign_of(cell_read32(a.data), cell_read32(b.data));
            // The template argument is spelled out because the two reads differ in type and
            // deduction would fail.
            if (b.type == kTypeInt16) r = sign_of<std::int32_t>(cell_read32(a.data), cell_read16(b.data));
            return;
        case kTypeInt16:
            if (b.type == kTypeInt32) r = sign_of<std::int32_t>(cell_read16(a.data), cell_read32(b.data));
            if (b.type == kTypeInt16) r = sign_of(cell_read16(a.data), cell_read16(b.data));
            return;
        case kTypeFixed:
            if (b.type == kTypeFixed) r = sign_of(cell_read32(a.data), cell_read32(b.data));
            // Fixed 15000 against integer 2 compares 15000 with 20000 and gives -1; the scaling
            // wraps for integers beyond 214748 either way.
            if (b.type == kTypeInt32) r = sign_of(cell_read32(a.data), int_to_fixed(cell_read32(b.data)));
            return;
        // References are only equal or not: a difference gives 1, so testgt holds whichever is
        // larger.
        case kTypeUnitRef: r = cell_read32(a.data) == cell_read32(b.data) ? 0 : 1; return;
        default:
            if (a.type < 0 || a.type >= kStreamCount) return;
            if (b.type != a.type) {
                r = 1;
                return;
            }
            {
                const auto* x = static_cast<const std::uint8_t*>(a.data);
                const auto* y = static_cast<const std::uint8_t*>(b.data);
                const std::uint32_t size = stream_descriptor(a.type).unit_size;
                // Stands when the bytes match throughout; otherwise the first differing byte
                // decides, unsigned, so the order follows the storage layout and not the field
                // values.
                r = 0;
                for (std::uint32_t i = 0; i < size; ++i) {
                    if (x[i] != y[i]) {
                        r = x[i] < y[i] ? -1 : 1;
                        return;
                    }
                }
            }
            return;
    }
}

// These answer 0 when the condition holds and 1 when it does not.
std::int32_t testeq(RuleContext* ctx) { return rule_state_of(ctx).cmp_result == 0 ? 0 : 1; }
std::int32_t testneq(RuleContext* ctx) { return rule_state_of(ctx).cmp_result != 0 ? 0 : 1; }
std::int32_t testgt(RuleContext* ctx) { return rule_state_of(ctx).cmp_result == 1 ? 0 : 1; }
std::int32_t testge(RuleContext* ctx) { return rule_state_of(ctx).cmp_result >= 0 ? 0 : 1; }
std::int32_t testlt(RuleContext* ctx) { return rule_state_of(ctx).cmp_result == -1 ? 0 : 1; }
std::int32_t testle(RuleContext* ctx) { return rule_state_of(ctx).cmp_result <= 0 ? 0 : 1; }

}  // namespace lorvana
