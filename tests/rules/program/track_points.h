// The points of a parameter track as the rules left them, read in a copy
// of the ring: the track itself is not touched.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/containers/int_ring.h"
#include "platform/region/region.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/output/stream_array.h"

namespace lorvana::test {

struct TrackPoint {
    std::int64_t time;  // whole ms from the sentence's start
    std::int16_t value;
};

// Oldest first. A step holds the ms since the point before; the escape
// step carries the point's own time in the next entry, halves exchanged.
inline std::vector<TrackPoint> track_points(RuleContext* ctx, int t) {
    std::vector<TrackPoint> points;
    StreamArraySet* set = stream_array_set_of(ctx);
    if (set == nullptr || set->count <= t) return points;
    const StreamArray& track = set->tracks[t];
    std::uint32_t count = 0;
    std::uint32_t* entries = intring_to_array(track.ring, &count);
    std::int64_t time = track.read_time;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t step = entries[i] & 0xFFFFu;
        const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(entries[i] >> 16));
        if (step == kLongStepEscape && i + 1 < count) {
            const std::uint32_t w = entries[++i];
            time = static_cast<std::int32_t>((w << 16) | (w >> 16));
        } else {
            time += step;
        }
        points.push_back({time, value});
    }
    region_free(entries);
    return points;
}

}  // namespace lorvana::test
