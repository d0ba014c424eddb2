// The stored block of a speech output record: the constant block, the
// output gain and the default frame of the last range, against which the
// next range decides whether the synthesizer must be set up again.
//
// Pure data; the record's owner (the engine worker) uses it.
#pragma once

#include <cstdint>

#include "synth/klatt_const_params.h"
#include "synth/klatt_frame.h"

namespace lorvana {

struct SynthesisBlock {
    KlattConstParams params;
    std::int32_t gain;     // percent
    KlattFrame frame;      // default frame of the range
};

// The program's initial block: time scale 1, rate 0 (no range yet),
// cascade count 5, seed 8, word 5 = 1, everything else 0.
inline constexpr SynthesisBlock kInitialSynthesisBlock = [] {
    SynthesisBlock b{};
    b.params.time_scale = 1;
    b.params.cascade_count = 5;
    b.params.noise_seed = 8;
    b.params.word5 = 1;
    return b;
}();

}  // namespace lorvana
