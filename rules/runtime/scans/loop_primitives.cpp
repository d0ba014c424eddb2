/*
 * Starts, advances and tests the loops of the rule program. The stream loops share one path: start
 * loads lpta and the scan position from the loop variable, the scan moves in the chosen direction,
 * and the sync it reaches is written back to the variable before the body's label is handed over.
 * The counting loops work on typed values instead and compare the variable with its limit. The
 * labels, the bound and the undo switch stay in RuleState between calls, so for_test and
 * forall_to_test need a test_label stored by an earlier call.
 */
#include "rules/runtime/scans/loop_primitives.h"

#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/backtracking/bssave_var.h"
#include "rules/runtime/scans/fences.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/scans/scan_primitives.h"
#include "rules/runtime/structure/scan_step.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"
#include "rules/runtime/values/value_assign.h"
#include "rules/runtime/values/value_compare.h"

namespace lorvana {

namespace {

// go_to is the one place that answers kLoopGoesOn, so that answer means pending_alternative holds
// the label to run next.
constexpr std::int32_t kLoopOver = 0;
constexpr std::int32_t kLoopCannotStart = 1;
constexpr std::int32_t kLoopGoesOn = 2;

std::int32_t go_to(RuleContext* ctx, std::int32_t label) {
    ctx->pending_alternative = label;
    return kLoopGoesOn;
}

// Ends a successful advance: undo saving, which loop_setup switched off, is on again for the body,
// and the sync the scan reached becomes the variable's unit, from which the next advance starts.
std::int32_t go_on(RuleContext* ctx, std::int16_t body, void* variable) {
    bsreset_cf(ctx);
    RuleState& st = rule_state_of(ctx);
    st.undo_saving = 1;
    set_pointer_cell_unit(variable, st.scan_unit);
    return go_to(ctx, body);
}

bool at(RuleContext* ctx, std::uint32_t sync) { return rule_state_of(ctx).scan_unit == sync; }
bool token_ahead(RuleContext* ctx) { return is_token(scan_next_unit(ctx)); }

std::int32_t start(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::uint8_t s, void* variable,
                   std::uint8_t right) {
    if (loop_setup(ctx, label, bound, s, variable) != 0) return kLoopCannotStart;
    // loop_setup leaves the direction alone, so it has to be set here, before the first scan step.
    rule_state_of(ctx).scan_right = right;
    return 0;
}

// Crosses one token and enters the body only if another token lies ahead before `end`. With syncs
// A, B, C, a token between each pair and `end` at C, an advance from A runs the body at B; from B
// it lands on C and the loop is over.
std::int32_t forto_upto(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                        std::uint8_t s, void* variable, void* end, std::uint8_t right) {
    if (start(ctx, label, bound, s, variable, right) != 0) return kLoopCannotStart;
    const std::uint32_t e = pointer_cell_unit(end);
    scan_until(ctx, e, false);
    if (at(ctx, e) || !token_ahead(ctx)) return kLoopOver;
    if (scan_step(ctx, true, false) == 0 || at(ctx, e)) return kLoopOver;
    scan_until(ctx, e, false);
    if (at(ctx, e) || !token_ahead(ctx)) return kLoopOver;
    return go_on(ctx, body, variable);
}

// Tests `end` before the token step but not after it, so the body can run with the variable at
// `end` itself. With tokens A-B and B-C and `end` at C, an advance from B runs the body at C, and
// the next one finds the scan at `end` and stops.
std::int32_t forto_range(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                         std::uint8_t s, void* variable, void* end, std::uint8_t right) {
    if (start(ctx, label, bound, s, variable, right) != 0) return kLoopCannotStart;
    const std::uint32_t e = pointer_cell_unit(end);
    if (!at(ctx, e)) scan_until(ctx, e, false);
    if (at(ctx, e) || !token_ahead(ctx)) return kLoopOver;
    if (scan_step(ctx, true, false) == 0) return kLoopOver;
    return go_on(ctx, body, variable);
}

std::int32_t forall_over(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                         std::uint8_t s, void* variable, std::uint8_t right, bool upto) {
    if (start(ctx, label, bound, s, variable, right) != 0) return kLoopCannotStart;
    scan_gaps(ctx, false);
    if (!token_ahead(ctx)) return kLoopOver;
    if (scan_step(ctx, true, false) == 0) return kLoopOver;
    // `upto` asks for one more token after the one just crossed. If nothing follows token B-C, an
    // advance from B enters the body at C without `upto` and ends the loop with it.
    if (upto) {
        scan_gaps(ctx, false);
        if (!token_ahead(ctx)) return kLoopOver;
    }
    return go_on(ctx, body, variable);
}

// First pass of a loop: no step is taken, so the body sees the variable's own sync. A variable
// that already stands at `end` gives an empty loop.
std::int32_t forall_start(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                          std::uint8_t s, void* variable, std::uint8_t right, void* end) {
    if (start(ctx, label, bound, s, variable, right) != 0) return kLoopCannotStart;
    if (end != nullptr && at(ctx, pointer_cell_unit(end))) return kLoopOver;
    RuleState& st = rule_state_of(ctx);
    st.undo_saving = 1;
    set_pointer_cell_unit(variable, st.scan_unit);
    return go_to(ctx, body);
}

// -1 when the step is a negative integer, else 1: the sign that says the
// variable has passed the limit.
std::int8_t expected_sign(const TypedValue& step) {
    // A step that is zero, not an integer or without data counts as upward.
    return is_integer_type(step.type) && step.data != nullptr && integer_value(step) < 0 ? -1 : 1;
}

std::int32_t continue_from(RuleContext* ctx, std::int32_t label, std::int32_t bound, void* destination,
                           void* source) {
    RuleState& st = rule_state_of(ctx);
    const TypedValue d = resolve_ref(destination);
    // The save has to come before the assignment, or the undo record would hold the new value.
    if (st.undo_saving != 0) bssave_var(ctx, d);
    assign_value(d, resolve_ref(source));
    st.loop_bound = bound;
    st.test_label = label;
    bsreset_cf(ctx);
    reset_field_selector(destination);
    reset_field_selector(source);
    return go_to(ctx, st.test_label);
}

}  // namespace

std::int32_t startloop(RuleContext* ctx, std::int16_t label) {
    RuleState& st = rule_state_of(ctx);
    st.test_label = label;
    bsreset_cf(ctx);
    st.undo_saving = 0;
    return 0;
}

// Loads lpta from the variable and places the scan on the same sync. On failure the labels, lpta
// and the cleared undo_saving keep their new values; only the scan position, scan stream and pass
// flag are untouched.
std::int32_t loop_setup(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::uint8_t s, void* variable) {
    RuleState& st = rule_state_of(ctx);
    st.loop_bound = bound;
    st.test_label = label;
    st.undo_saving = 0;
    Pta& l = ctx->lpta;
    l.unit = pointer_cell_unit(variable);
    l.move = 0;
    l.state = kPtaResolved;
    // The order matters: the unit and the stream number are checked before the sync is read
    // through them.
    if (l.unit == 0 || s >= stream_count_of(ctx) || !sync_view(l.unit, stream_count_of(ctx)).on(s)) return 1;
    st.scan_unit = l.unit;
    st.scan_stream = s;
    st.scan_origin = 1;
    set_stream_pass_flag(ctx, s);
    return 0;
}

std::int32_t forto_adv_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                         std::uint8_t s, void* variable, void* end) {
    if (start(ctx, label, bound, s, variable, 1) != 0) return kLoopCannotStart;
    // `end` is tested after the step only, so the body never runs with the variable at `end`.
    if (scan_step(ctx, true, false) == 0 || at(ctx, pointer_cell_unit(end))) return kLoopOver;
    return go_on(ctx, body, variable);
}

std::int32_t forto_adv_upto_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                              std::uint8_t s, void* variable, void* end) {
    return forto_upto(ctx, label, bound, body, s, variable, end, 1);
}
std::int32_t forto_adv_upto_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                              std::uint8_t s, void* variable, void* end) {
    return forto_upto(ctx, label, bound, body, s, variable, end, 0);
}
std::int32_t forto_range_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                           std::uint8_t s, void* variable, void* end) {
    return forto_range(ctx, label, bound, body, s, variable, end, 1);
}
std::int32_t forto_range_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                           std::uint8_t s, void* variable, void* end) {
    return forto_range(ctx, label, bound, body, s, variable, end, 0);
}

std::int32_t forall_adv_over_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable) {
    return forall_over(ctx, label, bound, body, s, variable, 1, false);
}
std::int32_t forall_adv_upto_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable) {
    return forall_over(ctx, label, bound, body, s, variable, 1, true);
}
std::int32_t forall_adv_over_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable) {
    return forall_over(ctx, label, bound, body, s, variable, 0, false);
}
std::int32_t forall_adv_upto_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable) {
    return forall_over(ctx, label, bound, body, s, variable, 0, true);
}

std::int32_t forall_start_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                            std::uint8_t s, void* variable) {
    return forall_start(ctx, label, bound, body, s, variable, 0, nullptr);
}
std::int32_t forall_start_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                            std::uint8_t s, void* variable) {
    return forall_start(ctx, label, bound, body, s, variable, 1, nullptr);
}
std::int32_t forall_start_upto_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                                 std::uint8_t s, void* variable, void* end) {
    return forall_start(ctx, label, bound, body, s, variable, 1, end);
}

std::int32_t forall_cont_from(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int32_t /*unused*/,
                              void* destination, void* source) {
    return continue_from(ctx, label, bound, destination, source);
}
std::int32_t forall_cont_from_w(RuleContext* ctx, std::int32_t label, std::int32_t bound, std::int32_t /*unused*/,
                                void* destination, void* source) {
    return continue_from(ctx, label, bound, destination, source);
}

std::int32_t forall_to_test(RuleContext* ctx, void* a, void* b) {
    compare_values(ctx, resolve_ref(a), resolve_ref(b));
    reset_field_selector(a);
    reset_field_selector(b);
    // Only a comparison result of 0 goes back to test_label; any other result ends the loop.
    if (rule_state_of(ctx).cmp_result == 0) return go_to(ctx, rule_state_of(ctx).test_label);
    return kLoopOver;
}

// Tests without advancing, and in the opposite sense to for_adv: it goes to test_label when the
// variable is already past the limit and answers 0 otherwise. With variable 5, limit 3 and step 1
// the sign is 1, as expected, so it jumps.
std::int32_t for_test(RuleContext* ctx, void* variable, void* limit, void* step) {
    RuleState& st = rule_state_of(ctx);
    st.undo_saving = 0;
    const TypedValue v = resolve_ref(variable);
    const TypedValue l = resolve_ref(limit);
    const TypedValue s = resolve_ref(step);
    compare_values(ctx, v, l);
    const std::int8_t expected = expected_sign(s);
    reset_field_selector(variable);
    reset_field_selector(limit);
    reset_field_selector(step);
    if (st.cmp_result == expected) return go_to(ctx, st.test_label);
    return kLoopOver;
}

std::int32_t for_adv(RuleContext* ctx, std::int16_t a, std::int16_t b, void* variable, void* limit, void* step) {
    RuleState& st = rule_state_of(ctx);
    st.loop_bound = b;
    st.test_label = a;
    st.undo_saving = 0;
    const TypedValue v = resolve_ref(variable);
    const TypedValue l = resolve_ref(limit);
    const TypedValue s = resolve_ref(step);
    // The step is added before the comparison, and the limit itself still gets a pass. With limit
    // 3 and step 1, a variable of 2 becomes 3, compares as 0 and goes on; the next call makes it 4
    // and ends the loop, leaving 4 in the variable.
    typed_add(v, s);
    compare_values(ctx, v, l);
    const std::int8_t expected = expected_sign(s);
    reset_field_selector(variable);
    reset_field_selector(limit);
    reset_field_selector(step);
    if (st.cmp_result == expected) return kLoopOver;
    return go_to(ctx, st.test_label);
}

// No condition is evaluated here: control goes to label `a` in each case, with the first
// loop_scratch entry cleared beforehand.
std::int32_t while_iterate(RuleContext* ctx, std::int16_t a, std::int16_t b) {
    RuleState& st = rule_state_of(ctx);
    st.loop_bound = b;
    st.test_label = a;
    bsreset_cf(ctx);
    ruvel_of(ctx).loop_scratch[0] = 0;
    return go_to(ctx, st.test_label);
}

}  // namespace lorvana
