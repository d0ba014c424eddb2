// Fences: the streams whose boundaries the running procedure's scans may
// not cross (its fence list and fence map, fence_test.h), the fence bits
// that single syncs carry, and the position test of lpta against the scan.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Symbol 3: the running procedure fences the `count` streams of `list`, in
// that order; every other stream is unfenced. The pass flags stay. A list
// entry that is no stream is left out (the fence arrays hold one byte per
// stream, and the fence test reads a sync's links by these numbers).
void fence(RuleContext* ctx, std::uint8_t count, const std::uint8_t* list);
// Symbols 333, 334: set / clear the fence bit of stream s at lpta's sync as
// lpta stands (a pending move is not resolved first); nothing without a
// unit or for a number that is no stream.
void addfence(RuleContext* ctx, std::uint8_t s);
void remfence(RuleContext* ctx, std::uint8_t s);
// The fence bit of stream s at a sync: read, set, clear.
std::int32_t fence_bit(RuleContext* ctx, std::uint8_t s, std::uint32_t sync);
void fence_bit_set(RuleContext* ctx, std::uint8_t s, std::uint32_t sync);
void fence_bit_clear(RuleContext* ctx, std::uint8_t s, std::uint32_t sync);

// Lets a scan step pass one fence bit of stream s: the pass flag at the
// stream's fence index (the spare slot for an unfenced stream).
void set_stream_pass_flag(RuleContext* ctx, std::uint8_t s);

// Symbol 174: 0 when the scan reaches lpta's sync across gaps only,
// honouring the fences; 1 when it cannot or lpta has no unit. A pending
// move of lpta is positioned first but not marked resolved.
std::int32_t test_ptr(RuleContext* ctx);

}  // namespace lorvana
