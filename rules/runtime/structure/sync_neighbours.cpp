/*
 * Finds the sync of a stream that bounds another sync's position, and threads syncs into streams
 * and into the sync chain. Projection runs from sync_project through sync_neighbour, which answers
 * from the ordered chain or from the context search, and ends in sync_put_on_stream, which
 * rewrites links and flags. The search keeps its working list inside the syncs themselves, in
 * their chain and walk words, so it has to clear these marks on every way out, and two searches
 * cannot overlap. Linking and unlinking in the chain raise the chain generation, which the cached
 * answers of sync_precedes are checked against.
 */
#include "rules/runtime/structure/sync_neighbours.h"

#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {

namespace {

// Work marks of the context search: bit 0 of the chain word marks a sync
// as a member of the working list and the chain word's link part holds a
// candidate's position; the walk link chains the list, with bit 0 set on a
// member that was expanded and removed and bit 1 on an eliminated candidate.
constexpr std::uint32_t kListMember = 1;
constexpr std::uint32_t kRemoved = 1;
constexpr std::uint32_t kEliminated = 2;

// The sync of s on the left of X: X's back link, a token replaced by its
// left sync.
std::uint32_t left_sync_of(RuleContext* ctx, std::uint32_t x, int s) { return prev_sync_of_stream(ctx, x, s); }

// The list is threaded through the walk words of its members, so it needs no storage of its own;
// head and tail are 0 while it is empty.
struct SearchList {
    std::uint32_t head;
    std::uint32_t tail;
};

void list_append(SearchList& list, std::uint32_t x, int n) {
    const SyncView v = sync_view(x, n);
    // Or-ing the mark in keeps the floating flag, which shares this word and must outlive the
    // search.
    v.chain_word() |= kListMember;
    v.walk_word() = 0;
    if (list.tail == 0) {
        list.head = x;
    } else {
        SyncView t = sync_view(list.tail, n);
        t.walk_word() = relink(t.walk_word(), x);
    }
    list.tail = x;
}

void list_clear(const SearchList& list, int n) {
    std::uint32_t u = list.head;
    while (u != 0) {
        const SyncView v = sync_view(u, n);
        // The next member is read first, because the walk word that holds it is zeroed below.
        const std::uint32_t next = link_unit(v.walk_word());
        // Drops the position and the member mark together; only the floating flag belongs to the
        // structure.
        v.chain_word() &= kFloatingFlag;
        v.walk_word() = 0;
        u = next;
    }
}

// X itself is the answer when it is on s and not floating. Floating syncs are passed over, since
// their place in the chain is not fixed. Gives 0 at the end of the chain or when the step counter
// runs out.
std::uint32_t chain_neighbour_on(RuleContext* ctx, std::uint32_t x, int s, bool backwards) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = x; u != 0;) {
        const SyncView v = sync_view(u, n);
        if (v.on(s) && !v.floating()) return u;
        if (!steps.step()) return 0;
        u = backwards ? v.prev() : v.next();
    }
    return 0;
}

}  // namespace

std::uint32_t prev_sync_of_stream(RuleContext* ctx, std::uint32_t x, int s) {
    const std::uint32_t u = sync_view(x, stream_count_of(ctx)).back(s);
    if (u == 0 || is_sync(u)) return u;
    // A token always lies between two syncs, so one hop through it is enough; its side words are
    // plain region values and need no flag masking.
    return token_left(u);
}

std::uint32_t next_sync_of_stream(RuleContext* ctx, std::uint32_t x, int s) {
    const std::uint32_t u = sync_view(x, stream_count_of(ctx)).fwd(s);
    if (u == 0 || is_sync(u)) return u;
    return token_right(u);
}

// A gap or a single token between a and b still counts as adjacent. The test looks only forward
// from a, so b lying before a on a shared stream also gives 1.
int syncs_apart_elsewhere(RuleContext* ctx, int skip, std::uint32_t a, std::uint32_t b) {
    const int n = stream_count_of(ctx);
    const SyncView va = sync_view(a, n);
    const SyncView vb = sync_view(b, n);
    for (int s = 0; s < n; ++s) {
        if (s == skip || !va.on(s) || !vb.on(s)) continue;
        if (next_sync_of_stream(ctx, a, s) != b) return 1;
    }
    return 0;
}

// The test on s comes before the step, so X is answered without reading its links on t.
std::uint32_t walk_left_to_stream(RuleContext* ctx, std::uint32_t x, int s, int t) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = x; u != 0; u = prev_sync_of_stream(ctx, u, t)) {
        if (sync_view(u, n).on(s)) return u;
        if (!steps.step()) return 0;
    }
    return 0;
}

std::uint32_t walk_right_to_stream(RuleContext* ctx, std::uint32_t x, int s, int t) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = x; u != 0; u = next_sync_of_stream(ctx, u, t)) {
        if (sync_view(u, n).on(s)) return u;
        if (!steps.step()) return 0;
    }
    return 0;
}

std::uint32_t sync_neighbour(RuleContext* ctx, Side side, int contextual, std::uint32_t x, int s) {
    const SyncView v = sync_view(x, stream_count_of(ctx));
    // The raw link may name a token, whereas both contextual ways answer a sync, or 0.
    if (contextual == 0) return side == Side::left ? v.back(s) : v.fwd(s);
    // The chain can answer only while it is kept in order, X has a fixed place in it and s is a
    // sequential stream; otherwise the streams themselves are searched.
    if (rule_state_of(ctx).sync_order_kept != 0 && !v.floating() && !stream_nonseq(ctx, s)) {
        return chain_neighbour_on(ctx, x, s, side == Side::left);
    }
    return sync_context_search(ctx, x, s, side);
}

// Works in two phases: gather the syncs of s reachable from X on that side, then find the one
// nearest to X. When X is already on s it is the only candidate and is answered itself.
std::uint32_t sync_context_search(RuleContext* ctx, std::uint32_t x, int s, Side side) {
    const int n = stream_count_of(ctx);
    const std::uint32_t far_end = side == Side::left ? last_sync(ctx) : first_sync(ctx);
    SearchList list{0, 0};
    list_append(list, x, n);
    StepCounter steps = step_counter(ctx);

    // Gathering: expand every member that is not on s into its neighbours
    // on its streams; the members on s are the candidates.
    int candidates = 0;
    // The list grows at its tail while this loop walks it, so neighbours of neighbours are
    // expanded in turn until each path meets s or ends.
    for (std::uint32_t m = list.head; m != 0; m = link_unit(sync_view(m, n).walk_word())) {
        const SyncView v = sync_view(m, n);
        if (v.on(s)) {
            ++candidates;
            // Units start on 8-byte boundaries, so the position fits beside the member mark and
            // the floating flag in the low two bits.
            v.chain_word() = (v.chain_word() & kLinkFlags) | m;  // position: where it stands
            continue;
        }
        for (int i = 0; i < n; ++i) {
            if (!v.on(i)) continue;
            const std::uint32_t nb =
                side == Side::left ? left_sync_of(ctx, m, i) : next_sync_of_stream(ctx, m, i);
            // The member mark keeps a sync reached over two streams from being listed twice, which
            // would break the walk links.
            if (nb == 0 || (sync_view(nb, n).chain_word() & kListMember) != 0) continue;
            if (!steps.step()) {
                // The marks go before the abort, because these words must be clear outside the
                // search.
                list_clear(list, n);
                rule_abort(ctx);
                return 0;
            }
            list_append(list, nb, n);
        }
        // An expanded sync stays linked, so that list_clear still reaches it and its member mark
        // still stops a second listing.
        v.walk_word() |= kRemoved;
    }

    // Elimination: the candidates step along s toward X; one that reaches
    // another member lies behind it, one that reaches the far end is the
    // nearest.
    std::uint32_t answer = 0;
    // The candidates advance one step each per round. For a left search with P before Q on s, P
    // steps right onto Q and is eliminated, candidates falls from 2 to 1, and Q is left as the
    // answer.
    while (candidates > 1 && answer == 0) {
        for (std::uint32_t m = list.head; m != 0 && candidates > 1; m = link_unit(sync_view(m, n).walk_word())) {
            const SyncView v = sync_view(m, n);
            if ((v.walk_word() & (kRemoved | kEliminated)) != 0) continue;
            if (!steps.step()) {
                list_clear(list, n);
                rule_abort(ctx);
                return 0;
            }
            const std::uint32_t at = link_unit(v.chain_word());
            const std::uint32_t to = side == Side::left ? next_sync_of_stream(ctx, at, s) : left_sync_of(ctx, at, s);
            if (to == 0 || to == far_end) {
                answer = m;
                break;
            }
            if ((sync_view(to, n).chain_word() & kListMember) != 0) {
                v.walk_word() |= kEliminated;
                --candidates;
                continue;
            }
            v.chain_word() = (v.chain_word() & kLinkFlags) | to;
        }
    }
    // Covers the single remaining candidate; with no candidate every member is marked removed and
    // the answer stays 0.
    if (answer == 0) {
        for (std::uint32_t m = list.head; m != 0; m = link_unit(sync_view(m, n).walk_word())) {
            if ((sync_view(m, n).walk_word() & (kRemoved | kEliminated)) == 0) {
                answer = m;
                break;
            }
        }
    }
    list_clear(list, n);
    return answer;
}

int sync_put_on_stream(RuleContext* ctx, std::uint32_t x, std::uint32_t l, std::uint32_t r, int s) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    if (v.on(s)) return 1;
    // Two tokens are refused, since adjacent units of a stream have a sync between them.
    if (l == 0 || r == 0 || (!is_sync(l) && !is_sync(r))) return 0;
    if (is_sync(l)) {
        sync_view(l, n).set_fwd(s, x);
    } else {
        token_right(l) = x;
    }
    if (is_sync(r)) {
        sync_view(r, n).set_back(s, x);
    } else {
        token_left(r) = x;
    }
    v.set_fwd(s, r);
    v.set_back(s, l);
    // The pass bit is set separately because set_fwd keeps the old flag bits, and on(s) reads this
    // bit.
    v.fwd_word(s) |= kPassBit;
    mark_structure_changed(ctx);
    // X is now on a further stream, so it is no longer single, and one sequential stream is enough
    // to end non-sequential.
    v.prev_word() &= ~kSingleFlag;
    if (!stream_nonseq(ctx, s)) v.prev_word() &= ~kNonSeqFlag;
    // Being on s gives a floating X a position, so it moves in the chain to just before the next
    // sync of s.
    if (v.floating() && rule_state_of(ctx).sync_order_kept != 0) {
        sync_unlink(ctx, x);
        sync_link_before(ctx, x, is_sync(r) ? r : token_right(r));
    }
    return 1;
}

// Streams X is already on are skipped. A failure stops at once and leaves the earlier placements
// in force.
int sync_join_streams(RuleContext* ctx, std::uint32_t x, std::uint32_t b, Side side) {
    const int n = stream_count_of(ctx);
    const SyncView vb = sync_view(b, n);
    for (int i = 0; i < n; ++i) {
        if (!vb.on(i) || sync_view(x, n).on(i)) continue;
        const int done = side == Side::left ? sync_put_on_stream(ctx, x, vb.back(i), b, i)
                                            : sync_put_on_stream(ctx, x, b, vb.fwd(i), i);
        if (done == 0) return 0;
    }
    return 1;
}

int sync_project(RuleContext* ctx, std::uint32_t x, int s) {
    const int n = stream_count_of(ctx);
    if (sync_view(x, n).on(s)) return 1;
    const std::uint32_t l = sync_neighbour(ctx, Side::left, 1, x, s);
    if (l == 0) return 0;
    const std::uint32_t r = rule_state_of(ctx).sync_context_check != 0 ? sync_neighbour(ctx, Side::right, 1, x, s)
                                                                      : next_sync_of_stream(ctx, l, s);
    // X goes between two neighbouring syncs of s; anything else would break
    // the stream.
    if (r == 0 || next_sync_of_stream(ctx, l, s) != r) return 0;
    // Read before the placement, which overwrites this forward link; afterwards the token could
    // not be found to free it.
    const std::uint32_t dropped = sync_view(l, n).fwd(s);
    if (sync_put_on_stream(ctx, x, l, r, s) == 0) return 0;
    // The token that lay between l and r is no longer part of the stream.
    if (is_token(dropped)) unit_free(ctx, dropped);
    return 1;
}

// X keeps its own two links; sync_link_before and sync_link_after overwrite them when X is placed
// again.
void sync_unlink(RuleContext* ctx, std::uint32_t x) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    const std::uint32_t p = v.prev();
    const std::uint32_t q = v.next();
    if (p != 0) sync_view(p, n).set_next(q);
    if (q != 0) sync_view(q, n).set_prev(p);
    sync_chain_generation_raise();
}

void sync_link_before(RuleContext* ctx, std::uint32_t x, std::uint32_t r) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    const SyncView vr = sync_view(r, n);
    // Taken before R's previous link is changed: P, R becomes P, X, R, and P is 0 when R heads the
    // chain.
    const std::uint32_t p = vr.prev();
    v.set_prev(p);
    if (p != 0) sync_view(p, n).set_next(x);
    vr.set_prev(x);
    v.set_next(r);
    sync_chain_generation_raise();
}

void sync_link_after(RuleContext* ctx, std::uint32_t x, std::uint32_t l) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    const SyncView vl = sync_view(l, n);
    const std::uint32_t q = vl.next();
    v.set_next(q);
    if (q != 0) sync_view(q, n).set_prev(x);
    vl.set_next(x);
    v.set_prev(l);
    sync_chain_generation_raise();
}

// Sets one direction only; the neighbour's opposite link and the chain generation are left alone.
void sync_set_prev(RuleContext* ctx, std::uint32_t x, std::uint32_t link) {
    sync_view(x, stream_count_of(ctx)).set_prev(link_unit(link));
}

void sync_set_next(RuleContext* ctx, std::uint32_t x, std::uint32_t link) {
    sync_view(x, stream_count_of(ctx)).set_next(link_unit(link));
}

void sync_chain_seek(RuleContext* ctx, ChainSeek& seek) {
    const int n = stream_count_of(ctx);
    const bool forward = seek.direction == 1;
    const SyncView start = sync_view(seek.start, n);
    // The sync just behind the start; when it is 0 nothing can share a stream with it, and the run
    // goes on to the end of the chain.
    const std::uint32_t e = forward ? start.prev() : start.next();
    seek.result = seek.start;
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = seek.start; u != 0;) {
        const SyncView v = sync_view(u, n);
        bool shares = false;
        for (int s = 0; e != 0 && s < n && !shares; ++s) shares = v.on(s) && sync_view(e, n).on(s);
        if (shares) return;
        // The flag is only ever set here, so the caller gives it its starting value.
        if (!v.single() || !v.nonseq()) seek.flag = 1;
        seek.result = u;
        if (!steps.step()) return;
        u = forward ? v.next() : v.prev();
    }
}

}  // namespace lorvana
