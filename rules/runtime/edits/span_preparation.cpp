/*
 * Turns the context's two pointers into syncs that bound a span of stream s. prepare_span either
 * takes both pointers as they stand or derives rpta from lpta, and both routes succeed only
 * through finish_span, which puts the two syncs onto s. The two open functions instead make one
 * new sync beside a pointer that is already placed. Success is 0 from prepare_span but 1 from the
 * open functions, so their results must not be tested alike.
 */
#include "rules/runtime/edits/span_preparation.h"

#include "rules/runtime/pointers/pta_compare.h"
#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"

namespace lorvana {

namespace {

// Both ends resolved, then both syncs onto s.
int finish_span(RuleContext* ctx, int s) {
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
    // Compared on copies: the comparison positions a pending pointer in place.
    Pta l = ctx->lpta;
    Pta r = ctx->rpta;
    // A nonzero return means the comparison failed; its outcome is left in the rule state, which
    // is read next.
    if (pta_pair_compare(ctx, l, r) != 0) return 1;
    if (rule_state_of(ctx).cmp_result == 0) return 1;  // same place: no span
    // lpta collapses rightward and rpta leftward: the narrowest span that
    // coinciding syncs allow.
    if (!pta_resolved(ctx->lpta) && realize_pta(ctx, ctx->lpta, Side::right) == 0) return 1;
    if (!pta_resolved(ctx->rpta) && realize_pta(ctx, ctx->rpta, Side::left) == 0) return 1;
    return finish_span(ctx, s);
}

// Works in lpta's own stream t; s matters only in finish_span. The old unit of rpta is never read,
// only overwritten.
int prepare_from_lpta(RuleContext* ctx, int s, int mode) {
    Pta& l = ctx->lpta;
    Pta& r = ctx->rpta;
    const int t = l.stream;
    if (l.unit == 0) return 1;
    bool empty_span = false;
    // With its sync on t and no move pending, lpta needs no classifying and goes straight to the
    // widening.
    const bool settled = sync_view(l.unit, stream_count_of(ctx)).on(t) && (pta_resolved(l) || l.move == 0);
    if (!settled) {
        switch (pta_position(ctx, l)) {
            case kPtaInside: {
                // A token between syncs A and B is split at C, then a second sync D is put after
                // C. The span C to D is empty and lies between the two halves, whatever the mode.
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
                // No widening here: the span starts empty and gets its new sync below.
                r.unit = l.unit;
                empty_span = true;
                break;
            default:
                return 1;
        }
    }
    if (!empty_span) {
        // Both ends start on one sync and the mode decides which may move outward. If they part,
        // the span between them is used and no sync is made.
        r.unit = l.unit;
        if (mode == kSpanWidenBoth || mode == kSpanWidenLeft) l.unit = collapse_left(ctx, t, l.unit);
        if (mode == kSpanWidenBoth || mode == kSpanWidenRight) r.unit = collapse_right(ctx, t, r.unit);
        if (l.unit != r.unit) return finish_span(ctx, s);
    }
    // Mode 205 opens to the right unless lpta is on the end sync, where only the left has room.
    // Mode 206 on the begin sync and 207 on the end sync have no such way out and fail.
    const bool before = mode == kSpanWidenLeft || (mode == kSpanWidenBoth && l.unit == last_sync(ctx));
    if (before) {
        if (l.unit == first_sync(ctx)) return 1;
        const std::uint32_t made = new_sync_before(ctx, t, l.unit);
        if (made == 0) return 1;
        // rpta must take the old sync before lpta moves to the new one, or the old one would be
        // lost.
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

int prepare_span(RuleContext* ctx, int s, int mode) {
    if (mode == kSpanBetweenPointers) return prepare_between(ctx, s);
    return prepare_from_lpta(ctx, s, mode);
}

// Only rpta has to be placed beforehand; the unit lpta held is replaced without being read.
int open_left_of(RuleContext* ctx, int s, int share) {
    Pta& r = ctx->rpta;
    if (!pta_resolved(r) && realize_pta(ctx, r, Side::left) == 0) return 0;
    if (r.unit == 0 || sync_project(ctx, r.unit, s) == 0) return 0;
    if (r.unit == first_sync(ctx)) return 0;
    const std::uint32_t made = insert_sync(ctx, s, unit_before(ctx, s, r.unit), r.unit);
    ctx->lpta.unit = made;
    if (made == 0) return 0;
    if (share != 0 && sync_join_streams(ctx, made, r.unit, Side::left) == 0) return 0;
    pta_mark_resolved(ctx->lpta);
    return 1;
}

// Mirror of open_left_of: lpta is the fixed end, realised rightward, and rpta receives the new
// sync.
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
