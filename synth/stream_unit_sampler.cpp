#include "synth/stream_unit_sampler.h"

#include <array>

#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/output/stream_value_sum.h"
#include "rules/runtime/structure/sync_mark.h"
#include "synth/output_sink.h"

namespace lorvana {
namespace {

constexpr std::int32_t kStepWhenNone = 5;
constexpr std::int32_t kUndefinedName = -32767;
constexpr int kMaxStreams = 256;

// A stream's walk: the segment (ta, va) .. (tb, vb) around the frame time
// and the next unit to read.
struct UnitCursor {
    bool started;
    bool undefined;          // an undefined unit was read: the parameter reads 0
    std::uint32_t next;      // next unit of the stream, 0 when none is left
    std::int32_t ta, va, tb, vb;
};
static_assert(std::is_trivially_destructible_v<UnitCursor>);

struct UnitWalk {
    RuleContext* ctx;
    int n;
    std::uint32_t end_sync;
    std::uint32_t from;
    std::int32_t span;
};

// The first unit of s at or after position `at` (a sync or a unit); 0 at
// the end sync or a missing link.
std::uint32_t unit_from(const UnitWalk& w, std::uint32_t at, int s) {
    for (int guard = 0; at != 0 && guard < (1 << 24); ++guard) {
        if (!is_sync(at)) return at;
        if (at == w.end_sync) return 0;
        at = sync_view(at, w.n).fwd(s);
    }
    return 0;
}

// The time of a unit: the duration over the time stream from the range
// start to the sync before the unit, or to the nearest sync before that
// which lies on the time stream.
std::int32_t unit_time(const UnitWalk& w, std::uint32_t unit, int time_stream) {
    std::uint32_t sync = token_left(unit);
    while (sync != 0 && sync != w.from && !sync_view(sync, w.n).on(time_stream)) sync = sync_view(sync, w.n).prev();
    if (sync == 0 || sync == w.from) return 0;
    return sum_stream_values(w.ctx, w.from, sync, time_stream);
}

// Reads the cursor's next unit as the segment's end; without one the
// segment reaches the span's end with the value held.
void advance(const UnitWalk& w, UnitCursor& k, int s, int time_stream) {
    if (!k.started) {
        k.started = true;
        k.next = unit_from(w, w.from, s);
        k.ta = 0;
        k.tb = -1;
    } else {
        k.ta = k.tb;
        k.va = k.vb;
    }
    if (k.next == 0) {
        if (k.tb < 0) k.va = 0;  // a stream without units reads 0
        k.tb = w.span;
        k.vb = k.va;
        return;
    }
    const std::uint32_t unit = k.next;
    const std::int32_t v = stream_unit_name_value(s, unit);
    const std::int32_t t = unit_time(w, unit, time_stream);
    if (k.tb < 0) k.va = v;  // flat from 0 up to the first point
    k.tb = t;
    k.vb = v;
    if (v == kUndefinedName) k.undefined = true;
    k.next = unit_from(w, token_right(unit), s);
}

std::int32_t value_at(const UnitCursor& k, std::int32_t t) {
    const std::int32_t dt = k.tb - k.ta;
    const std::int32_t dv = k.vb - k.va;
    if (dt == 0 || dv == 0) return k.va;
    return static_cast<std::int32_t>(k.va + std::int64_t{t - k.ta} * dv / dt);
}

int synthesize_into_output(RuleContext* ctx, const KlattFrame& frame, void*) {
    return synthesize_frame(ctx, &frame);
}

}  // namespace

int walk_stream_units(RuleContext* ctx, std::uint32_t from, std::int32_t span, std::int32_t step,
                      const ParameterMap& map, const KlattFrame& frame, UnitFrameSink sink, void* user) {
    if (step < 1) step = kStepWhenNone;
    const UnitWalk w{ctx, stream_count_of(ctx), ruvel_of(ctx).end_sync, from, span};
    std::array<UnitCursor, kMaxStreams> cursors{};  // one per stream, none started

    for (std::int64_t t64 = 0; t64 < span; t64 += step) {
        if (ioStopRequested(ctx) != 0) return 1;
        const auto t = static_cast<std::int32_t>(t64);
        KlattFrame f = frame;
        bool last = false;
        for (int i = 0; i < kKlattFrameSize; ++i) {
            const std::int32_t entry = map.track[i];
            const int s = static_cast<std::int8_t>(entry & 0xFF);
            const int time_stream = (static_cast<std::uint32_t>(entry) >> 24) & 0xFF;
            if (s < 0 || s >= w.n || time_stream >= w.n) continue;
            UnitCursor& k = cursors[static_cast<std::size_t>(s)];
            while (!k.started || (t > k.tb && k.tb < span)) advance(w, k, s, time_stream);
            if (k.undefined) {
                f[i] = 0;
                last = true;
            } else {
                f[i] = value_at(k, t);
            }
        }
        f[klatt_param::ui] = t64 + step > span ? static_cast<std::int32_t>(span - t64) : step;
        if (sink(ctx, f, user) == 0) return 0;
        if (last) return 0;
    }
    return 1;
}

int sample_stream_units(RuleContext* ctx, std::uint32_t from, std::uint32_t, std::int32_t span, bool, bool,
                        std::int32_t, std::int32_t, std::int32_t step, const ParameterMap& map,
                        const KlattFrame& frame) {
    return walk_stream_units(ctx, from, span, step, map, frame, &synthesize_into_output, nullptr);
}

}  // namespace lorvana
