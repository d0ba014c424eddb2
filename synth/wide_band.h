// The wide-band extension: 22050 Hz output from the 11025 Hz synthesizer.
//
// A second synthesizer renders the same frames at 22050 Hz with eight
// cascade formants; the main block is upsampled to 22050 Hz and the part of
// the second output above the main band is added:
//   high[i] = s[i - L] - (k * s)[i]     k: the upsampler's impulse response,
//                                        a 2L+1-tap low-pass summing to 1.0
//   y[i]    = up(main)[i] + top_gain high[i]
// Both paths are delayed by L = 2 hw samples (the upsampler's delay), so they
// stay aligned.
//
// What callers may use: the functions below, from the speech output record.
// What it needs: the Klatt synthesizer (synth/klatt_synth.h) and the
// resampler. The extension and its buffers live in the ordinary heap, its
// synthesizer in the engine region.
//
// Threads: one extension belongs to one engine worker; no locks. Its
// settings are read from the environment once per process, thread-safely.
#pragma once

#include <cstdint>

#include "synth/klatt_const_params.h"
#include "synth/klatt_frame.h"
#include "synth/klatt_handle.h"
#include "synth/resampler.h"

namespace lorvana {

inline constexpr std::int32_t kWideRate = 22050;
inline constexpr std::int32_t kWideMainRate = 11025;
inline constexpr std::int32_t kWideFormantLimit = 10000;  // Hz, formants 6 .. 8

struct WideBandSynth {
    KlattHandle* synth;             // the 22050 Hz synthesizer, user data = this
    std::int16_t* bw_table;         // 22050 Hz coefficient tables, 10 .. 4000 Hz
    std::int16_t* freq_table;       // and 10 .. 10000 Hz
    std::int32_t* collected;        // the second synthesizer's samples of this frame
    std::int32_t collected_count;
    std::int32_t read_pos;          // next collected sample to mix
    std::int32_t collected_capacity;
    ResamplerCore upsampler;        // 11025 -> 22050 Hz, windowed sinc
    std::int32_t* kernel;           // kernel[0 .. L]: half of the symmetric low-pass (whole: 2^31)
    std::int32_t kernel_half;       // L = 2 x the upsampler's half width
    std::int32_t* history;          // last 2 L high-band samples, then the current block
    std::int32_t history_capacity;
    std::int32_t* output;           // the mixed 22050 Hz block
    std::int32_t output_capacity;
    std::int32_t top_gain;          // Q16 gain of the added high band
    std::int32_t voiced_gain;       // Q16, given to the second synthesizer
    std::int32_t edge;              // Hz, corner of the second synthesizer's noise low-pass
};

// Settings from the environment, read once per process at the first creation:
//   QLM_WIDE_TOP     top gain, dB, -40 .. 30 (+14)
//   QLM_WIDE_VOICED  voiced gain, dB, -40 .. 30 (+6)
//   QLM_WIDE_EDGE    noise edge, Hz, integer 0 .. 11024 (8000; 0 switches it off)
struct WideBandSettings {
    std::int32_t top_gain;     // Q16
    std::int32_t voiced_gain;  // Q16
    std::int32_t edge;         // Hz
};
inline constexpr std::int32_t kDefaultWideTopGain = 328458;     // +14 dB
inline constexpr std::int32_t kDefaultWideVoicedGain = 130762;  // +6 dB
inline constexpr std::int32_t kDefaultWideEdge = 8000;

// A gain in dB (-40 .. 30) as Q16, or fallback when the text is null, empty,
// unreadable or out of range.
std::int32_t parse_wide_gain(const char* text, std::int32_t fallback);
// An edge in Hz (integer 0 .. 11024), or fallback.
std::int32_t parse_wide_edge(const char* text, std::int32_t fallback);
const WideBandSettings& wide_band_settings();

// Makes the synthesizer, its tables, the upsampler and the kernel; null when
// anything fails (nothing left behind).
WideBandSynth* wide_create();
// Configures the second synthesizer from the main constant block. Answers 1.
int wide_configure(WideBandSynth* w, const KlattConstParams& block);
// KlattOpen (closing first), KlattClose, KlattSetGain on the second synthesizer.
int wide_open(WideBandSynth* w);
void wide_close(WideBandSynth* w);
void wide_set_gain(WideBandSynth* w, std::int32_t percent);

// Renders the frame at 22050 Hz into a fresh collection (b6, b7, b8 doubled);
// called before the main synthesizer's frame. Answers KlattSynthFrame's result.
int wide_frame(WideBandSynth* w, const KlattFrame* frame);
// The second synthesizer's sample sink (user data: the extension). 1, or 0
// when the collection cannot grow.
int wide_collect(void* user, const KlattSampleBlock* block);

struct WideBandBlock {
    std::int32_t* samples;  // null when memory ran out
    std::int32_t count;
};
// Mixes a main block of n samples into 2 n samples at 22050 Hz, valid until
// the next call. n < 1 gives back the block with count 0.
WideBandBlock wide_mix(WideBandSynth* w, std::int32_t* block, std::int32_t n);

// Zero main samples to push through at the end of an utterance: 2 hw.
std::int32_t wide_flush_size(const WideBandSynth* w);
// Clears the upsampler, the high-band history and the collection.
void wide_reset(WideBandSynth* w);
void wide_destroy(WideBandSynth* w);

}  // namespace lorvana
