#include "synth/resampler_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lorvana {
namespace {

// A whole decimal integer (no trailing characters); false when unreadable.
bool read_integer(const char* text, long* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE) return false;
    *value = v;
    return true;
}

// A whole decimal number; false when unreadable.
bool read_number(const char* text, double* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0') return false;
    *value = v;
    return true;
}

}  // namespace

std::int32_t parse_upsample_method(const char* text) {
    if (text == nullptr) return kResampleSinc;
    if (std::strcmp(text, "hold") == 0) return kResampleHold;
    if (std::strcmp(text, "zeros") == 0) return kResampleZeros;
    if (std::strcmp(text, "linear") == 0) return kResampleLinear;
    if (std::strcmp(text, "cubic") == 0) return kResampleCubic;
    return kResampleSinc;
}

std::int32_t parse_sinc_taps(const char* text) {
    long v = 0;
    if (!read_integer(text, &v) || v < 8 || v > 256) return kDefaultSincTaps;
    // Taps come in pairs around the output instant.
    return static_cast<std::int32_t>(v & ~1L);
}

std::int32_t parse_sinc_cutoff(const char* text) {
    double v = 0;
    // Written so that NaN fails the range test too.
    if (!read_number(text, &v) || !(v >= 0.5 && v <= 1.0)) return kDefaultSincCutoff;
    return static_cast<std::int32_t>(std::lround(v * 10000.0));
}

const ResamplerSettings& resampler_settings() {
    // Process-wide on purpose: every resampler of the process converts the
    // same way, and the environment is read only once.
    static const ResamplerSettings settings = {
        parse_upsample_method(std::getenv("QLM_UPSAMPLE")),
        parse_sinc_taps(std::getenv("QLM_SINC_TAPS")),
        parse_sinc_cutoff(std::getenv("QLM_SINC_CUTOFF")),
    };
    return settings;
}

}  // namespace lorvana
