// The multi-stream structure of one sentence: nine streams of tokens tied by
// syncs, from the begin sync to the end sync (the unit words are described
// in sync_mark.h). This header creates and resets it, orders two syncs and
// gives the small accessors over it.
//
// Invariants that every edit keeps:
//  1. the begin and end syncs are on every stream; every stream is a chain
//     from the begin sync to the end sync, both ways;
//  2. along a stream, after a sync comes the next sync of the stream or one
//     token, and after a token a sync of the stream; a token's syncs are on
//     its stream and link to it;
//  3. a sync's links of a stream it is not on hold no unit;
//  4. the single flag is set exactly when the sync is on one stream, the
//     non-sequential flag exactly when all its streams are non-sequential;
//  5. while sync_order_kept is set, every sync is in the sync chain in
//     sentence order; syncs whose place is not fixed are floating;
//  6. a sync's flag word is exactly the sync bit, its check word 0;
//  7. every unit's block counts it.
//
// Threads: the thread that runs the context's rules; no lock (the region
// calls take the arena lock, innermost).
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/structure/ruvel_header.h"

namespace lorvana {

inline int stream_count_of(RuleContext* ctx) { return ctx->stream_count; }

// Allocates and zeroes the header; 0, or -2 when the region has no room.
int ruvel_header_create(RuleContext* ctx);
// Zeroes and frees the header; nothing without a context or header.
void ruvel_header_free(RuleContext* ctx);
// The rule state's non-sequential flags (all 0) and the header's list
// (empty); 1, or 0 when an allocation failed.
int stream_flag_arrays_create(RuleContext* ctx);
// Gives back the non-sequential flag array and stream list, clearing the
// references.
void free_stream_flags(RuleContext* ctx);
// Rebuilds the structure as the begin and end syncs only; 1, or 0.
int create_begin_end_syncs(RuleContext* ctx, int reset);
// Resets the listed streams (count 0: every stream one by one; count equal
// to the stream count: the whole sentence at once, by rolling the pool
// back). Runtime symbol 102.
void initruvel(RuleContext* ctx, std::uint8_t count, const std::uint8_t* list);

// Scan position back to its start.
void reset_scan_state(RuleContext* ctx);

// 1 when a lies strictly before b in the sentence, else 0.
int sync_precedes(RuleContext* ctx, std::uint32_t a, std::uint32_t b);
int sync_follows(RuleContext* ctx, std::uint32_t x, std::uint32_t y);
// 1 when the sync may float in the sync chain: it is on one stream only or
// on non-sequential streams only.
int sync_class_check(RuleContext* ctx, std::uint32_t x);

// The sync chain's generation: raised by every link and unlink of a sync in
// the chain; the order cache holds for one generation. Process-wide and
// unlocked: only the one running engine context changes it.
std::int32_t sync_chain_generation();
void sync_chain_generation_raise();

// Accessors over the structure (X a sync, s a stream).
std::uint32_t first_sync(RuleContext* ctx);
std::uint32_t last_sync(RuleContext* ctx);
int same_unit(std::uint32_t a, std::uint32_t b);
std::uint32_t unit_before(RuleContext* ctx, int s, std::uint32_t x);
std::uint32_t unit_after(RuleContext* ctx, int s, std::uint32_t x);
// 1 when X's unit before (after) in s is missing or a token.
int token_before(RuleContext* ctx, int s, std::uint32_t x);
int token_after(RuleContext* ctx, int s, std::uint32_t x);
std::uint32_t sync_at_or_before(RuleContext* ctx, int s, std::uint32_t x);
std::uint32_t sync_at_or_after(RuleContext* ctx, int s, std::uint32_t x);
int sync_passes_stream(RuleContext* ctx, int s, std::uint32_t x);
// 1 when X is Y, X is not on s, or Y follows X along s through syncs only.
int stream_empty_between(RuleContext* ctx, std::uint32_t x, int s, std::uint32_t y);
// insert_sync just left of X (side left) or right of it (side right) in s;
// answers X's sync of s before (left) or after (right) afterwards.
std::uint32_t insert_sync_beside(RuleContext* ctx, int s, std::uint32_t x, int side);

// Consistency check; not called by the rule program. 1 when no fault.
int check_ruvel(RuleContext* ctx, int report);
// Numbers the syncs reachable from X through its streams, depth first, in
// the check table; marks them through their check words.
void number_syncs(RuleContext* ctx, std::uint32_t x);
// Allocates the check arrays and the numbering table; 1, or 0.
int check_arrays_create(RuleContext* ctx);

}  // namespace lorvana
