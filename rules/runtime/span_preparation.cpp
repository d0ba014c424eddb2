/*
 * Turns lpta and rpta into two resolved syncs that bound a span on a chosen stream, inserting a
 * sync where the span would otherwise be empty. prepare_span either takes both pointers as given
 * or derives rpta from lpta by the mode, and success on both ways passes through finish_span.
 * open_left_of and open_right_of instead make a sync beside one pointer and give it to the other.
 * The context's pointers are changed in place, on some failures too. prepare_span answers 0 for
 * success, the open functions 1.
 */
#include "rules/runtime/span_preparation.h"

#include "rules/runtime/pta_position.h"
#include "rules/runtime/ruvel.h"
#include "rules/runtime/structure_edits.h"
#include "rules/runtime/sync_mark.h"
#include "rules/runtime/sync_neighbours.h"

namespace lorvana {

namespace {

// Both ends resolved, then both syncs onto s.
int finish_span(RuleContext* ctx, int s) {
    // Marking comes before the checks, so both pointers count as resolved even when this returns
    // 1.
    pta_mark_resolved(ctx->lpta);
    pta_mark_resolved(ctx->rpta);
    if (ctx->lpta.unit == 0 || ctx->rpta.unit == 0) return 1;
    if (sync_project(ctx, ctx->lpta.unit, s) == 0) return 1;
    if (sync_project(ctx, ctx->rpta.unit, s) == 0) return 1;
    return 0;
}

// A new sync of stream t just before (after) X.
std::uint32_t new_sync_before(RuleContext* ctx, int t, std::uint32_t x) {
    return insert_sync(ctx, t, unit_before(ctx, t, x), x);
}
std::uint32_t new_sync_after(RuleContext* ctx, int t, std::uint32_t x) {
    return insert_sync(ctx, t, x, unit_after(ctx, t, x));
}

int prepare_between(RuleContext* ctx, int s) {
    const int same = pointers_at_same_place(ctx, ctx->lpta, ctx->rpta);
    if (same < 0) return 1;
    // 0 stands for the same place and 1 for different places; a failed comparison leaves
    // cmp_result alone. Pointers at one place bound no span, so that case also fails.
    rule_state_of(ctx).cmp_result = static_cast<std::int8_t>(same != 0 ? 0 : 1);
    if (same != 0) return 1;
    // lpta collapses rightward and rpta leftward: the narrowest span that
    // coinciding syncs allow.
    if (!pta_resolved(ctx->lpta) && realize_pta(ctx, ctx->lpta, Side::right) == 0) return 1;
    if (!pta_resolved(ctx->rpta) && realize_pta(ctx, ctx->rpta, Side::left) == 0) return 1;
    return finish_span(ctx, s);
}

int prepare_from_lpta(RuleContext* ctx, int s, int mode) {
    Pta& l = ctx->lpta;
    Pta& r = ctx->rpta;
    const int t = l.stream;
    if (l.unit == 0) return 1;
    bool empty_span = false;
    // A pointer on its own stream with no move pending can be used as it stands; otherwise
    // pta_position has to say where it falls.
    const bool settled = sync_view(l.unit, stream_count_of(ctx)).on(t) && (pta_resolved(l) || l.move == 0);
    if (!settled) {
        switch (pta_position(ctx, l)) {
            case kPtaInside: {
                // The token is cut at the pending move, and a second sync right after the cut
                // bounds the new span. The mode plays no part here.
                const std::uint32_t cut = split_at_pending(ctx, t, l.unit, l.move);
                if (cut == 0) return 1;
                l.unit = cut;
                const std::uint32_t after = new_sync_after(ctx, t, cut);
                if (after == 0) return 1;
                r.unit = after;
                return finish_span(ctx, s);
            }
            case kPtaTouching:
                break;
            case kPtaPlain:
                r.unit = l.unit;
                // Skips the widening and goes straight to inserting a sync.
                empty_span = true;
                break;
            default:
                return 1;
        }
    }
    if (!empty_span) {
        r.unit = l.unit;
        // With syncs A, B, C joined by gaps and lpta at B, widening both ways gives the span A to
        // C, and no sync is inserted.
        if (mode == kSpanWidenBoth || mode == kSpanWidenLeft) l.unit = collapse_left(ctx, t, l.unit);
        if (mode == kSpanWidenBoth || mode == kSpanWidenRight) r.unit = collapse_right(ctx, t, r.unit);
        if (l.unit != r.unit) return finish_span(ctx, s);
    }
    // Reached when both ends are still one sync. Widening both ways normally inserts after it, but
    // nothing can follow the last sync, so there the new one goes before.
    const bool before = mode == kSpanWidenLeft || (mode == kSpanWidenBoth && l.unit == last_sync(ctx));
    if (before) {
        if (l.unit == first_sync(ctx)) return 1;
        const std::uint32_t made = new_sync_before(ctx, t, l.unit);
        if (made == 0) return 1;
        r.unit = l.unit;
        l.unit = made;
    } else {
        if (l.unit == last_sync(ctx)) return 1;
        const std::uint32_t made = new_sync_after(ctx, t, l.unit);
        if (made == 0) return 1;
        r.unit = made;
    }
    return finish_span(ctx, s);
}

}  // namespace

// Answers 1 for the same place, 0 for different places and -1 when positioning fails. It works on
// copies because pta_position takes its pointer by reference and may change it.
int pointers_at_same_place(RuleContext* ctx, const Pta& p, const Pta& q) {
    Pta a = p;
    Pta b = q;
    const bool pending_a = !pta_resolved(a);
    const bool pending_b = !pta_resolved(b);
    if (!pending_a && !pending_b) return a.unit == b.unit ? 1 : 0;
    if (pending_a && pending_b) {
        if (pta_position(ctx, a) == kPtaFailed || pta_position(ctx, b) == kPtaFailed) return -1;
        // Pending pointers on different streams count as different, even with the same unit and
        // move.
        return a.stream == b.stream && a.unit == b.unit && a.move == b.move ? 1 : 0;
    }
    Pta& x = pending_a ? a : b;
    const std::uint32_t u = pending_a ? b.unit : a.unit;
    switch (pta_position(ctx, x)) {
        case kPtaFailed:
            return -1;
        case kPtaPlain:
            return x.unit == u ? 1 : 0;
        case kPtaTouching: {
            // X stands in a run of syncs joined by gaps or empty tokens: the
            // other is at the same place when it lies within the run.
            if (u == 0) return 0;
            const std::uint32_t lo = collapse_left(ctx, x.stream, x.unit);
            const std::uint32_t hi = collapse_right(ctx, x.stream, x.unit);
            const bool after_lo = u == lo || sync_precedes(ctx, lo, u) != 0;
            const bool before_hi = u == hi || sync_precedes(ctx, u, hi) != 0;
            return after_lo && before_hi ? 1 : 0;
        }
        default:
            return 0;
    }
}

int prepare_span(RuleContext* ctx, int s, int mode) {
    if (mode == kSpanBetweenPointers) return prepare_between(ctx, s);
    return prepare_from_lpta(ctx, s, mode);
}

// rpta is the anchor and must lie on s before the insertion, which looks up its left neighbour
// along s. The first sync is refused, as nothing can precede it.
int open_left_of(RuleContext* ctx, int s, int share) {
    Pta& r = ctx->rpta;
    if (!pta_resolved(r) && realize_pta(ctx, r, Side::left) == 0) return 0;
    if (r.unit == 0 || sync_project(ctx, r.unit, s) == 0) return 0;
    if (r.unit == first_sync(ctx)) return 0;
    const std::uint32_t made = insert_sync(ctx, s, unit_before(ctx, s, r.unit), r.unit);
    // Stored before the test, so a failed insertion leaves lpta with unit 0.
    ctx->lpta.unit = made;
    if (made == 0) return 0;
    if (share != 0 && sync_join_streams(ctx, made, r.unit, Side::left) == 0) return 0;
    pta_mark_resolved(ctx->lpta);
    return 1;
}

// The mirror of open_left_of: lpta is the anchor, the new sync goes between it and its right
// neighbour on s, and rpta takes it.
int open_right_of(RuleContext* ctx, int s, int share) {
    Pta& l = ctx->lpta;
    if (!pta_resolved(l) && realize_pta(ctx, l, Side::right) == 0) return 0;
    if (l.unit == 0 || sync_project(ctx, l.unit, s) == 0) return 0;
    if (l.unit == last_sync(ctx)) return 0;
    const std::uint32_t made = insert_sync(ctx, s, l.unit, unit_after(ctx, s, l.unit));
    ctx->rpta.unit = made;
    if (made == 0) return 0;
    if (share != 0 && sync_join_streams(ctx, made, l.unit, Side::right) == 0) return 0;
    pta_mark_resolved(ctx->rpta);
    return 1;
}

}  // namespace lorvana
