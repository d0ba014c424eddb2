/*
 * Maps a requested rate to the effective one, in tests whose order matters: 22050 becomes 11025
 * with upsampling on and stays 22050 with it off, while 48000 then gives 0.
 */
#include "engine/instance/output_rate.h"

#include <cstdlib>
#include <cstring>

namespace lorvana {
namespace {

bool upsampling_on() {
    static const bool on = [] {
        const char* value = std::getenv("QLM_UPSAMPLE");
        return value == nullptr || std::strcmp(value, "none") != 0;
    }();
    return on;
}

}  // namespace

std::int32_t output_rate_effective(std::int32_t rate) {
    if (rate < 8000 || rate > 48000) return 0;
    if (rate == 8000 || rate == 11025) return rate;
    if (rate < 11025) return 0;
    if (upsampling_on()) return 11025;
    return rate > 44100 ? 0 : rate;
}

}  // namespace lorvana
