/*
 * Carries out the rule program's operations on typed values: operands are pushed onto the
 * context's stack or resolved from variable cells, then compared or assigned. Comparisons leave a
 * sign in the rule state's cmp_result, and the relation tests turn that sign into their answer. A
 * variable is resolved while its field selector still stands, and the selector is reset only
 * afterwards. Assignments save the old value before they write, since the undo record must hold
 * what was there. Constants travel in a four-byte scratch on the caller's frame, which must
 * outlive the push or assignment that reads it.
 */
#include "rules/runtime/values/value_primitives.h"

#include <cstring>

#include "rules/runtime/backtracking/bssave_var.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/unit_record.h"
#include "rules/runtime/values/value_assign.h"
#include "rules/runtime/values/value_compare.h"
#include "rules/runtime/values/value_stack.h"

namespace lorvana {

namespace {

// A scalar held by the primitive itself, seen as a TypedValue.
struct Scratch {
    // Room for the widest scalar. value() hands out a pointer into these bytes, so the Scratch
    // must stay alive for as long as the TypedValue is used.
    std::uint8_t bytes[4];
    TypedValue value(std::int16_t type) { return TypedValue{bytes, type, 0}; }
};

template <typename T>
Scratch scratch_of(T v) {
    // A wider T would make the memcpy below run past the four bytes; a narrower one fills the
    // first bytes and leaves the rest zero.
    static_assert(sizeof(T) <= 4);
    Scratch s{{0, 0, 0, 0}};
    std::memcpy(s.bytes, &v, sizeof(T));
    return s;
}

// Must run before the value is overwritten, because it records the present contents.
void save_for_undo(RuleContext* ctx, const TypedValue& v) {
    if (rule_state_of(ctx).undo_saving != 0) bssave_var(ctx, v);
}

// vpush copies a scalar into its slot, so the caller's Scratch may go out of scope as soon as this
// returns.
std::int32_t push_value(RuleContext* ctx, const TypedValue& v) {
    vpush(ctx, v);
    return 0;
}

enum class Relation { eq, neq, lt, le, gt, ge };

// Reads the sign left by the latest comparison, so nothing that compares may come in between. The
// answer is inverted against ordinary truth: with cmp_result = -1, Relation::le makes ok true and
// the function returns 0.
std::int32_t holds(RuleContext* ctx, Relation r) {
    const std::int8_t c = rule_state_of(ctx).cmp_result;
    bool ok = false;
    switch (r) {
        case Relation::eq: ok = c == 0; break;
        case Relation::neq: ok = c != 0; break;
        case Relation::lt: ok = c < 0; break;
        case Relation::le: ok = c <= 0; break;
        case Relation::gt: ok = c > 0; break;
        case Relation::ge: ok = c >= 0; break;
    }
    return ok ? 0 : 1;
}

// Pops a (the value pushed last), then b, and compares a with b.
void pop_two_and_compare(RuleContext* ctx) {
    // The popped values point into the stack slots themselves. Both stay readable up to the
    // compare because nothing is pushed after the pops.
    TypedValue a;
    TypedValue b;
    vpop(ctx, a);
    vpop(ctx, b);
    compare_values(ctx, a, b);
}

// With int16 5 pushed first and int16 3 second, a is 3 and b is 5, so cmp_result becomes -1 and
// Relation::lt answers 0.
std::int32_t stack_test(RuleContext* ctx, Relation r) {
    pop_two_and_compare(ctx);
    return holds(ctx, r);
}

// The variable, then k, go through the stack: k is the left operand.
std::int32_t variable_test(RuleContext* ctx, void* variable, const TypedValue& k, Relation r) {
    vpush(ctx, resolve_ref(variable));
    // The push has already taken the value, so dropping the field choice here cannot change the
    // operand.
    reset_field_selector(variable);
    // k goes on top and is therefore popped first, as a. With 7 in an int32 variable and an int16
    // k of 10, the sign of 10 - 7 is 1, so gt and ge hold while lt fails.
    vpush(ctx, k);
    pop_two_and_compare(ctx);
    return holds(ctx, r);
}

std::int32_t variable_test_i(RuleContext* ctx, void* variable, std::int16_t k, Relation r) {
    Scratch s = scratch_of(k);
    return variable_test(ctx, variable, s.value(kTypeInt16), r);
}

std::int32_t variable_test_l(RuleContext* ctx, void* variable, std::int32_t k, Relation r) {
    Scratch s = scratch_of(k);
    return variable_test(ctx, variable, s.value(kTypeInt32), r);
}

void write_cell32(void* cell, std::int32_t v) { std::memcpy(static_cast<std::uint8_t*>(cell) + kCellValueAt, &v, 4); }
void write_cell16(void* cell, std::int32_t v) {
    // Keeps the low 16 bits only: 70000 is stored as 70000 - 65536 = 4464. The 16-bit value also
    // has its own offset in the cell, so this write cannot be swapped for write_cell32.
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    std::memcpy(static_cast<std::uint8_t*>(cell) + kCellShortAt, &low, 2);
}

// Rebuilds a token variable's unit from a name value.
std::int32_t set_token_from_name(RuleContext* ctx, void* variable, std::int32_t name) {
    const std::int16_t stream = cell_type(variable);
    // The cell's type doubles as the stream number. A cell that holds no token of a known stream
    // is left as it is, and the answer is still 0.
    if (stream >= 0 && stream < kStreamCount) {
        // Saved under the stream number, as a whole token and not as one field, because the call
        // below rebuilds the complete unit at this address.
        save_for_undo(ctx, TypedValue{static_cast<std::uint8_t*>(variable) + kCellUnitDataAt, stream, 0});
        make_unit_record(stream_descriptor(stream), static_cast<std::uint8_t*>(variable) + kCellUnitDataAt,
                         static_cast<std::uint32_t>(name));
    }
    reset_field_selector(variable);
    return 0;
}

// The value of a resolved scalar as a 32-bit number (enumerations
// unsigned); 0 without data or for other types.
std::int32_t scalar_number(const TypedValue& v) {
    if (v.data == nullptr) return 0;
    switch (v.type) {
        // Read unsigned, so a byte of 200 gives 200 and not -56.
        case kTypeByteEnum: return *static_cast<const std::uint8_t*>(v.data);
        case kTypeWordEnum: {
            std::uint16_t x;
            std::memcpy(&x, v.data, 2);
            return x;
        }
        case kTypeInt16:
        case kTypeInt32: return integer_value(v);
        // The stored number is returned without scaling: a fixed-point 1.5, held as 15000, gives
        // 15000.
        case kTypeFixed:
        case kTypeUnitRef: {
            std::int32_t x;
            std::memcpy(&x, v.data, 4);
            return x;
        }
        default: return 0;
    }
}

}  // namespace

std::int32_t npush_s(RuleContext* ctx, std::uint8_t value) {
    Scratch s = scratch_of(value);
    return push_value(ctx, s.value(kTypeByteEnum));
}
std::int32_t npush_s16(RuleContext* ctx, std::uint16_t value) {
    Scratch s = scratch_of(value);
    return push_value(ctx, s.value(kTypeWordEnum));
}
std::int32_t npush_i(RuleContext* ctx, std::int16_t value) {
    Scratch s = scratch_of(value);
    return push_value(ctx, s.value(kTypeInt16));
}
std::int32_t npush_lng(RuleContext* ctx, std::int32_t value) {
    Scratch s = scratch_of(value);
    return push_value(ctx, s.value(kTypeInt32));
}
// The caller passes the number already scaled, so 2.5 arrives as 25000 and is only tagged as
// fixed-point here.
std::int32_t npush_f(RuleContext* ctx, std::int32_t value) {
    Scratch s = scratch_of(value);
    return push_value(ctx, s.value(kTypeFixed));
}
// The stack receives a copy of a scalar, so later writes to the variable do not alter the operand.
// A whole token puts only its type on the stack.
std::int32_t npush_v(RuleContext* ctx, void* variable) {
    vpush(ctx, resolve_ref(variable));
    reset_field_selector(variable);
    return 0;
}
std::int32_t npush_vf(RuleContext* ctx, void* variable) { return npush_v(ctx, variable); }

std::int32_t npop(RuleContext* ctx, void* variable) {
    // popped refers to the stack slot, so the assignment has to be finished before anything is
    // pushed again.
    TypedValue popped;
    vpop(ctx, popped);
    const TypedValue d = resolve_ref(variable);
    // Comes before assign_value, which replaces the contents that undo needs.
    save_for_undo(ctx, d);
    assign_value(d, popped);
    reset_field_selector(variable);
    return 0;
}

std::int32_t ncompare_s(RuleContext* ctx, std::uint8_t b) {
    TypedValue popped;
    vpop(ctx, popped);
    // A popped token has a type but no data, so there is no byte to compare and cmp_result keeps
    // its value.
    if (popped.data == nullptr) return 0;
    const std::uint8_t v = *static_cast<const std::uint8_t*>(popped.data);
    std::int8_t& r = rule_state_of(ctx).cmp_result;
    // The operand order depends on the popped type: with first byte 7 and b = 9, a byte
    // enumeration gives -1 and any other scalar gives 1.
    if (popped.type == kTypeByteEnum) {
        r = v > b ? 1 : (v < b ? -1 : 0);
    } else {
        r = b > v ? 1 : (b < v ? -1 : 0);
    }
    return 0;
}

std::int32_t pop_compare(RuleContext* ctx) {
    pop_two_and_compare(ctx);
    return 0;
}

// Both references are resolved before either selector is reset. If a and b are the same cell, an
// early reset would make the second resolve see a different field choice.
std::int32_t compare_variables(RuleContext* ctx, void* a, void* b) {
    compare_values(ctx, resolve_ref(a), resolve_ref(b));
    reset_field_selector(a);
    reset_field_selector(b);
    return 0;
}

// These six differ only in the relation. Each consumes both operands, so a second test on the same
// values needs them pushed again.
std::int32_t if_testeq(RuleContext* ctx) { return stack_test(ctx, Relation::eq); }
std::int32_t if_testneq(RuleContext* ctx) { return stack_test(ctx, Relation::neq); }
std::int32_t if_testlt(RuleContext* ctx) { return stack_test(ctx, Relation::lt); }
std::int32_t if_testle(RuleContext* ctx) { return stack_test(ctx, Relation::le); }
std::int32_t if_testgt(RuleContext* ctx) { return stack_test(ctx, Relation::gt); }
std::int32_t if_testge(RuleContext* ctx) { return stack_test(ctx, Relation::ge); }

// The constant is tagged int16 here and int32 in the _l group below, and compare_values picks its
// rule by that type because k is the left operand.
std::int32_t if_testeq_v_i(RuleContext* ctx, void* v, std::int16_t k) { return variable_test_i(ctx, v, k, Relation::eq); }
std::int32_t if_testneq_v_i(RuleContext* ctx, void* v, std::int16_t k) { return variable_test_i(ctx, v, k, Relation::neq); }
std::int32_t if_testlt_v_i(RuleContext* ctx, void* v, std::int16_t k) { return variable_test_i(ctx, v, k, Relation::lt); }
std::int32_t if_testgt_v_i(RuleContext* ctx, void* v, std::int16_t k) { return variable_test_i(ctx, v, k, Relation::gt); }
std::int32_t if_testge_v_i(RuleContext* ctx, void* v, std::int16_t k) { return variable_test_i(ctx, v, k, Relation::ge); }
std::int32_t if_testle_v_i(RuleContext* ctx, void* v, std::int16_t k) { return variable_test_i(ctx, v, k, Relation::le); }

std::int32_t if_testeq_v_l(RuleContext* ctx, void* v, std::int32_t k) { return variable_test_l(ctx, v, k, Relation::eq); }
std::int32_t if_testneq_v_l(RuleContext* ctx, void* v, std::int32_t k) { return variable_test_l(ctx, v, k, Relation::neq); }
std::int32_t if_testlt_v_l(RuleContext* ctx, void* v, std::int32_t k) { return variable_test_l(ctx, v, k, Relation::lt); }
std::int32_t if_testgt_v_l(RuleContext* ctx, void* v, std::int32_t k) { return variable_test_l(ctx, v, k, Relation::gt); }
std::int32_t if_testge_v_l(RuleContext* ctx, void* v, std::int32_t k) { return variable_test_l(ctx, v, k, Relation::ge); }
std::int32_t if_testle_v_l(RuleContext* ctx, void* v, std::int32_t k) { return variable_test_l(ctx, v, k, Relation::le); }

// compare_variables returns 0 whatever the outcome, so the answer has to be read from cmp_result.
std::int32_t testeq_tvars(RuleContext* ctx, void* a, void* b) {
    compare_variables(ctx, a, b);
    return rule_state_of(ctx).cmp_result == 0 ? 0 : 1;
}

std::int32_t testneq_tvars(RuleContext* ctx, void* a, void* b) {
    compare_variables(ctx, a, b);
    return rule_state_of(ctx).cmp_result != 0 ? 0 : 1;
}

std::int32_t test_sign(RuleContext* /*ctx*/, void* variable) {
    const TypedValue v = resolve_ref(variable);
    reset_field_selector(variable);
    // The type and data checks come first, so integer_value is reached only for an integer that
    // has data.
    return is_integer_type(v.type) && v.data != nullptr && integer_value(v) < 0 ? 1 : 0;
}

std::int32_t move_i(RuleContext* ctx, void* variable, std::int16_t v) {
    const TypedValue d = resolve_ref(variable);
    // Done ahead of the switch, so a cell type that ends in the abort below has been handed to
    // undo saving as well.
    save_for_undo(ctx, d);
    // The choice goes by the type of the cell, not by that of the resolved value d. The scalar
    // branches write straight into the cell, and only a token goes through d, which stands for the
    // selected field.
    switch (cell_type(variable)) {
        case kTypeUnitRef:
        case kTypeInt32: write_cell32(variable, v); break;
        // An integer 3 is stored as 30000 in a fixed-point cell.
        case kTypeFixed: write_cell32(variable, int_to_fixed(v)); break;
        case kTypeInt16: write_cell16(variable, v); break;
        default:
            // Negative types that reach this point have no conversion here. The early return
            // leaves the cell unwritten and the selector untouched; types from 0 up are tokens and
            // go on to the typed assignment.
            if (cell_type(variable) < 0) {
                rule_abort(ctx);
                return 1;
            }
            {
                Scratch s = scratch_of(v);
                assign_value(d, s.value(kTypeInt16));
            }
            break;
    }
    reset_field_selector(variable);
    return 0;
}

// Works like move_i, but the save sits inside the branches, so a cell type that aborts is never
// handed to undo saving. Fixed-point has no case of its own and therefore ends in the abort.
std::int32_t move_l(RuleContext* ctx, void* variable, std::int32_t v) {
    const TypedValue d = resolve_ref(variable);
    switch (cell_type(variable)) {
        case kTypeUnitRef:
        case kTypeInt32: save_for_undo(ctx, d); write_cell32(variable, v); break;
        case kTypeInt16: save_for_undo(ctx, d); write_cell16(variable, v); break;
        default:
            if (cell_type(variable) < 0) {
                rule_abort(ctx);
                return 1;
            }
            save_for_undo(ctx, d);
            {
                Scratch s = scratch_of(v);
                assign_value(d, s.value(kTypeInt32));
            }
            break;
    }
    reset_field_selector(variable);
    return 0;
}

std::int32_t move_f(RuleContext* ctx, void* variable, std::int32_t v) {
    const TypedValue d = resolve_ref(variable);
    save_for_undo(ctx, d);
    switch (cell_type(variable)) {
        // Integer cells get the whole part: 25000 stands for 2.5 and is stored as 2. The
        // fixed-point case below stores v unchanged.
        case kTypeInt16: write_cell16(variable, fixed_to_int(v)); break;
        case kTypeInt32:
        case kTypeUnitRef: write_cell32(variable, fixed_to_int(v)); break;
        case kTypeFixed: write_cell32(variable, v); break;
        default:
            if (cell_type(variable) < 0) {
                rule_abort(ctx);
                return 1;
            }
            {
                Scratch s = scratch_of(v);
                assign_value(d, s.value(kTypeFixed));
            }
            break;
    }
    reset_field_selector(variable);
    return 0;
}

// Has to be called before the body's own write to the cell; called afterwards, it would save the
// new value as the old one.
std::int32_t c_assvar(RuleContext* ctx, void* variable) {
    save_for_undo(ctx, resolve_ref(variable));
    reset_field_selector(variable);
    return 0;
}

std::int32_t copyvar(RuleContext* ctx, void* destination, void* source) {
    const TypedValue d = resolve_ref(destination);
    // The destination is saved before the assignment and both selectors are reset after it, so
    // copying one field of a token onto another through separate references works with both
    // choices intact.
    save_for_undo(ctx, d);
    assign_value(d, resolve_ref(source));
    reset_field_selector(destination);
    reset_field_selector(source);
    return 0;
}

std::int32_t settvar_i(RuleContext* ctx, void* variable, std::int32_t v) { return set_token_from_name(ctx, variable, v); }
std::int32_t settvar_s(RuleContext* ctx, void* variable, std::int32_t v) { return set_token_from_name(ctx, variable, v); }
std::int32_t settvar_l(RuleContext* ctx, void* variable, std::int32_t v) { return set_token_from_name(ctx, variable, v); }
std::int32_t settvar_w(RuleContext* ctx, void* variable, std::int32_t v) { return set_token_from_name(ctx, variable, v); }
// The name is reduced to a plain number before the unit is rebuilt, so the result does not depend
// on the name's cell surviving the rebuild.
std::int32_t settvar_v(RuleContext* ctx, void* variable, void* name) {
    const std::int32_t v = scalar_number(resolve_ref(name));
    reset_field_selector(name);
    return set_token_from_name(ctx, variable, v);
}

std::int32_t clear_selector(RuleContext* /*ctx*/, void* variable) {
    reset_field_selector(variable);
    return 0;
}
std::int32_t clear_selector_twin(RuleContext* ctx, void* variable) { return clear_selector(ctx, variable); }
void tvar_clear(void* variable) { reset_field_selector(variable); }

std::int32_t pause(RuleContext* /*ctx*/) { return 0; }
std::int32_t empty_entry(RuleContext* /*ctx*/) { return 0; }
std::int32_t empty_entry_twin(RuleContext* /*ctx*/) { return 0; }
// Unlike its neighbours it returns 1, which a caller reads as a failed test.
std::int32_t answer_one(RuleContext* /*ctx*/) { return 1; }
std::int32_t set_proc_flag(RuleContext* ctx) {
    rule_state_of(ctx).proc_flag = 1;
    return 0;
}

}  // namespace lorvana
