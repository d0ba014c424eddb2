// Small accessors of unit flags and stream descriptors that the runtime
// shares. A unit's second word is, for a sync, its link to the previous
// sync, whose bits 0 and 1 are flags; a sync's third word carries the
// floating flag.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Flag bit 0 or 1 of the unit's second word: read, set, clear.
std::int32_t sync_flag0(std::uint32_t unit);
std::int32_t sync_flag1(std::uint32_t unit);
void sync_set_flag0(std::uint32_t unit);
void sync_clear_flag0(std::uint32_t unit);
void sync_mark_flag1(std::uint32_t unit);
void sync_clear_flag1(std::uint32_t unit);
// A sync's floating flag: read, set, clear.
std::int32_t sync_aux_flag(std::uint32_t sync);
void sync_aux_flag_set(std::uint32_t sync);
void sync_clear_aux_flag(std::uint32_t sync);

// The token's value record, after its two links.
void* token_values(std::uint32_t token);
// The name of stream s in the language in force; null for no stream.
const char* stream_name_get(std::int32_t s);
// A link word without its flag bits, or -1 when it names no unit.
std::int64_t link_value(std::uint32_t link);
// Answers its argument.
std::int32_t pass_through(std::int32_t value);
// Clears the status record's value-reader word and flag; answers 1.
std::int32_t status_clear(RuleContext* ctx);

// 0 when the context test of syncs is on and {a, b} are the structure's
// first and last syncs, in either order; 1 otherwise (also for a = b).
std::int32_t sync_pair_open(RuleContext* ctx, std::uint32_t a, std::uint32_t b);

}  // namespace lorvana
