// Where a sync stands on other streams, and putting a sync onto a further
// stream (projection), with the links of the sync chain that both keep.
//
// A sync that is not on stream s lies inside a token of s or inside a gap of
// s; its context on s is the sync of s that bounds that token or gap on the
// given side.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// The sync of s before (after) X along s: across a gap or a token; 0 when
// there is none.
std::uint32_t prev_sync_of_stream(RuleContext* ctx, std::uint32_t x, int s);
std::uint32_t next_sync_of_stream(RuleContext* ctx, std::uint32_t x, int s);
// 1 when a stream other than `skip` has both a and b on it and b is not the
// next sync of that stream after a.
int syncs_apart_elsewhere(RuleContext* ctx, int skip, std::uint32_t a, std::uint32_t b);
// From X along the walking stream t (left or right), the first sync on the
// target stream s, X itself included; 0 when the walk runs out.
std::uint32_t walk_left_to_stream(RuleContext* ctx, std::uint32_t x, int s, int t);
std::uint32_t walk_right_to_stream(RuleContext* ctx, std::uint32_t x, int s, int t);
// The sync of s next to X on the given side: the raw link when not
// contextual; else along the ordered sync chain, or by the context search.
std::uint32_t sync_neighbour(RuleContext* ctx, Side side, int contextual, std::uint32_t x, int s);
// The nearest sync of s reachable from X on that side through X's streams.
std::uint32_t sync_context_search(RuleContext* ctx, std::uint32_t x, int s, Side side);
// Puts X onto s between the adjacent units l and r; 1 done or already on s,
// 0 when neither l nor r is a sync.
int sync_put_on_stream(RuleContext* ctx, std::uint32_t x, std::uint32_t l, std::uint32_t r, int s);
// Puts X onto every stream B is on, just before B (left) or after it
// (right); 0 when a placement fails.
int sync_join_streams(RuleContext* ctx, std::uint32_t x, std::uint32_t b, Side side);
// Puts X onto s between its neighbours there (a token between them leaves
// the stream and is freed); 1 done or already on s, 0 when X has no left
// neighbour on s.
int sync_project(RuleContext* ctx, std::uint32_t x, int s);
// Takes X out of the sync chain / links X just before R / just after L.
void sync_unlink(RuleContext* ctx, std::uint32_t x);
void sync_link_before(RuleContext* ctx, std::uint32_t x, std::uint32_t r);
void sync_link_after(RuleContext* ctx, std::uint32_t x, std::uint32_t l);
// Previous / next links of the sync chain, keeping their flag bits.
void sync_set_prev(RuleContext* ctx, std::uint32_t x, std::uint32_t link);
void sync_set_next(RuleContext* ctx, std::uint32_t x, std::uint32_t link);

// A run of syncs along the sync chain up to the first that shares a stream
// with the sync on the start's other side.
struct ChainSeek {
    std::int8_t direction;  // 1 along next links, else along previous links
    std::int32_t flag;      // set when a sync passed is not both single and non-sequential
    std::uint32_t start;
    std::uint32_t result;   // last sync visited that does not share a stream
};
void sync_chain_seek(RuleContext* ctx, ChainSeek& seek);

}  // namespace lorvana
