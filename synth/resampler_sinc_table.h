// Inside the resampler: construction of the windowed-sinc rows.
#pragma once

#include <cstdint>

#include "synth/resampler.h"

namespace lorvana {

// Builds core.table, core.phases and core.exact_phases from the core's rates,
// half_taps and half_width, with the cut-off times 10000. 1, or 0 (nothing
// changed) when memory runs out.
int build_sinc_rows(ResamplerCore& core, std::int32_t cutoff);

// Scales a row of taps coefficients to sum to exactly 1.0 (Q30): each becomes
// nearest(coefficient 2^30 / sum), and the rounding left over goes to the
// first coefficient of largest magnitude. A row that sums to 0 is not scaled
// and only takes the correction, so it too sums to 1.0.
void normalise_row(std::int32_t* row, int taps);

}  // namespace lorvana
