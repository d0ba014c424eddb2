// Sums of the `name` values of a stream's units between two positions of
// the multi-stream structure. On the Ms stream this is the duration in ms
// between the positions; the sampler that synthesizes straight from the
// structure's units times its points with it.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// The `name` value of a unit of stream s: its 16- or 32-bit integer, 0 for
// a stream whose `name` is not an integer.
std::int32_t stream_unit_name_value(int s, std::uint32_t unit);

// Walks stream s from `from` (a sync or a unit of s) and adds the `name`
// values of its units (0 for a stream whose `name` is not an integer) until
// the walk meets `to`: that sum. 0 when from equals to, and when the walk
// reaches the end sync (or a missing link) without meeting to.
std::int32_t sum_stream_values(RuleContext* ctx, std::uint32_t from, std::uint32_t to, int s);

}  // namespace lorvana
