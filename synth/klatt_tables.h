// Coefficient tables of the resonators (Q15, index = Hz - 10):
//   bandwidth table  r(bw) = exp(-pi bw / rate),   bw = 10 .. 4000
//   frequency table  c(f)  = cos(2 pi f / rate),   f  = 10 .. limit
// built in for 11025 and 8000 Hz, computed by the owner for other rates.
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr int kBandwidthTableSize = 3991;       // 10 .. 4000 Hz
inline constexpr int kFrequencyTableSize = 4991;       // 10 .. 5000 Hz
inline constexpr int kWideFrequencyTableSize = 9991;   // 10 .. 10000 Hz

// x * 32768 to the nearest integer (halves away from zero), saturated to
// -32768 .. 32767.
std::int16_t clampSample(double x);

// Fills both tables for rate (8000 .. 44100) up to limit Hz (>= 5000) and
// answers 1; answers 0 and fills nothing for a rate out of range, a missing
// table or a limit below 5000. Floating point, once per rate.
int resonatorCoefficients(std::int32_t rate, std::int16_t* bandwidth_table,
                          std::int16_t* frequency_table, std::int32_t limit);

// Built-in tables (immutable, made on first use; safe from any thread).
// The 8000 Hz frequency table holds -32768 at 3992 and 4008 Hz.
const std::int16_t* klatt_bandwidth_table_11025();
const std::int16_t* klatt_frequency_table_11025();
const std::int16_t* klatt_bandwidth_table_8000();
const std::int16_t* klatt_frequency_table_8000();

// Spectral tilt: a low-pass resonator per tilt index 0 .. 35 (0: none).
struct KlattTiltEntry {
    std::int16_t a, b, c;
    std::uint8_t a_scale, b_scale;  // A enters times 2^a_scale, B times 2^b_scale
};
inline constexpr int kTiltEntries = 36;
extern const std::int16_t kTiltCutoff[kTiltEntries];         // Hz
extern const KlattTiltEntry kTiltTable11025[kTiltEntries];
extern const KlattTiltEntry kTiltTable8000[kTiltEntries];

// Flutter: a quarter sine in 51 steps, and the three flutter rates.
extern const std::int16_t kFlutterTable[51];
extern const std::int32_t kFlutterRates[3];

}  // namespace lorvana
