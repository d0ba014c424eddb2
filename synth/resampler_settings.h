// Process-wide choices of the resampler, taken from the environment once:
//   QLM_UPSAMPLE     "hold", "zeros", "linear", "cubic"; anything else (or
//                    unset) the windowed sinc
//   QLM_SINC_TAPS    sinc taps, 8 .. 256, an odd count lowered by one (192)
//   QLM_SINC_CUTOFF  cut-off as a fraction 0.5 .. 1.0 of the lower rate's
//                    Nyquist frequency, kept times 10000 (9800)
// Values out of range or unreadable keep the default.
#pragma once

#include <cstdint>

namespace lorvana {

// Conversion methods. Any other number converts as hold.
inline constexpr std::int32_t kResampleHold = 0;
inline constexpr std::int32_t kResampleZeros = 1;
inline constexpr std::int32_t kResampleLinear = 2;
inline constexpr std::int32_t kResampleCubic = 3;   // Catmull-Rom
inline constexpr std::int32_t kResampleSinc = 4;    // Kaiser-windowed sinc, polyphase

struct ResamplerSettings {
    std::int32_t upsample_method;  // one of the kResample* methods
    std::int32_t sinc_taps;        // even, 8 .. 256
    std::int32_t sinc_cutoff;      // 5000 .. 10000
};

inline constexpr std::int32_t kDefaultSincTaps = 192;
inline constexpr std::int32_t kDefaultSincCutoff = 9800;

// Parsers of the three variables; null or empty text gives the default.
std::int32_t parse_upsample_method(const char* text);
std::int32_t parse_sinc_taps(const char* text);
std::int32_t parse_sinc_cutoff(const char* text);

// The settings of this process, read from the environment at the first call
// (thread-safe); the same values for the life of the process.
const ResamplerSettings& resampler_settings();

}  // namespace lorvana
