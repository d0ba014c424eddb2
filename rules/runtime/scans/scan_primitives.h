// Scans: a scan starts at lpta's sync and walks one stream in one
// direction, across gaps onto the next sync or across a token onto its far
// sync, honouring the running procedure's fences (scan_step.h). These are
// the set-ups, the moves and the tests that the rule program calls on it.
// Tests answer 0 when they hold and 1 when not, leaving the scan where the
// failure occurred.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Symbols 89, 126, 162, 161: a rightward (leftward) scan along s from
// lpta's sync, resolving lpta first; 1 when lpta falls off the structure
// or inside a token, has no unit, or its sync is not on s (the scan is left
// as it was). The nof forms fence the starting sync too.
std::int32_t setscan_r(RuleContext* ctx, std::uint8_t s);
std::int32_t setscan_l(RuleContext* ctx, std::uint8_t s);
std::int32_t setscan_nof_r(RuleContext* ctx, std::uint8_t s);
std::int32_t setscan_nof_l(RuleContext* ctx, std::uint8_t s);

// Across the gaps ahead, then one token: 1 done, 0 when fenced or at the end.
std::int32_t scan_next_token(RuleContext* ctx, bool fenced);
// Across gaps toward `target`: 1 on reaching it or with a token ahead, 0
// at the end or when a fence blocks.
std::int32_t scan_until(RuleContext* ctx, std::uint32_t target, bool fenced);
// Across gaps until a token is ahead: 1, or 0 as scan_until.
std::int32_t scan_gaps(RuleContext* ctx, bool fenced);

// Symbol 90: scan_next_token, fenced. 0 done, 1 not.
std::int32_t advance_tok(RuleContext* ctx);
// Symbol 145: one gap step, fenced: 1 with a token ahead, a fence, the end.
std::int32_t advanc(RuleContext* ctx);
// Whether one gap step (fenced) fails: 1 when it does. Nothing calls it.
std::int32_t scan_step_test(RuleContext* ctx);

// Symbol 155: 0 when the first token ahead of the scan has `value` in the
// first byte of field `field` of stream `s`. The scan does not move.
std::int32_t testFldeq(RuleContext* ctx, std::uint8_t s, std::uint8_t field, std::uint8_t value);
// Symbol 132: the tokens ahead match the string of `length` byte-wide
// `name` values (gaps between them use no element); the scan ends after
// the last matched token. An empty string holds without a move.
std::int32_t test_string_s(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string);
// Symbol 252: the same with 16-bit elements of two bytes each, a 15-bit
// magnitude high byte first and the sign in the top bit of the first byte.
std::int32_t test_string_i(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string);
// As test_string_i with the `name` read as a 16-bit integer whatever its
// type, and with four-byte elements (high byte first) compared as 32-bit
// integers. Nothing calls them.
std::int32_t test_string_s16(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string);
std::int32_t test_string_s32(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string);
// A string whose first byte is its element kind: 0xC7 bytes, 0xC8 and 0xC9
// four-byte integers, 0xCA two-byte integers; `length` counts the bytes
// after it; an empty string is advance_tok. Nothing calls it.
std::int32_t test_string_typed(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string);

// Symbol 190: steps across gaps (fenced) to a sync that lies on every
// listed stream; there pushes a scan alternative with the label, sets the
// pass flags of the listed streams and answers 0. An empty list pushes the
// alternative at once. 1 when a step fails.
std::int32_t test_synch(RuleContext* ctx, std::int16_t label, std::uint8_t count, const std::uint8_t* list);
// Steps across gaps while some listed stream (every stream but the scan's
// when the list is empty) is unfenced and carries no fence bit at the
// scan's sync; at the first sync where none does, pushes a scan
// alternative, sets the pass flags of the listed streams (or scan_origin
// for an empty list) and answers 0; 1 when a step fails. Nothing calls it.
std::int32_t scan_to_fence(RuleContext* ctx, std::int16_t label, std::uint8_t count, const std::uint8_t* list);
// Symbol 122: the pointer variable's unit := the scan's sync (saved for
// undo first while undo saving is on); then a scan alternative.
std::int32_t savescptr(RuleContext* ctx, std::int16_t label, void* variable);
// 1 when a token of the scan stream lies between the scan's sync and the
// pointer variable's sync; else 0, and when the variable's sync lies
// behind the scan, the variable moves onto the scan's sync.
std::int32_t scan_gap_to_pointer(RuleContext* ctx, void* variable);

// Symbol 156: pushes field `field` of stream `s` of the first token beyond
// the scan position in the scan direction; 1 when there is none.
std::int32_t npush_fld(RuleContext* ctx, std::uint8_t s, std::uint8_t field);
// Symbol 91: copies the first token before the scan position (whatever the
// scan direction) into the token variable; 1 when there is none.
std::int32_t savetok(RuleContext* ctx, void* variable);

// Does nothing. Nothing calls it.
void nothing(RuleContext* ctx);

}  // namespace lorvana
