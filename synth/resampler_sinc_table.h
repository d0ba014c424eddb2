// Inside the resampler: construction of the windowed-sinc rows.
#pragma once

#include <cstdint>

#include "synth/resampler.h"

namespace lorvana {

// Builds core.table, core.phases and core.exact_phases from the core's rates,
// half_taps and half_width, with the cut-off times 10000. 1, or 0 (nothing
// changed) when memory runs out.
int build_sinc_rows(ResamplerCore& core, std::int32_t cutoff);

}  // namespace lorvana
