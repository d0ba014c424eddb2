// The rule program's primitives on the two stream pointers lpta and rpta:
// loading them from pointer variables and numbers, storing them, moving them
// across gaps, bringing them to the context of a stream, and the ways of
// resolving a pending move that the other primitives share.
//
// Unit and pointer-variable arguments are variable cells (a pointer cell
// is {i16 -6, -, u32 unit}); streams are 8-bit numbers. Answers: 0 done or
// the test holds, 1 the test fails; "aborts" is rule_abort.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// The unit held by a pointer cell, and storing one.
std::uint32_t pointer_cell_unit(const void* cell);
void set_pointer_cell_unit(void* cell, std::uint32_t unit);

// Resolving a pointer's pending move. `side` says which way is inward:
// right for lpta, left for rpta.
//   pta_resolve_snap: resolved already 0; off the structure or inside a
//     token 1; a sync after a gap or empty token moves inward across gaps
//     and empty tokens; then resolved, 0.
//   pta_resolve_keep: resolved already 1; inside a token stays pending, 1;
//     after a gap snaps inward and resolves, 1; a plain sync resolves, 1;
//     off the structure (or no unit) 0.
//   pta_resolve: positions and marks resolved whatever the result; 1.
//   pta_resolve_test: resolved already 0; off the structure or inside a
//     token 1; else resolved, 0.
std::int32_t pta_resolve_snap(RuleContext* ctx, Pta& p, Side side);
std::int32_t pta_resolve_keep(RuleContext* ctx, Pta& p, Side side);
std::int32_t pta_resolve(RuleContext* ctx, Pta& p);
std::int32_t pta_resolve_test(RuleContext* ctx, Pta& p);
// The span lpta..rpta for the dictionary lookups and the stream printer:
// a token cut by either end is left out (lpta pending with a positive move
// stands at that token's right sync, rpta pending with a negative move at
// its left sync; their state and move are kept). 1, or 0 when either falls
// off the structure.
std::int32_t span_resolve(RuleContext* ctx);

// Loads (symbols 88, 93, 111, 94, 105): the unit of the variable, no move,
// resolved; the stream stays.
std::int32_t lpta_loadp(RuleContext* ctx, void* variable);
std::int32_t lpta_loadpn(RuleContext* ctx, void* variable);
std::int32_t rpta_loadp(RuleContext* ctx, void* variable);
std::int32_t rpta_loadpn(RuleContext* ctx, void* variable);
std::int32_t lpta_rpta_loadp(RuleContext* ctx, void* left, void* right);
// Symbol 164: stream := s; a pending move of the variable's value (an
// integer as it is, fixed point / 10000 truncated); any other type aborts.
std::int32_t lpta_loadv(RuleContext* ctx, std::uint8_t s, void* variable);
// As lpta_loadv accepting integers only.
std::int32_t rpta_loadv(RuleContext* ctx, std::uint8_t s, void* variable);
// Symbol 255: stream := s, pending; the move := v when s has an integer
// `name` (else kept). Answers the `name` type code + 4.
std::int32_t lpta_loadi(RuleContext* ctx, std::uint8_t s, std::int16_t v);
std::int32_t rpta_loadi(RuleContext* ctx, std::uint8_t s, std::int16_t v);
std::int32_t lpta_loadi_w(RuleContext* ctx, std::uint8_t s, std::int32_t v);
std::int32_t rpta_loadi_w(RuleContext* ctx, std::uint8_t s, std::int32_t v);
// Snaps: stream := s, pending with a snap to the left (right) boundary of
// the containing token; unit and move kept.
std::int32_t lpta_snapl(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_snapl(RuleContext* ctx, std::uint8_t s);
std::int32_t lpta_snapr(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_snapr(RuleContext* ctx, std::uint8_t s);
// Symbols 113, 149: resolve for a store (a position inside a token splits
// it there), save the variable for undo while undo saving is on, then the
// variable's unit := the pointer's.
std::int32_t lpta_storep(RuleContext* ctx, void* variable);
std::int32_t rpta_storep(RuleContext* ctx, void* variable);
// Symbols 269, 146: resolve, then move left (right) across gaps of s; no
// unit aborts.
std::int32_t lpta_movel(RuleContext* ctx, std::uint8_t s);
std::int32_t lpta_mover(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_movel(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_mover(RuleContext* ctx, std::uint8_t s);
// Symbols 367, 355: resolve with the inward snap; 1 when that fails or
// there is no unit; else move across gaps, 0.
std::int32_t lpta_tstmovel(RuleContext* ctx, std::uint8_t s);
std::int32_t lpta_tstmover(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_tstmovel(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_tstmover(RuleContext* ctx, std::uint8_t s);
// Symbols 133, 134, 366, 576: the pointer to the sync of s at or left
// (right) of its position; off the structure or no unit aborts.
std::int32_t lpta_ctxtl(RuleContext* ctx, std::uint8_t s);
std::int32_t lpta_ctxtr(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_ctxtl(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_ctxtr(RuleContext* ctx, std::uint8_t s);
// Symbols 320, 354: the same, answering 1 instead of aborting; a position
// inside a token is re-based on that token's left (right) sync.
std::int32_t lpta_tstctxtl(RuleContext* ctx, std::uint8_t s);
std::int32_t lpta_tstctxtr(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_tstctxtl(RuleContext* ctx, std::uint8_t s);
std::int32_t rpta_tstctxtr(RuleContext* ctx, std::uint8_t s);

}  // namespace lorvana
