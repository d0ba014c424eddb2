#include "synth/klatt_tables.h"

#include <cmath>
#include <numbers>

namespace lorvana {

std::int16_t clampSample(double x) {
    const double p = x * 32768.0;
    if (p >= 32767.0) return 32767;
    if (p <= -32768.0) return -32768;
    return static_cast<std::int16_t>(std::round(p));  // halves away from zero
}

int resonatorCoefficients(std::int32_t rate, std::int16_t* bandwidth_table,
                          std::int16_t* frequency_table, std::int32_t limit) {
    if (rate < 8000 || rate > 44100 || bandwidth_table == nullptr || frequency_table == nullptr ||
        limit < 5000)
        return 0;
    const double pi = std::numbers::pi;
    for (int i = 0; i < kBandwidthTableSize; ++i)
        bandwidth_table[i] = clampSample(std::exp(-pi * (i + 10) / rate));  // r = exp(-pi bw / rate)
    for (int f = 10; f <= limit; ++f)
        frequency_table[f - 10] = clampSample(std::cos(2.0 * pi * f / rate));  // cos(2 pi f / rate)
    return 1;
}

namespace {
// The built-in tables: the rule for 11025 and 8000 Hz, made once and never
// changed afterwards (a function-local static, so the first use from any
// thread builds it safely).
struct BuiltInTables {
    std::int16_t bw11025[kBandwidthTableSize];
    std::int16_t freq11025[kFrequencyTableSize];
    std::int16_t bw8000[kBandwidthTableSize];
    std::int16_t freq8000[kFrequencyTableSize];

    BuiltInTables() {
        resonatorCoefficients(11025, bw11025, freq11025, 5000);
        resonatorCoefficients(8000, bw8000, freq8000, 5000);
        // The 8000 Hz table carries full-scale -1 on both sides of the
        // Nyquist frequency.
        freq8000[3992 - 10] = -32768;
        freq8000[4008 - 10] = -32768;
    }
};

const BuiltInTables& built_in() {
    static const BuiltInTables tables;
    return tables;
}
}  // namespace

const std::int16_t* klatt_bandwidth_table_11025() { return built_in().bw11025; }
const std::int16_t* klatt_frequency_table_11025() { return built_in().freq11025; }
const std::int16_t* klatt_bandwidth_table_8000() { return built_in().bw8000; }
const std::int16_t* klatt_frequency_table_8000() { return built_in().freq8000; }

#include "synth/klatt_tilt_tables.inc"

// A quarter sine in 51 steps.
const std::int16_t kFlutterTable[51] = {
    0, 0, 0, 0, 0,                          // 0 .. 4
    1, 1, 1, 1, 1,                          // 5 .. 9
    2, 2, 2, 2, 2, 2,                       // 10 .. 15
    3, 3, 3, 3, 3,                          // 16 .. 20
    4, 4, 4, 4, 4, 4, 4,                    // 21 .. 27
    5, 5, 5, 5, 5, 5, 5, 5, 5,              // 28 .. 36
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,  // 37 .. 49
    0,                                      // 50
};

const std::int32_t kFlutterRates[3] = {2615, 1462, 968};

}  // namespace lorvana
