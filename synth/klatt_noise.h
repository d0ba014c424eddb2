// The noise source of the synthesizer: LCG noise, coloured by the handle's
// low-pass, and halved during the closed phases of voicing so that
// aspiration and frication are modulated pitch-synchronously.
//
// The noise spans cut a block into alternating quiet stretches (even
// entries: diplophonia delays and closed phases) and open stretches (odd
// entries: open phases); the glottal source writes them as it fills the block.
// One thread (the handle's owner).
#pragma once

#include <cstdint>

#include "synth/klatt_handle.h"

namespace lorvana {

void noise_spans_clear(KlattHandle& h);
// Appends n samples of a quiet (open = false) or open stretch.
void noise_spans_add(KlattHandle& h, bool open, std::int32_t n);
// Ends the block's list with two zero entries.
void noise_spans_pad(KlattHandle& h);

// Fills h.noise[0 .. n) from the generator state seed (updated), coloured
// with state set state_set; halves the quiet spans when av is nonzero.
void klatt_block_noise(KlattHandle& h, std::uint32_t& seed, int state_set, int n);

}  // namespace lorvana
