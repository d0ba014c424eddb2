// The voicing source of the synthesizer: a train of glottal pulses with
// pitch period, open quotient, flutter, diplophonia and spectral tilt.
//
// Pulse (derivative of a polynomial flow), t = j / Op in Q15 over the open
// phase:   u'(t) = 16 ((2/3 - t) t) * d,   d = 3 gain / (4 rate)
// It rises from 0, crosses 0 at two thirds of the open phase and ends
// negative; the closed phase is silence. A period that does not fit a block
// is owed to the next block or frame and continues from the same place.
//
// Tilt: a one-pole-pair low-pass resonator run over the pulses only.
// One thread (the handle's owner).
#pragma once

#include "synth/klatt_fixed.h"
#include "synth/klatt_frame.h"
#include "synth/klatt_handle.h"

namespace lorvana {

// Period T, open phase Op and closed phase Cl from f0, oq and the period
// remainder (thousandths of a sample):
//   b = rate * 10000 / f0, T = ceil((b - rem) / 1000),
//   Op = ((499 - rem) f0 + oq rate 100) / (f0 1000), Cl = T - Op.
void period_setup(KlattHandle& h);
// rem = T * 1000 + rem - b: carries the fraction of the period.
void period_advance(KlattHandle& h);

// Sample j of an open phase of length op with the given pulse gain.
std::int32_t glottal_pulse_sample(std::int32_t j, std::int32_t op, std::int32_t gain,
                                  std::int32_t rate);
// The same in two steps: the factor d of a pulse, computed once per pulse,
// then each sample from it.
std::int32_t glottal_pulse_factor(std::int32_t gain, std::int32_t rate);
std::int32_t glottal_pulse_value(std::int32_t j, std::int32_t op, std::int32_t d);
// The same with the open phase as a prepared divisor (one per pulse).
std::int32_t glottal_pulse_value(std::int32_t j, const Q15Divisor& op, std::int32_t d);
// Samples from .. from + count - 1 of a pulse into out: the same values,
// stepped without a division per sample.
void glottal_pulse_samples(std::int32_t* out, std::int32_t from, std::int32_t count, std::int32_t op,
                           std::int32_t d);

// At the first period that begins in a frame: flutter of f0, pulse gain,
// diplophonia and tilt.
void glottal_source_update(KlattHandle& h, const KlattFrame& frame);

// Fills the source buffer V[0 .. n) and the noise spans for one block; runs
// the tilt over it. source_updated tells whether the frame's first period
// has begun (set when it does).
void glottal_fill_block(KlattHandle& h, const KlattFrame& frame, int n, bool& source_updated);

}  // namespace lorvana
