// Set-up shared by the speech output tests: an engine context with the
// parts the output record needs (logical files, command record, output
// record with the synthesis side installed, the 28 parameter tracks), a
// client that records what the sink delivers, and tracks written by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/region/region.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/output/stream_array.h"
#include "synth/klatt_frame.h"
#include "synth/output_sink.h"
#include "synth/range_synthesis.h"

namespace lorvana::test {

// What the client saw, in order: pieces of samples and marks.
struct ClientLog {
    struct Event {
        bool mark;
        std::int32_t value;  // mark value, or the piece's sample count
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    std::vector<std::int32_t> samples;
    std::vector<std::pair<std::int32_t, std::int32_t>> durations;
    std::vector<std::pair<std::int32_t, std::int32_t>> phoneme_events;
    RuleContext* stop_ctx = nullptr;  // set: the stop request is raised once this many samples came
    std::size_t stop_after = 0;
};

inline int client_samples(std::int32_t count, std::int32_t* samples, void* user) {
    auto* log = static_cast<ClientLog*>(user);
    log->events.push_back({false, count});
    log->samples.insert(log->samples.end(), samples, samples + count);
    if (log->stop_ctx != nullptr && log->samples.size() >= log->stop_after) output_stop(log->stop_ctx);
    return 1;
}
inline int client_mark(std::int32_t mark, void* user) {
    static_cast<ClientLog*>(user)->events.push_back({true, mark});
    return 1;
}
inline int client_duration(std::int32_t samples, std::int32_t extra, void* user) {
    static_cast<ClientLog*>(user)->durations.emplace_back(samples, extra);
    return 1;
}
inline int client_event(std::int32_t value, std::int32_t time, void* user) {
    static_cast<ClientLog*>(user)->phoneme_events.emplace_back(value, time);
    return 1;
}

// A context block with only the parts the speech output uses.
class OutputContext {
public:
    explicit OutputContext(bool client = true) {
        install_speech_output_synthesis();
        ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
        made = ctx != nullptr && createLogicalFileTable(ctx) == 0 && createCommandRecord(ctx) == 0 &&
               output_create(ctx) == 0 && initStreamArrays(ctx) == 1;
        if (made && client) {
            output_set_sample_callback(ctx, client_samples, &log);
            output_set_mark_callback(ctx, client_mark, &log);
        }
    }
    ~OutputContext() {
        output_destroy(ctx);
        freeCommandRecord(ctx);
        freeLogicalFileTable(ctx);
        region_free(ctx);
    }
    OutputContext(const OutputContext&) = delete;
    OutputContext& operator=(const OutputContext&) = delete;

    OutputRecord& record() { return *output_of(ctx); }
    OutputControl& control() { return *output_control_of(ctx); }

    // Appends a point to a track by name.
    void point(const char* track, std::uint32_t time, std::int16_t value) {
        const int i = findStreamArray(ctx, track);
        ASSERT_GE(i, 0) << track;
        ASSERT_EQ(stream_array_append(&stream_array_set_of(ctx)->tracks[i], time, value), 0) << track;
    }

    // A range in track mode with default settings at 11025 Hz.
    static RangeRequest range(std::int32_t start, std::int32_t end, std::int32_t min_duration = 0) {
        RangeRequest q{};
        q.mode = kMapModeTracks;
        q.start = start;
        q.end = end;
        q.min_duration = min_duration;
        q.rate = 11025;
        q.step = 5;
        q.gain = 100;
        return q;
    }
    int synth(const RangeRequest& q, const KlattFrame& frame = kKlattDefaultFrame) {
        return synthesize_range(ctx, q, frame);
    }

    RuleContext* ctx = nullptr;
    bool made = false;
    ClientLog log;
};

// Power of x at frequency f (Goertzel), over [from, to).
inline double tone_power(const std::vector<std::int32_t>& x, std::size_t from, std::size_t to, double f,
                         double rate) {
    const double w = 2 * std::numbers::pi * f / rate;
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double s = x[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / double(to - from);
}

}  // namespace lorvana::test
