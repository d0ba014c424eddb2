// The stream-array sampler: walks a range frame by frame and reads every
// mapped parameter track by linear interpolation (range_synthesis.h).
#include <algorithm>
#include <limits>

#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/stream_array.h"
#include "synth/array_tap.h"
#include "synth/output_sink.h"
#include "synth/range_synthesis.h"
#include "synth/segment_stepper.h"

namespace lorvana {
namespace {

constexpr std::int32_t kFresh = -1;

void make_fresh(SamplerState& s) {
    for (std::int32_t i = 0; i < s.cursor_count; ++i) s.cursors[i] = TrackCursor{0, 0, kFresh, 0, 0, 0};
}

// The record's sampler state with a cursor for every track; null when the
// region has no room.
SamplerState* sampler_state(RuleContext* ctx, OutputRecord* r) {
    const std::int32_t tracks = std::max<std::int32_t>(streamArrayCount(ctx), 1);
    if (r->sampler != nullptr && r->sampler->cursor_count >= tracks) return r->sampler;
    sampler_state_free(r);
    auto* s = static_cast<SamplerState*>(region_calloc(1, sizeof(SamplerState)));
    if (s == nullptr) return nullptr;
    s->cursors = static_cast<TrackCursor*>(region_calloc(static_cast<std::size_t>(tracks), sizeof(TrackCursor)));
    if (s->cursors == nullptr) {
        region_free(s);
        return nullptr;
    }
    s->cursor_count = tracks;
    make_fresh(*s);
    r->sampler = s;
    return s;
}

// Moves the cursor of a track to its next segment.
void advance(RuleContext* ctx, TrackCursor& k, std::int32_t track, std::int32_t range_end) {
    std::int32_t tp = 0;
    std::int16_t vp = 0;
    if (k.tb == kFresh) {
        // Flat from time 0 up to the first point; a track without points
        // reads 0 to the range's end.
        const bool has = streamArrayFirstPoint(ctx, track, &tp, &vp) != 0;
        k.ta = 0;
        k.va = has ? vp : 0;
        k.tb = has ? tp : range_end;
        k.vb = k.va;
    } else {
        k.ta = k.tb;
        k.va = k.vb;
        if (streamArrayNextPoint(ctx, track, &tp, &vp) != 0) {
            k.tb = tp;
            k.vb = vp;
        } else {
            k.tb = range_end;
        }
    }
    k.dt = k.tb - k.ta;
    k.dv = k.vb - k.va;
}

std::int32_t value_at(const TrackCursor& k, std::int32_t t) {
    if (k.dv == 0 || k.dt == 0) return k.va;
    return static_cast<std::int32_t>(k.va + std::int64_t{t - k.ta} * k.dv / k.dt);
}

// One mapped parameter's reading of its track through one call. The
// stepper holds the cursor's segment while t <= valid_to: the cursor cannot
// have moved before a frame passed that end, even when another parameter
// shares the track. kReadAgain sends every frame to the cursor.
constexpr std::int64_t kReadAgain = std::numeric_limits<std::int64_t>::min();

struct ParamReading {
    int param;
    std::int32_t track;
    std::int64_t valid_to;
    SegmentStepper stepper;
};

// The cursor moved on as far as t, and the reading started there.
void read_cursor(RuleContext* ctx, SamplerState& s, ParamReading& p, std::int32_t t, std::int32_t step, bool tap) {
    TrackCursor& k = s.cursors[p.track];
    while (t > k.tb || k.tb == kFresh) {
        advance(ctx, k, p.track, s.range_end);
        if (tap) array_tap_segment(k.ta, p.track, k.dt, k.va, k.vb);
    }
    if (p.stepper.start(k.ta, k.va, k.dt, k.dv, t, step)) {
        p.valid_to = k.tb;
    } else {
        p.stepper.value = value_at(k, t);
        p.valid_to = kReadAgain;
    }
}

// Continued mode, not the final call: as far as every mapped track has
// points, in whole steps from start.
std::int32_t reachable_end(RuleContext* ctx, const ParameterMap& map, std::int32_t start, std::int32_t end,
                           std::int32_t step) {
    std::int64_t e = end;
    for (int i = 0; i < kKlattFrameSize; ++i) {
        if (map.track[i] < 0) continue;
        e = std::min<std::int64_t>(e, streamArrayEndTime(ctx, map.track[i]));
    }
    e = std::max<std::int64_t>(e, start);
    return static_cast<std::int32_t>(start + (e - start) / step * step);
}

}  // namespace

int sample_stream_arrays(RuleContext* ctx, std::int32_t start, std::int32_t end, bool continued, bool first,
                         bool final, std::int32_t step, const ParameterMap& map, const KlattFrame& frame) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr) return 0;
    if (step < 1) step = kDefaultStep;

    // 1, 2. Times and the trace of the run.
    if (start == 0) r->last_mark_time = 0;
    r->target_time = end;
    const bool tap = array_tap_on();
    if (tap) {
        array_tap_run(start, end, step);
        for (int i = 0; i < kKlattFrameSize; ++i)
            if (map.track[i] >= 0) array_tap_map(kKlattTraceNames[i], map.track[i], frame[i]);
    }

    // 3. Continued mode synthesizes what the tracks already reach.
    if (continued) {
        if (!first) start = r->continuation_time;
        if (!final) end = reachable_end(ctx, map, start, end, step);
        r->continuation_time = end;
    }
    r->synthesized_time = end;

    // 4. The cursors.
    SamplerState* s = sampler_state(ctx, r);
    if (s == nullptr) return 0;
    if (first || !continued) {
        make_fresh(*s);
        s->range_start = start;
    }
    s->range_end = end;

    // 5. The frames. Unmapped parameters keep the default frame's values.
    ParamReading readings[kKlattFrameSize];
    int mapped = 0;
    for (int i = 0; i < kKlattFrameSize; ++i) {
        const std::int32_t track = map.track[i];
        if (track >= 0 && track < s->cursor_count) readings[mapped++] = {i, track, kReadAgain, {}};
    }
    // A frame before the first end of a held segment steps only the sloped
    // readings (a flat one would not change); other frames pass over all,
    // in parameter order.
    KlattFrame f = frame;
    std::int64_t first_end = kReadAgain;
    int sloped[kKlattFrameSize];
    int sloped_count = 0;
    for (std::int64_t t64 = start; t64 >= s->range_start && t64 < s->range_end; t64 += step) {
        const auto t = static_cast<std::int32_t>(t64);
        if (ioStopRequested(ctx) != 0) return 1;
        if (tap) array_tap_frame(t);
        if (t > first_end) {
            first_end = std::numeric_limits<std::int64_t>::max();
            sloped_count = 0;
            for (int j = 0; j < mapped; ++j) {
                ParamReading& p = readings[j];
                if (t > p.valid_to)
                    read_cursor(ctx, *s, p, t, step, tap);
                else
                    p.stepper.next();
                f[p.param] = static_cast<std::int32_t>(p.stepper.value);
                first_end = std::min(first_end, p.valid_to);
                if (p.stepper.step_value != 0 || p.stepper.step_rem != 0) sloped[sloped_count++] = j;
            }
        } else {
            for (int j = 0; j < sloped_count; ++j) {
                ParamReading& p = readings[sloped[j]];
                p.stepper.next();
                f[p.param] = static_cast<std::int32_t>(p.stepper.value);
            }
        }
        f[klatt_param::ui] = t64 + step > s->range_end ? static_cast<std::int32_t>(s->range_end - t64) : step;
        if (!synthesize_frame(ctx, &f)) return 0;
    }
    return 1;
}

}  // namespace lorvana
