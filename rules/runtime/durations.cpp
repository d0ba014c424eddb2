/*
 * Measures how far apart two pointers are on a stream, by adding up token durations, and rescales
 * a duration by a ratio. The two public span functions share one helper, which puts the ends in
 * order, shifts an end lying off the stream to a neighbouring sync, walks the links between them
 * and then corrects for moves still pending on the pointers. Walks are bounded by a step counter,
 * so a damaged chain ends with a partial result instead of looping. The rescaling functions are
 * plain arithmetic and touch no context.
 */
#include "rules/runtime/durations.h"

#include <cmath>

#include "rules/runtime/language_streams.h"
#include "rules/runtime/rule_abort.h"
#include "rules/runtime/ruvel.h"
#include "rules/runtime/sync_mark.h"
#include "rules/runtime/sync_neighbours.h"
#include "rules/runtime/typed_value.h"

namespace lorvana {
namespace {

// A resolved pointer counts as standing exactly on its unit, so whatever is left in its move field
// is ignored.
std::int32_t pending_move(const Pta& p) { return pta_resolved(p) ? 0 : p.move; }

// The duration is field 0 of the token, read through the stream's own getter; s must therefore be
// a stream whose first field converts to an integer.
std::int32_t token_duration(int s, std::uint32_t token) {
    const StreamDescriptor& d = stream_descriptor(s);
    return integer_value(TypedValue{d.getters[0](token_data(token)), d.fields[0].type, 0});
}

bool on_stream(RuleContext* ctx, std::uint32_t x, int s) { return sync_view(x, stream_count_of(ctx)).on(s); }

// Sums the tokens of s from lo toward hi; `crossed` tells whether a token
// was passed.
std::int64_t walk_sum(RuleContext* ctx, std::uint32_t lo, std::uint32_t hi, int s, bool* crossed) {
    // The walk also ends at a null link or when the steps run out, and the sum so far is returned
    // without any sign of that.
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    std::int64_t sum = 0;
    std::uint32_t at = lo;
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
    // On one shared unit no stream is needed: moves 3 and 10 give 7. This also covers two null
    // units, so the null test has to follow.
    if (p.unit == q.unit) return pending_move(q) - pending_move(p);
    if (p.unit == 0 || q.unit == 0) return kUndefinedInt32;
    // With `ordered` the caller vouches that p comes first and the order test is skipped.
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
    // With 50 between the units, p's move 10 and q's move 5, p first gives 50 - 10 + 5 = 45. With
    // q first, p stands at 60 and q at 5, so the answer is -(50 + 10 - 5) = -55.
    if (p_first) {
        sum = sum - pending_move(p) + pending_move(q);
    } else {
        sum = -(sum + pending_move(p) - pending_move(q));
    }
    const auto result = static_cast<std::int32_t>(sum);
    // A zero counts as a real distance if a token was passed; without one it is reported as
    // undefined.
    if (result == 0 && !crossed) return kUndefinedInt32;
    return result;
}

}  // namespace

// Answers 1 when the tokens of s between x's left and right neighbours all have duration 0, or
// when both neighbours are the same unit. The first token with a length, a broken chain or running
// out of steps gives 0.
std::int32_t zero_length_around(RuleContext* ctx, std::uint32_t x, int s) {
    const std::uint32_t l = sync_neighbour(ctx, Side::left, 1, x, s);
    const std::uint32_t r = sync_neighbour(ctx, Side::right, 1, x, s);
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

// The result is negative when q comes before p.
std::int32_t span_sum(RuleContext* ctx, const Pta& p, const Pta& q, int s) { return sum_between(ctx, p, q, s, false); }

std::int32_t span_sum_ordered(RuleContext* ctx, const Pta& p, const Pta& q, int s) {
    return sum_between(ctx, p, q, s, true);
}

// Computes t * g / a in 64 bits, doubled so that half the divisor can be added as a whole number.
// For t 10, a 3, g 5 it is (3 + 100) / 6 = 17 with integer_names, and 100 / 6 = 16 without, where
// the fraction is cut off.
std::int64_t rescaled_duration(std::int32_t t, std::int32_t a, std::int32_t g, bool integer_names) {
    if (a == 0) return 0;
    const std::int64_t ta = std::int64_t{t} * a;
    const std::int64_t j = integer_names ? (ta >= 0 ? a : -std::int64_t{a}) : 0;
    const std::int64_t twice_tg = 2 * std::int64_t{t} * g;
    const std::int64_t twice_a = 2 * std::int64_t{a};
    // Taken when the remainder is exactly half the divisor: t 7, a 2, g 3 gives 42 % 4 = 2, then
    // 3.5 * 3 = 10.5, which becomes 11.
    if (j > 0 && t > 0 && g > 0 && twice_tg % twice_a == a) {
        // An exact half: rounded as the double quotient and product round.
        // Each step is rounded to a double on its own (no fused multiply-add).
        const double quotient = static_cast<double>(t) / static_cast<double>(a);
        const volatile double product = quotient * static_cast<double>(g);
        return static_cast<std::int64_t>(std::floor(product + 0.5));
    }
    return (j + twice_tg) / twice_a;
}

// The ratio t / a is first cut to whole thousandths, so results can differ from rescaled_duration:
// t 2, a 3, g 1000 gives factor 666 and answer 666, where the other gives 667.
std::int64_t rescaled_duration_permille(std::int32_t t, std::int32_t a, std::int32_t g, bool integer_names) {
    if (a == 0) return 0;
    const std::int64_t factor = std::int64_t{t} * 1000 / a;
    const std::int64_t product = factor * g;
    if (!integer_names) return product / 1000;
    return (product + (factor > 0 ? 500 : -500)) / 1000;
}

}  // namespace lorvana
