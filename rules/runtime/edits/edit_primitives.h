// The edit primitives that compiled rule bodies call by symbol number:
// insertion between and beside the pointers, deletion, marking of a field
// over a span, and projection of a pointer's sync onto a stream. Each
// takes the context first and its arguments as the bodies pass them.
// Answers: 0 done; 1 the span could not be prepared (nothing changed but
// the pointers realised and syncs made on the way); the l, r and v forms
// and the projections abort the running rules on failure instead.
//
// The primitives that take a variable reference are in
// variable_edit_primitives.h.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Field k of every token of s from lpta's unit to rpta's unit (or the end
// sync) := the value (the field's width read from `value`); sets the
// structure-changed word.
void mark_span(RuleContext* ctx, int s, int k, const void* value);

// Symbol 106: the span := one token of s per byte of the string. The
// answer is 0 also when the insertion itself failed: the rule bodies are
// written against this answer, so it stays.
std::int32_t insert_2pt_s(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                          std::uint8_t mode);
// Symbol 256: the same with 16-bit elements; count in bytes.
std::int32_t insert_2pt_i(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                          std::uint8_t mode);
// The twins without callers: 16-bit enumeration and 32-bit elements; and a
// typed value string (type byte first), answering 245 when its insertion
// fails.
std::int32_t insert_2pt_w(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                          std::uint8_t mode);
std::int32_t insert_2pt_lng(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                            std::uint8_t mode);
std::int32_t insert_2pt_typed(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                              std::uint8_t mode);
// Symbols 112 and 148: a new sync left of rpta (it becomes lpta) or right of
// lpta (it becomes rpta), then the typed value string between them; the
// insertion's answer (1).
std::int32_t insert_l(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                      std::uint8_t share);
std::int32_t insert_r(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                      std::uint8_t share);

// Symbol 452: every unit of s in the span goes.
std::int32_t delete_2pt(RuleContext* ctx, std::uint8_t s, std::uint8_t mode);
// Symbol 179: the sync at lpta leaves s (in a time stream its two tokens
// become one). Answers 0.
std::int32_t delete_1pt(RuleContext* ctx, std::uint8_t s);

// Symbols 365 and 566: field k of every token of s in the span := the
// value, when the field is a byte enumeration (mark_s) or a 16-bit integer
// (mark_i, the low 16 bits); a field of another type is left alone.
std::int32_t mark_s(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::uint8_t value, std::uint8_t mode);
std::int32_t mark_i(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::int32_t value, std::uint8_t mode);
// The twins for 16-bit enumerations and 32-bit integers.
std::int32_t mark_w(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::int32_t value, std::uint8_t mode);
std::int32_t mark_lng(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::int32_t value, std::uint8_t mode);

// Symbol 374: the sync at lpta onto s.
std::int32_t proj_def(RuleContext* ctx, std::uint8_t s);
// Symbol 114: lpta := the pointer variable's unit, resolved, and onto each
// of the `count` listed streams.
std::int32_t proj_def_mult(RuleContext* ctx, std::uint8_t count, const std::uint8_t* streams, const void* pointer);
// Symbols 150 and 298: the sync at rpta onto s, just after (proj_r) or
// just before (proj_l) the sync at lpta, which must be on s.
std::int32_t proj_r(RuleContext* ctx, std::uint8_t s);
std::int32_t proj_l(RuleContext* ctx, std::uint8_t s);

// Entry points without callers.
// 1 when the pointer is resolved or can be (results 3 and 4 resolve it,
// a position inside a token counts), else 0.
std::int32_t pta_resolvable(RuleContext* ctx, Pta& p);
// Realise the pointer only when it is not resolved (with a side, 1 left).
std::int32_t realize_pta_pending(RuleContext* ctx, Pta& p, std::uint8_t side);
std::int32_t realize_pta_pending(RuleContext* ctx, Pta& p);
// X's back or forward link of s := the unit, keeping the flag bits.
void sync_link_back(RuleContext* ctx, std::uint32_t x, int s, std::uint32_t unit);
void sync_link_forward(RuleContext* ctx, std::uint32_t x, int s, std::uint32_t unit);
// The unit's number in the unit pool, for printing; -1 for null.
std::int32_t unit_print_number(RuleContext* ctx, std::uint32_t unit);

}  // namespace lorvana
