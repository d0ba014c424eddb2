// The unit sampler: synthesizes a range straight from the units of the
// multi-stream structure instead of from the parameter tracks. Every unit
// of a mapped stream is a point: its `name` value at the time, summed over
// the time stream, from the range start to the sync before the unit; a
// parameter's value at t is interpolated linearly between the points
// around t. Range synthesis of the built-in rule program always runs from
// the tracks, so only this alternative mode calls it.
//
// Threads: the engine worker that runs the context's rules. No lock of its
// own.
#pragma once

#include <cstdint>

#include "rules/runtime/output/output_record.h"
#include "synth/klatt_frame.h"

namespace lorvana {

// A map entry of the unit mode: the stream in the low byte (-10: none),
// the time stream in the last byte.
inline constexpr std::int8_t kUnmappedStream = -10;

// One finished frame; nonzero when it was synthesized.
using UnitFrameSink = int (*)(RuleContext* ctx, const KlattFrame& frame, void* user);

// Frames at t = 0, step, ... while t < span from the range that starts at
// `from` (a sync): 1 when walked or stopped by the context's stop request,
// 0 when the sink failed a frame or a unit of the undefined value (-32767)
// made its frame the last (that parameter reads 0 there). Unmapped
// parameters keep the default frame's value; `ui` is the step, or what is
// left of the span for a last frame that would reach past it. A step
// below 1 is taken as 5.
int walk_stream_units(RuleContext* ctx, std::uint32_t from, std::int32_t span, std::int32_t step,
                      const ParameterMap& map, const KlattFrame& frame, UnitFrameSink sink, void* user);

// walk_stream_units into synthesize_frame. The second position, the two
// mode flags and the two further words do not change the result.
int sample_stream_units(RuleContext* ctx, std::uint32_t from, std::uint32_t unused_to, std::int32_t span,
                        bool continued, bool first, std::int32_t unused_a, std::int32_t unused_b,
                        std::int32_t step, const ParameterMap& map, const KlattFrame& frame);

}  // namespace lorvana
