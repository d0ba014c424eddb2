// Several resonators stepped at once, one per vector lane: the cascade chain
// as a wavefront (resonator j works on sample i - j while resonator 0 takes
// sample i, so that every resonator of the chain steps together) and the
// parallel branch side by side (every resonator on the same sample).
//
// Each lane does the arithmetic of resonator_run (klatt_resonator.h) on the
// same values, so every variant gives the same samples and state bit for
// bit; the samples of a coefficient ramp, and the corners of the wavefront,
// are left to the plain loop. The variant is chosen once per process from
// the processor's features: AVX-512 or plain C++. One thread per handle.
#pragma once

#include <cstdint>

#include "synth/klatt_resonator.h"

namespace lorvana {

enum class ResonatorLanesKind { plain, avx512 };
inline constexpr ResonatorLanesKind kResonatorLanesKinds[] = {ResonatorLanesKind::plain,
                                                              ResonatorLanesKind::avx512};
bool resonator_lanes_available(ResonatorLanesKind kind);

// resonator_run_chain with a given variant (precondition: available).
void resonator_run_chain(ResonatorLanesKind kind, KlattResonator* const* chain, int count,
                         std::int32_t* buffer, int n);

// The parallel branch: for each of the count resonators in turn (at most
// kResonatorChainMax), its output over n samples, resonator_ring's where
// ringing[k] is set and resonator_run's on input otherwise, is added to v
// sample by sample, each sum limited to 32 bits in that order. scratch holds
// n samples (the plain variant's working row).
void resonators_add_parallel(KlattResonator* const* set, const bool* ringing, int count,
                             const std::int32_t* input, std::int32_t* v, std::int32_t* scratch,
                             int n);
void resonators_add_parallel(ResonatorLanesKind kind, KlattResonator* const* set,
                             const bool* ringing, int count, const std::int32_t* input,
                             std::int32_t* v, std::int32_t* scratch, int n);

}  // namespace lorvana
