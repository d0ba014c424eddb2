// The rate the engine's output really runs at for a requested rate.
//
// Threads: any thread; QLM_UPSAMPLE is read once per process (thread-safe).
#pragma once

#include <cstdint>

namespace lorvana {

// 0 outside 8000..48000; 8000 and 11025 unchanged; 8001..11024 give 0.
// Above 11025: 11025 while upsampling is on (it is, unless QLM_UPSAMPLE is
// "none"); with it off, rates above 44100 give 0 and others themselves.
std::int32_t output_rate_effective(std::int32_t rate);

}  // namespace lorvana
