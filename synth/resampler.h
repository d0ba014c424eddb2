// Integer sample-rate converter. Samples are 32-bit values on the 16-bit
// scale; every output is saturated to -32768 .. 32767.
//
// Output k of a stream lies at k x in/out input samples. With position the
// place of the next output in 1/out input samples, i = position / out and
// f = position mod out:
//   hold    y = x[i]
//   zeros   y = x[i] at the first output of each input, else 0
//   linear  y = x[i-1] + (x[i] - x[i-1]) f / out
//   cubic   Catmull-Rom between x[i-2] and x[i-1] at t = f / out
//   sinc    y = sum_k row_p[k] x[i - 2 hw + 1 + k], row p the polyphase row
//           of f (Q30, each row summing to exactly 1.0)
// Upsampling uses the method of QLM_UPSAMPLE (the sinc by default);
// downsampling always the sinc, by at most a factor of 2.
//
// What callers may use: everything below. What it needs: the fixed-point
// sine, cosine and square root of the synthesizer (synth/klatt_fixed.h). The
// sinc rows and the output buffer come from the ordinary heap.
//
// Threads: a resampler belongs to one thread (the engine worker of its
// owner); no locks. The settings are read once per process, thread-safely.
#pragma once

#include <cstdint>

#include "synth/resampler_audio_format.h"
#include "synth/resampler_settings.h"

namespace lorvana {

inline constexpr int kResamplerHistory = 512;           // input samples kept
inline constexpr std::int32_t kResamplerUnity = 1 << 30;  // Q30 1.0
inline constexpr std::int32_t kMaxSincPhases = 2048;

// The converter proper; the wide-band synthesizer embeds one.
struct ResamplerCore {
    std::int32_t in_rate;     // Hz
    std::int32_t out_rate;    // Hz
    std::int32_t method;      // kResample*
    std::int32_t position;    // next output, in 1/out_rate input samples, from the next block's start
    std::int32_t history[kResamplerHistory];  // last inputs, oldest first
    std::int32_t half_taps;   // h
    std::int32_t half_width;  // hw: inputs on each side of an output
    std::int32_t phases;      // P rows
    std::int32_t exact_phases;  // g = gcd of the rates, 0 when the phases are quantised
    std::int32_t* table;      // P rows of 2 hw Q30 coefficients, or null
};

// What the last conversion produced.
struct ResamplerResult {
    const void* samples;
    std::int32_t bytes;
};

struct Resampler {
    ResamplerCore core;
    std::int32_t* out;          // output buffer, reused by every call
    std::int32_t out_capacity;  // samples
    ResamplerResult result;
};

// Zeroes the resampler and sets it up for rates 1 -> 1 with the upsampling
// method.
void resampler_construct(Resampler& r);

// Clears the core (position, history, table pointer), stores the rates and
// the method and, for the sinc, builds its rows with the process's taps and
// cut-off. 1, or 0 when the rows cannot be allocated. Also 0, leaving no
// rows, for a rate below 1 or a sinc downsampling by more than 2, which the
// history cannot serve. The caller frees any earlier rows first.
int resampler_init(ResamplerCore& core, std::int32_t in_rate, std::int32_t out_rate,
                   std::int32_t method);
// The same with explicit sinc taps (even, 8 .. 256) and cut-off (x 10000).
int resampler_init(ResamplerCore& core, std::int32_t in_rate, std::int32_t out_rate,
                   std::int32_t method, std::int32_t taps, std::int32_t cutoff);

// Takes the input rate from a format record. Answers 0.
int resampler_set_in_rate(Resampler& r, const AudioFormat& format);
// Re-initialises for input rate -> the format's rate: the sinc when
// downsampling, the upsampling method otherwise. 0, or -1 when the input
// rate is not positive, exceeds twice the output rate, or set-up fails.
int resampler_set_rates(Resampler& r, const AudioFormat& output_format);

// Converts n input samples into out, which must hold
// resampler_output_count(core, n) samples; answers the number written.
std::int32_t resampler_run(ResamplerCore& core, const std::int32_t* in, std::int32_t n,
                           std::int32_t* out);
// ceil((n x out_rate - position) / in_rate), or 0.
std::int64_t resampler_output_count(const ResamplerCore& core, std::int32_t n);

// Converts byte_count / 4 samples into the resampler's own buffer and stores
// {buffer, bytes} in result; with no input or equal rates the result is the
// input itself. 0, or -1 when the buffer cannot grow.
int resampler_process(Resampler& r, const void* input, std::int32_t byte_count,
                      ResamplerResult* result);
// The output buffer is reused by the next call; nothing to give back.
void resampler_release(Resampler& r);

// Input samples to push through to flush the converter.
std::int32_t resampler_latency(const Resampler& r);
// Inputs on each side of an output: cubic 2, sinc hw, linear 1, else 0.
std::int32_t resampler_half_width(const ResamplerCore& core);
// The Q30 sinc coefficient that weighs an input lying offset / step input
// samples after an output sample; 0 when no row holds such a tap (no rows,
// step < 1, quantised phases, or an offset off the grid or out of reach).
std::int32_t resampler_coefficient(const ResamplerCore& core, std::int32_t offset,
                                   std::int32_t step);

// Position 0 and the history cleared; the rows stay.
void resampler_reset(ResamplerCore& core);
void resampler_reset(Resampler& r);

// Frees the rows and the output buffer; the core-only form frees the rows.
void resampler_free(Resampler& r);
void resampler_free(ResamplerCore& core);

// The modified Bessel function I0 of x (Q26, 0 .. 8) by its power series,
// in Q26: the Kaiser window's shape.
std::int64_t bessel_i0(std::int64_t x);

}  // namespace lorvana
