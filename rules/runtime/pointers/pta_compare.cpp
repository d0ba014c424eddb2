/*
 * Decides whether two stream pointers stand at one position and leaves the answer in the rule
 * state's cmp_result, where 0 means the same. Two resolved pointers compare by unit alone. A
 * pending one is first positioned, and the kind of place it comes to rest on chooses the test.
 */
#include "rules/runtime/pointers/pta_compare.h"

#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"

namespace lorvana {
namespace {

std::int32_t store_comparison(RuleContext* ctx, bool same) {
    rule_state_of(ctx).cmp_result = same ? 0 : 1;
    return 0;
}

// X is pending and rests in a run of coincident syncs of its stream: u is
// at the same position when it lies within the run's extent.
bool within_run(RuleContext* ctx, const Pta& x, std::uint32_t u) {
    const int s = x.stream;
    const std::uint32_t l = collapse_left(ctx, s, x.unit);
    const std::uint32_t r = collapse_right(ctx, s, x.unit);
    std::uint32_t lo = u;
    std::uint32_t hi = u;
    // A sync that s does not run through is bracketed by its nearest neighbours on s, and both of
    // these must fall between l and r.
    if (!sync_view(u, stream_count_of(ctx)).on(s)) {
        lo = sync_neighbour(ctx, Side::left, 1, u, s);
        hi = sync_neighbour(ctx, Side::right, 1, u, s);
    }
    return (lo == l || sync_precedes(ctx, l, lo) != 0) && (hi == r || sync_precedes(ctx, hi, r) != 0);
}

}  // namespace

std::int32_t pta_pair_compare(RuleContext* ctx, Pta& p, Pta& q) {
    const bool p_resolved = pta_resolved(p);
    const bool q_resolved = pta_resolved(q);
    if (p_resolved && q_resolved) return store_comparison(ctx, p.unit == q.unit);
    if (!p_resolved && !q_resolved) {
        if (pta_position(ctx, p) == kPtaFailed || pta_position(ctx, q) == kPtaFailed) return 1;
        // Two pending pointers must agree in stream and move as well as unit, so the same place
        // reached along different streams counts as different.
        return store_comparison(ctx, p.stream == q.stream && p.unit == q.unit && p.move == q.move);
    }
    Pta& x = p_resolved ? q : p;
    const std::uint32_t u = p_resolved ? p.unit : q.unit;
    switch (pta_position(ctx, x)) {
        case kPtaFailed: return 1;
        case kPtaOffEnd:
        // A resolved pointer has no offset, so it cannot match a place inside a token.
        case kPtaInside: return store_comparison(ctx, false);
        case kPtaPlain: return store_comparison(ctx, x.unit == u);
        default: break;  // kPtaTouching
    }
    // within_run reads the links of u, so a resolved pointer without a unit is turned away first,
    // with cmp_result untouched.
    if (u == 0) return 1;
    return store_comparison(ctx, within_run(ctx, x, u));
}

std::int32_t compare_ptas(RuleContext* ctx) { return pta_pair_compare(ctx, ctx->lpta, ctx->rpta); }

}  // namespace lorvana
