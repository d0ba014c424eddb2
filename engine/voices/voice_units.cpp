/*
 * Converts voice parameters between the engine's scale and physical units. The forward direction
 * clamps to the scale, then reads the pitch table or evaluates a formula for speed or volume. The
 * backward direction has no inverse formula: it searches the scale by calling the forward
 * conversion, so that conversion must never fall as the value rises.
 */
#include "engine/voices/voice_units.h"

namespace lorvana {
namespace {

// The pitch baseline in Hz for each value 0 to 100.
constexpr std::int16_t kPitchHz[101] = {
    40,  40,  40,  40,  40,  41,  41,  41,  42,  42,  42,  43,  43,  43,  44,  44,  44,  45,  45,  46,  46,
    47,  47,  48,  49,  49,  50,  51,  51,  52,  53,  54,  54,  55,  56,  57,  58,  59,  60,  62,  63,  64,
    65,  67,  68,  70,  71,  73,  74,  76,  78,  80,  82,  84,  86,  89,  91,  94,  96,  99,  102, 105, 108,
    111, 115, 118, 122, 126, 130, 134, 139, 144, 148, 154, 159, 164, 170, 176, 183, 189, 196, 203, 211, 219,
    227, 236, 244, 254, 264, 274, 285, 296, 307, 320, 332, 346, 360, 374, 389, 405, 422,
};

std::int32_t scale_max(std::int32_t parameter) {
    if (parameter == kVoiceGender) return 1;
    if (parameter == kVoiceSpeed) return 250;
    return 100;
}

std::int32_t clamp(std::int32_t v, std::int32_t low, std::int32_t high) { return v < low ? low : (v > high ? high : v); }

std::int32_t distance(std::int32_t a, std::int32_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::int32_t voice_param_to_unit(std::int32_t parameter, std::int32_t value) {
    const std::int32_t v = clamp(value, 0, scale_max(parameter));
    switch (parameter) {
    case kVoicePitchBaseline: return kPitchHz[v];
    // The division truncates: 0 gives 70750 / 1000 = 70, 50 gives 176050 / 1000 = 176 and 250
    // gives 1297250 / 1000 = 1297.
    case kVoiceSpeed: return (14 * v * v + 1406 * v + 70750) / 1000;
    // The ends are set apart: 0 gives 1, and 100 gives 65535 where 655 * 100 would stop at 65500.
    case kVoiceVolume: return v == 0 ? 1 : (v == 100 ? 65535 : 655 * v);
    default: return v;
    }
}

std::int32_t voice_param_to_unit_if(std::int32_t mode, std::int32_t parameter, std::int32_t value) {
    return mode == 1 ? voice_param_to_unit(parameter, value) : value;
}

std::int32_t voice_param_from_unit(std::int32_t mode, std::int32_t parameter, std::int32_t unit, std::int32_t low,
                                   std::int32_t high) {
    if (mode != 1 ||
        (parameter != kVoicePitchBaseline && parameter != kVoiceSpeed && parameter != kVoiceVolume)) {
        return unit;
    }
    const std::int32_t range_max = scale_max(parameter);
    std::int32_t lo = low > 0 ? low : 0;
    std::int32_t hi = high < range_max ? high : range_max;
    // An interval outside the scale or upside down would never close:
    // keep both ends on the scale, lower end first.
    lo = clamp(lo, 0, range_max);
    hi = clamp(hi, 0, range_max);
    if (lo > hi) {
        const std::int32_t t = lo;
        lo = hi;
        hi = t;
    }
    // An equal unit moves lo up, so among equal table entries the highest wins: 40 Hz over 0 to
    // 100 narrows to 4 and 5 and answers 4, though 0 to 4 all give 40. Neighbours must be settled
    // by distance, as middle would equal lo and the loop could stand still.
    while (lo != hi) {
        if (hi - lo == 1) {
            const std::int32_t below = distance(voice_param_to_unit(parameter, lo), unit);
            const std::int32_t above = distance(voice_param_to_unit(parameter, hi), unit);
            return above < below ? hi : lo;
        }
        const std::int32_t middle = (lo + hi) / 2;
        const std::int32_t clamped = clamp(middle, 0, range_max);
        if (unit < voice_param_to_unit(parameter, clamped)) {
            hi = clamped;
        } else {
            lo = middle > 0 ? middle : 0;
        }
    }
    return lo;
}

}  // namespace lorvana
