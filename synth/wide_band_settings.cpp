#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "synth/wide_band.h"

namespace lorvana {

std::int32_t parse_wide_gain(const char* text, std::int32_t fallback) {
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const double db = std::strtod(text, &end);
    // Written so that NaN fails the range test too.
    if (end == text || *end != '\0' || !(db >= -40.0 && db <= 30.0)) return fallback;
    // 10^(dB/20) in Q16
    return static_cast<std::int32_t>(std::pow(10.0, db / 20.0) * 65536.0 + 0.5);
}

std::int32_t parse_wide_edge(const char* text, std::int32_t fallback) {
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    errno = 0;
    const long hz = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || hz < 0 || hz > 11024) return fallback;
    return static_cast<std::int32_t>(hz);
}

const WideBandSettings& wide_band_settings() {
    // Process-wide on purpose: every extension of the process sounds alike,
    // and the environment is read only once.
    static const WideBandSettings settings = {
        parse_wide_gain(std::getenv("QLM_WIDE_TOP"), kDefaultWideTopGain),
        parse_wide_gain(std::getenv("QLM_WIDE_VOICED"), kDefaultWideVoicedGain),
        parse_wide_edge(std::getenv("QLM_WIDE_EDGE"), kDefaultWideEdge),
    };
    return settings;
}

}  // namespace lorvana
