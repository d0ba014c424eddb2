// Fourth-order Butterworth low-pass as two biquad sections in transposed
// direct form II, in Q24 coefficients:
//   H(z) = prod_k b0_k (1 + 2 z^-1 + z^-2) / (1 + a1_k z^-1 + a2_k z^-2)
// It colours the synthesizer's noise above 11025 Hz and splits bands in the
// wide-band synthesizer. Records live in their owner; one thread.
#pragma once

#include <cstdint>

namespace lorvana {

struct KlattLowPass {
    std::int32_t b0[2];  // per section, Q24; b0[0] == 0 switches the filter off
    std::int32_t a1[2];
    std::int32_t a2[2];
    std::int32_t state[2][2][2];  // [state set][section][s1, s2]
};

// Designs the low-pass at corner Hz for rate Hz with an overall gain in Q16
// (65536 = 1.0), applied to section 1's b0.
void lowpass_design(KlattLowPass& lp, std::int32_t rate, std::int32_t corner,
                    std::int32_t gain_q16);

// Gain 1.0 when 0 < corner and 2 corner < rate; otherwise switched off.
void lowpass_init(KlattLowPass& lp, std::int32_t rate, std::int32_t corner);

// Filters n 16-bit samples in place with state set 0 or 1; nothing when off.
void biquad_cascade(KlattLowPass& lp, int state_set, std::int16_t* buffer, int n);

// The synthesizer's noise colouring for a rate: off at 11025 Hz and below
// and when QLM_NOISE is "flat" (read once per process); otherwise a 5512 Hz
// low-pass with gain sqrt(rate / 11025), keeping the noise power of 11025 Hz.
void noise_filter_init(KlattLowPass& lp, std::int32_t rate);

}  // namespace lorvana
