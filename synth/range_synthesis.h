// Range synthesis: the parameter tracks that the rule program wrote for a
// stretch of speech become samples. callSynthesizeArray (rule runtime)
// reads the rule values and hands the range here through the operations
// that install_speech_output_synthesis installs.
//
// synthesize_range chooses the rate, builds the constant block, the
// coefficient tables and the wide band when the settings changed (else the
// open synthesizer continues with all its state, so consecutive ranges join
// without a break), reports a minimum duration to the duration callback,
// and runs the sampler. The sampler walks [start, end) in steps of a few
// ms; for every frame it reads each mapped track by linear interpolation,
//   v(t) = va + (t - ta) dv / dt     on the track's segment (ta, va) .. (tb, vb),
// fills the default frame with the values (ui: the step, the last frame
// shortened so that the frames add up to end - start), and synthesizes it.
// The stop request of the context is tested before every frame.
//
// In continued (lazy) mode a call synthesizes only as far as every mapped
// track already has points (in whole steps); the rest follows with the
// next call, from the continuation time.
//
// Threads: the engine worker that runs the context's rules. No lock of its
// own; region calls take the arena lock.
#pragma once

#include <cstdint>

#include "rules/runtime/output/output_record.h"
#include "synth/klatt_frame.h"

namespace lorvana {

inline constexpr std::int32_t kDefaultStep = 5;      // ms
inline constexpr std::int32_t kDefaultCascade = 5;

// Installs the stored block, synthesizer and range operations of this layer
// in the rule runtime's output record (install_output_synthesis). Once per
// process, before contexts are created; any thread.
void install_speech_output_synthesis();

// Nonzero on success; see range_synthesis.cpp for the steps. Every failure
// before the sampler runs clears busy (not a failed first map build) and
// the in-synthesis mark.
int synthesize_range(RuleContext* ctx, const RangeRequest& request, const KlattFrame& frame);

// Stores the mode and the track of every parameter whose name a track has
// (ignoring case), -1 for the others: 1 when at least one was found. Only
// the track mode is built.
int map_klatt_params(RuleContext* ctx, std::int32_t mode, ParameterMap* map);

// Walks the range (see above): 1 when walked or stopped, 0 when a frame
// failed or the sampler state cannot be made.
int sample_stream_arrays(RuleContext* ctx, std::int32_t start, std::int32_t end, bool continued, bool first,
                         bool final, std::int32_t step, const ParameterMap& map, const KlattFrame& frame);

}  // namespace lorvana
