// The unit pool: units and syncs are carved from 4096-byte blocks with one
// addition and given back by a counter; a block returns when its last unit
// is freed, and up to ten emptied blocks are cached for reuse. Ten marks
// let the pool be rolled back to a point (a whole sentence dropped at once).
// The backtracking stack takes its one 8192-byte block from the same
// mechanism, in a chain of its own.
//
// Threads: the thread that runs the context's rules; the region calls take
// the arena lock (innermost) and nothing else is locked.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

inline UnitBlock* block_at(std::uint32_t v) { return static_cast<UnitBlock*>(region_address(v)); }

// A block from the free-block cache (when it holds one of that size) or a
// new one; region value of its descriptor, 0 when the region has no room.
std::uint32_t block_get(RuvelHeader& h, std::int32_t size);

// First and current block := a new block; all marks free. 1, or 0.
int unit_pool_init(RuleContext* ctx, std::int32_t block_size);
// Frees every block of the unit chain, then unit_pool_init.
int unit_pool_reset(RuleContext* ctx);
// Frees the cached blocks, the unit chain and the backtracking stack.
void unit_pool_destroy(RuleContext* ctx);

// A unit of `size` bytes (not cleared), or 0.
std::uint32_t unit_alloc(RuleContext* ctx, std::uint32_t size);
void unit_free(RuleContext* ctx, std::uint32_t unit);
std::uint32_t token_alloc(RuleContext* ctx, const StreamDescriptor& stream);
// A zeroed sync with the sync bit and the single flag; 0 when exhausted.
std::uint32_t alloc_sync(RuleContext* ctx);

// Records the current block in the first free mark; 1, or 0 when all ten
// are in use.
int unit_pool_mark(RuleContext* ctx);
// Rolls the pool back to the mark taken right after `unit` was carved; with
// keep 0 the mark stays in use, else it is freed. No such mark: nothing.
void unit_pool_release(RuleContext* ctx, std::uint32_t unit, int keep);

// The unit's number in the unit chain; -2 when its block is cached, -1
// when its block is in neither list.
std::int32_t unit_number(RuleContext* ctx, std::uint32_t unit, std::int32_t size);

// The backtracking stack's block and base entry; 1, or 0.
int bs_pool_init(RuleContext* ctx, std::int32_t size);
// Frees the stack's blocks and sets it up again with the recorded size.
int bs_pool_reset(RuleContext* ctx);
// Starts a walk over the stack's entries at the top.
void bs_walk_start(RuleContext* ctx);
struct BsWalkStep {
    std::uint32_t old_cursor;
    std::uint32_t new_cursor;
};
// Moves the cursor past the entry at the cursor.
BsWalkStep bs_walk_step(RuleContext* ctx);

}  // namespace lorvana
