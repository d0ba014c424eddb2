// The context's speech output record, as far as the engine context needs
// it: its creator and destroyer, and the stream whose text the user
// dictionaries look up. The speech output issue builds the whole record
// behind the same two calls.
//
// Threads: the thread that owns the context; the arena calls take the arena
// lock (innermost).
#pragma once

#include <cstdint>

#include "rules/runtime/rule_context.h"

namespace lorvana {

struct StreamArraySet;

// Client callbacks of the output: samples (count, samples, user data); an
// index mark reached (mark value, user data); an engine event such as a
// phoneme mark (value, time in ms, user data).
using OutputSampleFn = int (*)(std::int32_t count, std::int32_t* samples, void* user);
using OutputMarkFn = int (*)(std::int32_t mark, void* user);
using OutputEventFn = int (*)(std::int32_t event, std::int32_t time, void* user);

struct OutputRecord {
    std::int32_t user_dict_stream;   // stream whose text the user dictionaries look up
    StreamArraySet* track_set;       // the context's parameter tracks (stream_array.h)
    OutputSampleFn sample_callback;
    void* sample_user;
    OutputMarkFn mark_callback;
    void* mark_user;
    OutputEventFn event_callback;
    void* event_user;
};
static_assert(std::is_trivially_destructible_v<OutputRecord>);

// Takes the zeroed record with its empty track set and records it in the
// context: 0, or -2 with the context's word cleared and nothing left taken.
int output_create(RuleContext* ctx);
// When the context has a record: frees the track set, clears and frees the
// record, clears the word.
void output_destroy(RuleContext* ctx);

// Store the callback pair: 1, or 0 without a record.
int output_set_sample_callback(RuleContext* ctx, OutputSampleFn fn, void* user);
int output_set_mark_callback(RuleContext* ctx, OutputMarkFn fn, void* user);
int output_set_event_callback(RuleContext* ctx, OutputEventFn fn, void* user);
// Queues an index mark at the time the rules have reached; a mark due at
// once fires through the mark callback. 1, or 0 when it would fire without
// a sample callback.
int output_queue_mark(RuleContext* ctx, std::int32_t value);
// A phoneme mark: the event callback receives (value, time, user data)
// when one is installed; otherwise the value is queued as an index mark.
// Answers 1.
int output_place_phoneme_mark(RuleContext* ctx, std::int32_t value, std::int32_t time);

inline OutputRecord* output_of(RuleContext* ctx) { return static_cast<OutputRecord*>(region_address(ctx->output)); }

}  // namespace lorvana
