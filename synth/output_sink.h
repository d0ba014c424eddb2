// The speech output's synthesis side over a context's OutputRecord
// (rules/runtime/output/output_record.h): the sample sink that the synthesizer
// hands every block to, one frame through the synthesizer (and the wide
// band), the wide band's flush and reset, and closing and stopping output.
//
// The sink lets the wide band upsample and enrich the block, saturates the
// samples to 16 bits (once, here), and hands them to the client's sample
// callback in pieces that end exactly where a queued index mark falls,
// firing the marks between the pieces: a mark due after 30 of 100 samples
// gives a piece of 30, the mark, a piece of 70; a mark due at once gives an
// empty piece, then the mark.
//
// Threads: the engine worker of the context's instance, except output_stop,
// which the engine calls on whichever thread stops it (its stop request is
// atomic). No lock of its own; region calls take the arena lock.
#pragma once

#include <cstdint>

#include "rules/runtime/output/output_record.h"
#include "synth/klatt_const_params.h"
#include "synth/klatt_frame.h"

namespace lorvana {

// 1, or 0 when memory runs out or a mark is due without a sample callback.
int output_sink(RuleContext* ctx, const KlattSampleBlock* block);
// The synthesizer's sink: its user data is the context.
int output_sink_for_synth(void* ctx, const KlattSampleBlock* block);

// The extension's frame first (a failure answers 0), then the main one.
int synthesize_frame(RuleContext* ctx, const KlattFrame* frame);
// Without an extension 1. Otherwise pushes 2 x the upsampler's half width
// zero samples through the sink so that the upsampler's tail comes out,
// resets the extension and answers the sink's result (0 when the zeros
// cannot be allocated).
int output_wide_flush(RuleContext* ctx);
// Resets the extension when there is one.
void output_wide_reset(RuleContext* ctx);

// Closes the synthesizer and the extension's, clears the open and busy
// words and records the processor time (us) of the close.
void output_close(RuleContext* ctx);
// While a range is being synthesized: sets the context's stop request,
// which the sampler tests before every frame, 1. Otherwise, when busy:
// clears the remaining duration, closes output, 1. Otherwise 0.
int output_stop(RuleContext* ctx);

}  // namespace lorvana
