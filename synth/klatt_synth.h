// The Klatt formant synthesizer: a cascade/parallel formant synthesizer in
// integer fixed-point arithmetic that turns 62-parameter frames into samples
// on the 16-bit scale, delivered in blocks of at most 200 to the sink of its
// constant block. Delivered samples are 32-bit and not yet saturated: the
// sink limits them to 16 bits (the speech output's sink does so after the
// wide-band mix).
//
// What callers may use: the entry points below. What it needs from outside:
// the engine region (the handle is taken from it) and, for rates without
// built-in coefficient tables, tables built by the owner with
// resonatorCoefficients (synth/klatt_tables.h).
//
// Threads: every entry point runs on the thread that owns the handle (the
// engine worker of its engine instance); a handle is never shared. KlattNew
// and KlattDelete take the arena lock inside the region calls. Every entry
// point but KlattNew ignores a handle it did not make (answering 0).
//
// Life: KlattNew -> closed; KlattSetConstParms (at least once; closes an
// open synthesizer); KlattOpen -> open; KlattSynthFrame ...; KlattClose;
// KlattDelete.
#pragma once

#include <cstdint>

#include "synth/klatt_const_params.h"
#include "synth/klatt_frame.h"
#include "synth/klatt_handle.h"
#include "synth/klatt_tables.h"

namespace lorvana {

// A zero-filled handle from the region: closed, output enabled; null when the
// region has no room.
KlattHandle* KlattNew(void* user);
void KlattDelete(KlattHandle* h);

// Coefficient tables for a rate without built-in ones; the caller keeps
// ownership and keeps them alive while the handle uses them. The bandwidth
// table has kBandwidthTableSize entries; the frequency table has
// frequency_entries (at least 1), 4991 unless the owner built it further.
void KlattSetTables(KlattHandle* h, const std::int16_t* bandwidth_table,
                    const std::int16_t* frequency_table,
                    std::int32_t frequency_entries = kFrequencyTableSize);

// Copies the constant block (closing an open synthesizer first), seeds both
// noise generators, installs the built-in tables at 11025 and 8000 Hz, sets
// up the noise colouring for the rate.
void KlattSetConstParms(KlattHandle* h, KlattConstParams params);

// 1 on success; 0 (with a message through the constant block's callback)
// when the constants were never set or the synthesizer is already open.
int KlattOpen(KlattHandle* h);
void KlattClose(KlattHandle* h);

// Percent applied to every delivered sample (100: unchanged), the product
// limited to 32 bits. A new handle starts at 0, silent, until its owner
// sets the gain of its first range.
void KlattSetGain(KlattHandle* h, std::int32_t percent);

// Synthesizes one frame (read, never written) and delivers its samples.
// 1, or 0 when the handle is not one of ours.
int KlattSynthFrame(KlattHandle* h, const KlattFrame* frame);

// Samples synthesized since open; largest absolute output sample since open
// (before gain and saturation); output enable (0 suppresses delivery).
std::int64_t KlattSamplesSinceOpen(const KlattHandle* h);
std::int32_t KlattPeakSample(const KlattHandle* h);
void KlattSetOutputEnable(KlattHandle* h, std::int32_t enable);
// A message callback that does nothing and answers 0.
int KlattIgnoreMessage(void* user, const char* title, const char* message);

// Settings of a second synthesizer that runs beside the main one (the wide
// band). Each applies to the handle as it stands; KlattSetConstParms does not
// reset them, except that it sets up the default noise colouring again, so
// KlattSetNoiseLowpass must follow it.
void KlattSetRateDivisor(KlattHandle* h, std::int32_t divisor);      // 0: none
// Formants 6 .. 8 go no higher than the frequency table reaches (5000 Hz
// for the built-in tables).
void KlattSetUpperFormantLimit(KlattHandle* h, std::int32_t hz);     // 0: 5000
void KlattSetVoicedGain(KlattHandle* h, std::int32_t gain_q16);      // <= 0: none
void KlattSetOutputShift(KlattHandle* h, std::int32_t shift);        // 0 or 4
void KlattSetExactResonators(KlattHandle* h, std::int32_t exact);    // 0 or 1
// Replaces the noise colouring by lowpass_init(rate, corner).
void KlattSetNoiseLowpass(KlattHandle* h, std::int32_t rate, std::int32_t corner);

}  // namespace lorvana
