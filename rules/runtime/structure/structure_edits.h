// The structural edits of the multi-stream structure: inserting a sync into
// one stream, making, clearing and deleting units between two syncs, taking
// a sync out of a stream (merging the two time tokens beside it), resetting
// streams, and the walks along one stream and along the sync chain that the
// pointers and scans use. Every edit keeps the invariants listed in ruvel.h
// and sets the structure-changed word.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

// A new sync in stream s between the adjacent units L (before) and R
// (after), placed in the sync chain while it is kept in order; 0 when the
// pool is exhausted (or, in the checking mode, when a sync that would float
// may not).
std::uint32_t insert_sync(RuleContext* ctx, int s, std::uint32_t l, std::uint32_t r);
// One token of s between the syncs A and B of s (A before B), made from a
// value; whatever lay between them goes. 1, or 0 when no unit was had.
int create_token(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b, const TypedValue& value);
// A fresh unit value of s from a name value: the default unit, the name,
// and the name's features where the stream has a feature table.
void init_token_value(int s, void* data, const TypedValue& value);
// Removes every unit of s between its syncs A and B (A before B). 1, or 0
// when B does not follow A in s (nothing changed).
int clear_between_syncs(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b);
// Deletes the run of units first..last of the edit scratch's stream and
// relinks the stream; 1, or 0.
int delete_units(RuleContext* ctx, std::uint32_t first, std::uint32_t last);
// Single and non-sequential flags from X's streams.
void update_sync_flags(RuleContext* ctx, std::uint32_t x);

struct FloatExtent {
    std::int32_t direction;  // 1 along next links, -1 along previous links
    std::int32_t flag;
    std::uint32_t start;
    std::uint32_t last;
};
void float_extent(RuleContext* ctx, FloatExtent& extent);
// After X left stream c but stays on others: marks floating the syncs whose
// place in the chain is no longer fixed. 1, or 0.
int refloat_syncs(RuleContext* ctx, std::uint32_t x, int c);
// In a time stream, the two tokens beside X become one of their summed
// length. 1 when a neighbour is a sync or after a merge, 0 when s has no
// time.
int merge_time_tokens(RuleContext* ctx, int s, std::uint32_t x);
// Takes X out of stream s. 1; 0 when refused: X is the begin or end sync,
// or X stands between two tokens of a stream without time, which would
// touch.
int delete_sync_from_stream(RuleContext* ctx, int s, std::uint32_t x);
// Empties stream s between the begin and end syncs. 1, or 0.
int reset_stream(RuleContext* ctx, int s);
// Links the begin and end syncs to each other on every stream and in the
// chain, emptying each stream first when `reset` is set (after the pool was
// rolled back). 1, or 0 when a stream could not be emptied.
int link_begin_end(RuleContext* ctx, int reset);

// Splits the token beside H at distance c (c < 0: the token before H, |c|
// before H; else the token after H, c after H) by a new sync; answers it,
// or 0.
std::uint32_t split_at_pending(RuleContext* ctx, int s, std::uint32_t h, std::int32_t c);
// Turns a pointer's pending move into a unit of the structure: splitting a
// token where the position falls inside one, else collapsing toward the
// side; then marks it resolved. 1, or 0 when the split could not be made
// (the pointer is left as it was).
int realize_pta(RuleContext* ctx, Pta& p, Side side);
// Without a side: an unresolved pointer is positioned and split as above.
int realize_pta(RuleContext* ctx, Pta& p);
// Positions a pointer without editing; 0, or 1 when it falls off the
// structure.
int resolve_pta_for_test(RuleContext* ctx, Pta& p, Side side);

// From the sync X, the last sync reached stepping left (right) in s across
// gaps, and in a time stream across tokens of length 0.
std::uint32_t collapse_left(RuleContext* ctx, int s, std::uint32_t x);
std::uint32_t collapse_right(RuleContext* ctx, int s, std::uint32_t x);
// The same across gaps only.
std::uint32_t sync_run_left(RuleContext* ctx, std::uint32_t x, int s);
std::uint32_t sync_run_right(RuleContext* ctx, std::uint32_t x, int s);
// From X (included) along the sync chain, the first sync on s that is not
// floating.
std::uint32_t member_sync_along_chain(RuleContext* ctx, std::uint32_t x, int s, int backwards);

}  // namespace lorvana
