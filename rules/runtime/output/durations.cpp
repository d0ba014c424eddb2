/*
 * Measures and rescales the time that the tokens of a stream cover. sum_between turns two pointers
 * into end syncs, has walk_sum add the token values between them and corrects the sum by the
 * pending moves. rescale_span prepares the span, takes its present total from span_sum and
 * overwrites the token values through the rounding function it is given. The walks follow fwd(s)
 * from a sync and token_right from a token, and count their steps. kUndefinedInt32 means "no time"
 * between these functions and becomes 0 before it reaches a rule variable or a rescaling.
 */
#include "rules/runtime/output/durations.h"

#include <cmath>
#include <cstring>

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/edits/span_preparation.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/values/value_assign.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {
namespace {

std::int32_t pending_move(const Pta& p) { return pta_resolved(p) ? 0 : p.move; }

// Reads the stream's first field through its getter; integer_value converts it according to the
// field's declared type.
std::int32_t token_duration(int s, std::uint32_t token) {
    const StreamDescriptor& d = stream_descriptor(s);
    return integer_value(TypedValue{d.getters[0](token_data(token)), d.fields[0].type, 0});
}

bool on_stream(RuleContext* ctx, std::uint32_t x, int s) { return sync_view(x, stream_count_of(ctx)).on(s); }

// Sums the tokens of s from lo toward hi; `crossed` tells whether a token
// was passed.
std::int64_t walk_sum(RuleContext* ctx, std::uint32_t lo, std::uint32_t hi, int s, bool* crossed) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    std::int64_t sum = 0;
    std::uint32_t at = lo;
    // Reaching 0 means the links ran out before hi. In that case, as when the step limit ends the
    // loop, the sum so far is answered.
    while (at != hi && at != 0) {
        if (!steps.step()) break;
        if (is_sync(at)) {
            at = sync_view(at, n).fwd(s);
        } else {
            sum += token_duration(s, at);
            *crossed = true;
            at = token_right(at);
        }
    }
    return sum;
}

std::int32_t sum_between(RuleContext* ctx, const Pta& p, const Pta& q, int s, bool ordered) {
    // On one and the same sync the moves alone decide, without a walk: 10 pending on p and 30 on q
    // give 20.
    if (p.unit == q.unit) return pending_move(q) - pending_move(p);
    if (p.unit == 0 || q.unit == 0) return kUndefinedInt32;
    // The walk goes forward only, so lo has to be the earlier sync. With `ordered` the caller
    // vouches for that and the test is skipped.
    const bool p_first = ordered || sync_precedes(ctx, p.unit, q.unit) != 0;
    std::uint32_t lo = p_first ? p.unit : q.unit;
    std::uint32_t hi = p_first ? q.unit : p.unit;
    for (std::uint32_t x : {lo, hi}) {
        if (!on_stream(ctx, x, s) && zero_length_around(ctx, x, s) == 0) return kUndefinedInt32;
    }
    // A sync inside zero-length tokens is walked from its left neighbour
    // on s and to its right neighbour: the tokens added on the way have no
    // length, and a walk from a sync off the stream would find no link.
    if (!on_stream(ctx, lo, s)) lo = sync_neighbour(ctx, Side::left, 1, lo, s);
    if (!on_stream(ctx, hi, s)) hi = sync_neighbour(ctx, Side::right, 1, hi, s);
    bool crossed = false;
    std::int64_t sum = walk_sum(ctx, lo, hi, s, &crossed);
    // With tokens of 50 and 70 between the syncs and moves of 10 on p and 20 on q, p first gives
    // 120 - 10 + 20 = 130. With q first, p stands at 120 + 10 and q at 20, so the answer is -110.
    if (p_first) {
        sum = sum - pending_move(p) + pending_move(q);
    } else {
        sum = -(sum + pending_move(p) - pending_move(q));
    }
    const auto result = static_cast<std::int32_t>(sum);
    // A total of 0 still counts as a time when a token was passed, for instance one of length 0.
    if (result == 0 && !crossed) return kUndefinedInt32;
    return result;
}

}  // namespace

std::int32_t zero_length_around(RuleContext* ctx, std::uint32_t x, int s) {
    const std::uint32_t l = sync_neighbour(ctx, Side::left, 1, x, s);
    const std::uint32_t r = sync_neighbour(ctx, Side::right, 1, x, s);
    // With the same neighbour on both sides there is no token between them to test.
    if (l == r) return 1;
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    std::uint32_t at = l;
    while (at != 0) {
        if (at == r) return 1;
        if (!steps.step()) return 0;
        if (is_sync(at)) {
            at = sync_view(at, n).fwd(s);
        } else {
            if (token_duration(s, at) != 0) return 0;
            at = token_right(at);
        }
    }
    return 0;
}

std::int32_t span_sum(RuleContext* ctx, const Pta& p, const Pta& q, int s) { return sum_between(ctx, p, q, s, false); }

std::int32_t span_sum_ordered(RuleContext* ctx, const Pta& p, const Pta& q, int s) {
    return sum_between(ctx, p, q, s, true);
}

std::int64_t rescaled_duration(std::int32_t t, std::int32_t a, std::int32_t g, bool integer_names) {
    if (a == 0) return 0;
    const std::int64_t ta = std::int64_t{t} * a;
    // Half the divisor, brought to the numerator's scale and given its sign for a positive g,
    // turns the truncating division into rounding. For t 200, a 300 and g 100 it is (300 + 40000)
    // / 600 = 67; without it, 66.
    const std::int64_t j = integer_names ? (ta >= 0 ? a : -std::int64_t{a}) : 0;
    const std::int64_t twice_tg = 2 * std::int64_t{t} * g;
    const std::int64_t twice_a = 2 * std::int64_t{a};
    // With t above 0, a positive j means that a is positive too. The remainder then equals a
    // exactly when the quotient ends in one half: t 150, a 100 and g 35 leave 10500 % 200 = 100,
    // for 52.5.
    if (j > 0 && t > 0 && g > 0 && twice_tg % twice_a == a) {
        // An exact half: rounded as the double quotient and product round.
        // Each step is rounded to a double on its own (no fused multiply-add).
        const double quotient = static_cast<double>(t) / static_cast<double>(a);
        const volatile double product = quotient * static_cast<double>(g);
        return static_cast<std::int64_t>(std::floor(product + 0.5));
    }
    return (j + twice_tg) / twice_a;
}

std::int64_t rescaled_duration_permille(std::int32_t t, std::int32_t a, std::int32_t g, bool integer_names) {
    if (a == 0) return 0;
    // The factor is truncated before it is multiplied, so long tokens lose precision: t 1, a 3 and
    // g 3000 give the factor 333 and the result 999, where rescaled_duration gives 1000.
    const std::int64_t factor = std::int64_t{t} * 1000 / a;
    const std::int64_t product = factor * g;
    if (!integer_names) return product / 1000;
    return (product + (factor > 0 ? 500 : -500)) / 1000;
}

namespace {

using Rescale = std::int64_t (*)(std::int32_t, std::int32_t, std::int32_t, bool);

// The variable's value as a 32-bit integer, by the conversions of a typed
// assignment (a value of another type gives 0).
std::int32_t variable_as_int32(void* variable) {
    std::int32_t t = 0;
    assign_value(TypedValue{&t, kTypeInt32, 0}, resolve_ref(variable));
    return t;
}

std::int32_t rescale_span(RuleContext* ctx, std::uint8_t stream, void* variable, std::uint8_t mode, Rescale rescale) {
    const int s = stream;
    // The order of the tests matters: the stream number is checked before prepare_span receives
    // it. The failure exits reset the field selector as the normal one does, unless there is no
    // variable.
    if (variable == nullptr || s >= stream_count_of(ctx) || prepare_span(ctx, s, mode) != 0) {
        if (variable != nullptr) reset_field_selector(variable);
        return 1;
    }
    const std::int32_t t = variable_as_int32(variable);
    if (prepare_span(ctx, s, kSpanBetweenPointers) != 0) {
        reset_field_selector(variable);
        return 1;
    }
    // Summed before the loop, which overwrites the very names this total is made of; the tokens
    // must all be scaled by the same a.
    std::int32_t a = span_sum(ctx, ctx->lpta, ctx->rpta, s);
    // No token and no time: nothing to rescale, as for a time of 0.
    if (a == kUndefinedInt32) a = 0;
    const bool integer_names = stream_name_is_integer(s);
    const int n = stream_count_of(ctx);
    const std::uint32_t last = ctx->rpta.unit;
    const std::uint32_t end = last_sync(ctx);
    StepCounter steps = step_counter(ctx);
    std::uint32_t at = ctx->lpta.unit;
    while (at != 0 && at != last) {
        if (!steps.step()) break;
        if (is_sync(at)) {
            if (at == end) break;
            at = sync_view(at, n).fwd(s);
            continue;
        }
        const std::int32_t g = token_duration(s, at);
        // Rounding errors are not carried to the next token: three integer names of 100 rescaled
        // from 300 to 200 become 67 each, 201 in all.
        std::int32_t name = static_cast<std::int32_t>(rescale(t, a, g, integer_names));
        init_token_value(s, token_data(at), TypedValue{&name, stream_name_type(s), 0});
        at = token_right(at);
    }
    reset_field_selector(variable);
    return 0;
}

}  // namespace

std::int32_t dur_expr(RuleContext* ctx, std::uint8_t stream, void* variable) {
    // Comes before the null test, so a pointer that cannot be resolved aborts the rules even when
    // there is no variable to set. The right pointer is tried only after the left one has
    // succeeded.
    if (pta_resolve_keep(ctx, ctx->lpta, Side::right) == 0 || pta_resolve_keep(ctx, ctx->rpta, Side::left) == 0) {
        rule_abort(ctx);
        return 1;
    }
    if (variable == nullptr) return 0;
    // The stream number is tested before span_sum uses it; one out of range stores 0, like an
    // undefined time.
    std::int32_t v = stream < stream_count_of(ctx) ? span_sum(ctx, ctx->lpta, ctx->rpta, stream) : kUndefinedInt32;
    if (v == kUndefinedInt32) v = 0;
    assign_value(resolve_ref(variable), TypedValue{&v, kTypeInt32, 0});
    reset_field_selector(variable);
    return 0;
}

std::int32_t dur_ass61(RuleContext* ctx, std::uint8_t stream, void* variable, std::uint8_t mode) {
    return rescale_span(ctx, stream, variable, mode, &rescaled_duration);
}

std::int32_t dur_ass_permille(RuleContext* ctx, std::uint8_t stream, void* variable, std::uint8_t mode) {
    return rescale_span(ctx, stream, variable, mode, &rescaled_duration_permille);
}

}  // namespace lorvana
