/*
 * Puts an existing sync onto one more stream next to a member sync A of it. The right and left
 * forms first find A's neighbours on the stream, then let project_join rewrite the flags and
 * links, and last move a floating sync in the sync chain. What can refuse the projection is tested
 * before the join, so a result of 0 comes with no link changed.
 */
#include "rules/runtime/structure/projections.h"

#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"

namespace lorvana {

namespace {

// Projection needs a sync X not yet on s and a member sync A of s.
bool projectable(RuleContext* ctx, std::uint32_t x, std::uint32_t a, int s) {
    return is_sync(x) && is_sync(a) && sync_view(a, stream_count_of(ctx)).on(s);
}

// The checking mode runs both context searches around X first; their
// answers are not used.
void checking_searches(RuleContext* ctx, std::uint32_t x, int s) {
    if (rule_state_of(ctx).sync_context_check == 0) return;
    sync_neighbour(ctx, Side::left, 1, x, s);
    sync_neighbour(ctx, Side::right, 1, x, s);
}

}  // namespace

void project_join(RuleContext* ctx, std::uint32_t x, std::uint32_t p, std::uint32_t q, int s) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    v.fwd_word(s) |= kPassBit;
    v.prev_word() &= ~kSingleFlag;
    if (!stream_nonseq(ctx, s)) v.prev_word() &= ~kNonSeqFlag;
    mark_structure_changed(ctx);
    // With P equal to Q there is no gap to splice X into, so just the flags above change.
    if (p == q) return;
    v.set_back(s, p);
    v.set_fwd(s, q);
    // The neighbour must point back at X in its own form: a sync through its link of s, a token
    // through its side sync. Otherwise the stream would read differently forward and backward.
    if (is_sync(p)) {
        sync_view(p, n).set_fwd(s, x);
    } else {
        token_right(p) = x;
    }
    if (is_sync(q)) {
        sync_view(q, n).set_back(s, x);
    } else {
        token_left(q) = x;
    }
}

int project_right(RuleContext* ctx, std::uint32_t x, std::uint32_t a, int s) {
    const int n = stream_count_of(ctx);
    if (is_sync(x) && sync_view(x, n).on(s)) return 1;
    if (!projectable(ctx, x, a, s)) return 0;
    checking_searches(ctx, x, s);
    const std::uint32_t after = sync_view(a, n).fwd(s);
    // Both neighbours are read before the join, because afterwards A's next unit and next sync on
    // s are X itself. For A, token T, D this gives after = T and d = D, and the stream becomes A,
    // X, T, D.
    const std::uint32_t d = next_sync_of_stream(ctx, a, s);
    if (after == 0 || d == 0) return 0;
    project_join(ctx, x, a, after, s);
    // Asked after the join, so the answer rests on the flags that project_join has left on X. A
    // sync that does not float keeps its place in the chain.
    if (sync_view(x, n).floating() && rule_state_of(ctx).sync_order_kept != 0) {
        sync_unlink(ctx, x);
        sync_link_before(ctx, x, d);
    }
    return 1;
}

int project_left(RuleContext* ctx, std::uint32_t x, std::uint32_t a, int s) {
    const int n = stream_count_of(ctx);
    if (is_sync(x) && sync_view(x, n).on(s)) return 1;
    if (!projectable(ctx, x, a, s)) return 0;
    checking_searches(ctx, x, s);
    const std::uint32_t before = sync_view(a, n).back(s);
    // Mirror case: for C, token T, A this gives before = T and c = C, and the stream becomes C, T,
    // X, A.
    const std::uint32_t c = prev_sync_of_stream(ctx, a, s);
    if (before == 0 || c == 0) return 0;
    project_join(ctx, x, before, a, s);
    if (sync_view(x, n).floating() && rule_state_of(ctx).sync_order_kept != 0) {
        sync_unlink(ctx, x);
        sync_link_after(ctx, x, c);
    }
    return 1;
}

}  // namespace lorvana
