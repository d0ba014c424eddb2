/*
 * Creates, resets and frees the root of a sentence's multi-stream structure and answers small
 * questions about its syncs. The header comes first, since the flag arrays, the begin and end
 * syncs and the accessors reach their data through it. create_begin_end_syncs builds the empty
 * sentence and marks the unit pool, and initruvel later empties streams singly or rolls the whole
 * pool back. Both put the scan state back to its start. The accessors read a sync's links afresh
 * at each call and keep nothing between calls.
 */
#include "rules/runtime/structure/ruvel.h"

#include <cstring>

#include "rules/runtime/language/language_data_stores.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {

namespace {

// The text given out for the value name "undefined"; every header shares
// one copy in the region.
constexpr char kUndefinedText[] = "---";

}  // namespace

int ruvel_header_create(RuleContext* ctx) {
    auto* h = static_cast<RuvelHeader*>(region_malloc(sizeof(RuvelHeader)));
    if (h == nullptr) {
        // The cleared reference makes a later ruvel_header_free do nothing.
        ctx->ruvel = 0;
        return -2;
    }
    std::memset(h, 0, sizeof(RuvelHeader));
    // The size counts the ending zero, so 4 bytes are copied.
    h->undefined_text = region_value(store_table_copy(kUndefinedText, sizeof kUndefinedText));
    h->checked = 1;
    h->order_cache.generation = -1;
    h->order_cache.last_victim = -1;
    ctx->ruvel = region_value(h);
    return 0;
}

void ruvel_header_free(RuleContext* ctx) {
    if (ctx == nullptr || ctx->ruvel == 0) return;
    RuvelHeader* h = &ruvel_of(ctx);
    std::memset(h, 0, sizeof(RuvelHeader));
    region_free(h);
    ctx->ruvel = 0;
}

int stream_flag_arrays_create(RuleContext* ctx) {
    const int n = stream_count_of(ctx);
    auto* flags = static_cast<std::uint8_t*>(region_malloc(static_cast<std::size_t>(n)));
    auto* list = static_cast<std::uint8_t*>(region_malloc(static_cast<std::size_t>(n)));
    // Both references are stored before the null test, so when just one allocation succeeds,
    // free_stream_flags can still find and release it.
    rule_state_of(ctx).nonseq_flags = region_value(flags);
    ruvel_of(ctx).nonseq_list = region_value(list);
    if (flags == nullptr || list == nullptr) return 0;
    std::memset(flags, 0, static_cast<std::size_t>(n));
    list[0] = 255;
    return 1;
}

// Must run while the header still exists, because the list's reference is kept there.
void free_stream_flags(RuleContext* ctx) {
    RuleState& st = rule_state_of(ctx);
    region_free(region_address(st.nonseq_flags));
    st.nonseq_flags = 0;
    RuvelHeader& h = ruvel_of(ctx);
    region_free(region_address(h.nonseq_list));
    h.nonseq_list = 0;
}

void reset_scan_state(RuleContext* ctx) {
    RuleState& st = rule_state_of(ctx);
    st.scan_unit = 0;
    st.scan_stream = 0;
    st.scan_right = 1;
    // While scan_origin is not 0, fence_blocks answers 0, so fences cannot hold a scan that is
    // still at its start.
    st.scan_origin = 1;
}

int create_begin_end_syncs(RuleContext* ctx, int reset) {
    RuvelHeader& h = ruvel_of(ctx);
    const int n = stream_count_of(ctx);
    // Set before the first alloc_sync, from the stream count: 8n + 24 bytes, which is 96 for nine
    // streams.
    h.sync_size = static_cast<std::int32_t>(sync_bytes(n));
    if (unit_pool_reset(ctx) == 0) return 0;
    // In this order, so that the begin sync lies higher in the first block.
    h.begin_sync = alloc_sync(ctx);
    h.end_sync = alloc_sync(ctx);
    // The mark has to follow both allocations. Taken earlier, it would let the rollback in
    // initruvel give up the begin or end sync along with the sentence.
    if (h.begin_sync == 0 || h.end_sync == 0 || unit_pool_mark(ctx) == 0) return 0;
    if (link_begin_end(ctx, reset) == 0) return 0;
    reset_scan_state(ctx);
    rule_state_of(ctx).fresh_structure = 1;
    return 1;
}

void initruvel(RuleContext* ctx, std::uint8_t count, const std::uint8_t* list) {
    const int n = stream_count_of(ctx);
    // The count alone picks the way: 0 and the full stream count never look at the list, and a
    // partial count with a null list resets no stream.
    if (count == 0) {
        for (int s = 0; s < n; ++s) {
            if (reset_stream(ctx, s) == 0) rule_abort(ctx);
        }
    } else if (count == n) {
        // The mark taken right after the begin and end syncs were made: the
        // whole sentence goes without visiting its units.
        unit_pool_release(ctx, ruvel_of(ctx).end_sync, 0);
        // The two remaining syncs still link to units that the release gave up, so they are tied
        // to each other again.
        link_begin_end(ctx, 1);
    } else if (list != nullptr) {
        for (int i = 0; i < count; ++i) {
            if (list[i] >= n) continue;  // not a stream: nothing to reset
            if (reset_stream(ctx, list[i]) == 0) rule_abort(ctx);
        }
    }
    reset_scan_state(ctx);
}

int sync_class_check(RuleContext* ctx, std::uint32_t x) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    if (!v.single() && !v.nonseq()) return 0;
    int k = 0;
    int j = 0;
    for (int s = 0; s < n; ++s) {
        if (!v.on(s)) continue;
        ++k;
        if (stream_nonseq(ctx, s)) ++j;
    }
    // k is the number of streams the sync is on, j how many of those are non-sequential. One
    // stream of either kind passes (1 <= 1), and so do two non-sequential ones (2 <= 2). Two
    // non-sequential streams and a sequential one fail (3 <= 2), as does one of each (2 <= 1).
    return k <= (j > 1 ? j : 1) ? 1 : 0;
}

// Accessors.

std::uint32_t first_sync(RuleContext* ctx) { return ruvel_of(ctx).begin_sync; }
std::uint32_t last_sync(RuleContext* ctx) { return ruvel_of(ctx).end_sync; }
int same_unit(std::uint32_t a, std::uint32_t b) { return a == b ? 1 : 0; }

std::uint32_t unit_before(RuleContext* ctx, int s, std::uint32_t x) {
    return sync_view(x, stream_count_of(ctx)).back(s);
}
std::uint32_t unit_after(RuleContext* ctx, int s, std::uint32_t x) {
    return sync_view(x, stream_count_of(ctx)).fwd(s);
}

int token_before(RuleContext* ctx, int s, std::uint32_t x) {
    // A missing unit counts as a token, so a caller that needs a real token must test the unit
    // itself.
    const std::uint32_t u = unit_before(ctx, s, x);
    return u == 0 || is_token(u) ? 1 : 0;
}
int token_after(RuleContext* ctx, int s, std::uint32_t x) {
    const std::uint32_t u = unit_after(ctx, s, x);
    return u == 0 || is_token(u) ? 1 : 0;
}

std::uint32_t sync_at_or_before(RuleContext* ctx, int s, std::uint32_t x) {
    return sync_view(x, stream_count_of(ctx)).on(s) ? x : prev_sync_of_stream(ctx, x, s);
}
std::uint32_t sync_at_or_after(RuleContext* ctx, int s, std::uint32_t x) {
    return sync_view(x, stream_count_of(ctx)).on(s) ? x : next_sync_of_stream(ctx, x, s);
}

// With the arguments swapped, the strict order holds here too: a sync does not follow itself.
int sync_follows(RuleContext* ctx, std::uint32_t x, std::uint32_t y) { return sync_precedes(ctx, y, x); }

int sync_passes_stream(RuleContext* ctx, int s, std::uint32_t x) {
    return sync_view(x, stream_count_of(ctx)).on(s) ? 1 : 0;
}

int stream_empty_between(RuleContext* ctx, std::uint32_t x, int s, std::uint32_t y) {
    const int n = stream_count_of(ctx);
    if (x == y || !sync_view(x, n).on(s)) return 1;
    StepCounter steps = step_counter(ctx);
    // The walk goes forward only and ends at the first token, so a Y to the left of X gives 0. For
    // X, sync, Y the answer is 1; for X, token, Y it is 0. Running out of steps also counts as not
    // empty.
    for (std::uint32_t u = sync_view(x, n).fwd(s); is_sync(u); u = sync_view(u, n).fwd(s)) {
        if (u == y) return 1;
        if (!steps.step()) return 0;
    }
    return 0;
}

std::uint32_t insert_sync_beside(RuleContext* ctx, int s, std::uint32_t x, int side) {
    // Any side other than 1 is taken as right. The neighbour is looked up again after the
    // insertion, since the links read for the call describe the stream before it.
    if (side == 1) {
        if (insert_sync(ctx, s, unit_before(ctx, s, x), x) == 0) return 0;
        return prev_sync_of_stream(ctx, x, s);
    }
    if (insert_sync(ctx, s, x, unit_after(ctx, s, x)) == 0) return 0;
    return next_sync_of_stream(ctx, x, s);
}

}  // namespace lorvana
