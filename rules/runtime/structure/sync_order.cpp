// Whether one sync lies before another: along the ordered sync chain with a
// cache of answers, or along a shared stream while the chain is not kept.
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"

namespace lorvana {

namespace {

// The one process-wide generation of the sync chain (see ruvel.h).
std::int32_t g_sync_chain_generation = 0;

// Walks back from b along the previous-sync links: 1 when a is met.
int chain_walk_finds(RuleContext* ctx, std::uint32_t a, std::uint32_t b, bool* aborted) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = sync_view(b, n).prev(); u != 0; u = sync_view(u, n).prev()) {
        if (u == a) return 1;
        if (!steps.step()) {
            *aborted = true;
            return 0;
        }
    }
    return 0;
}

// Walks back from `from` (included) along stream s: 1 when a is met.
int stream_walk_finds(RuleContext* ctx, std::uint32_t a, std::uint32_t from, int s) {
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = from; u != 0; u = prev_sync_of_stream(ctx, u, s)) {
        if (u == a) return 1;
        if (!steps.step()) return 0;
    }
    return 0;
}

int precedes_by_chain(RuleContext* ctx, std::uint32_t a, std::uint32_t b) {
    SyncOrderCache& c = ruvel_of(ctx).order_cache;
    int entry = -1;
    if (c.generation != g_sync_chain_generation) {
        for (int i = 0; i < kOrderCacheEntries; ++i) {
            c.first[i] = 0;
            c.second[i] = 0;
            if (i > 0) c.uses[i] = 0;
        }
        c.generation = g_sync_chain_generation;
        entry = 0;
    } else {
        for (int i = 0; i < kOrderCacheEntries; ++i) {
            if (c.first[i] == a && c.second[i] == b) {
                ++c.uses[i];
                return c.result[i];
            }
        }
        const int start = (c.last_victim + 1) % kOrderCacheEntries;
        entry = start;
        for (int k = 0; k < kOrderCacheEntries; ++k) {
            const int i = (start + k) % kOrderCacheEntries;
            if (c.uses[i] <= kOrderCacheKeepCount) {
                entry = i;
                break;
            }
        }
    }
    c.last_victim = entry;
    // The pair goes in once the walk has answered: an abort that leaves the
    // walk leaves no answer behind.
    c.first[entry] = 0;
    c.second[entry] = 0;
    c.uses[entry] = 1;
    bool aborted = false;
    const int answer = chain_walk_finds(ctx, a, b, &aborted);
    if (aborted) return 0;
    c.first[entry] = a;
    c.second[entry] = b;
    c.result[entry] = answer;
    return answer;
}

}  // namespace

std::int32_t sync_chain_generation() { return g_sync_chain_generation; }

void sync_chain_generation_raise() {
    // Wraps without overflow; -1 stays the cache's "never filled".
    g_sync_chain_generation = static_cast<std::int32_t>((static_cast<std::uint32_t>(g_sync_chain_generation) + 1) & 0x7fffffff);
}

int sync_precedes(RuleContext* ctx, std::uint32_t a, std::uint32_t b) {
    if (a == b) return 0;
    const int n = stream_count_of(ctx);
    const SyncView va = sync_view(a, n);
    const SyncView vb = sync_view(b, n);
    if (rule_state_of(ctx).sync_order_kept != 0 && !va.floating() && !vb.floating()) {
        return precedes_by_chain(ctx, a, b);
    }
    for (int s = n - 1; s >= 0; --s) {
        if (va.on(s) && vb.on(s)) return stream_walk_finds(ctx, a, prev_sync_of_stream(ctx, b, s), s);
    }
    int s = 0;
    for (int t = 0; t < n; ++t) {
        if (va.on(t) && !vb.on(t)) {
            s = t;
            break;
        }
    }
    return stream_walk_finds(ctx, a, sync_neighbour(ctx, Side::left, 1, b, s), s);
}

}  // namespace lorvana
