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

// Client callbacks of the output: an index mark reached (mark value, user
// data); an engine event such as a phoneme mark (value, time in ms, user
// data).
using OutputMarkCallback = void (*)(std::int32_t value, void* user_data);
using OutputEventCallback = void (*)(std::int32_t value, std::int32_t time, void* user_data);

struct OutputRecord {
    std::int32_t user_dict_stream;   // stream whose text the user dictionaries look up
    StreamArraySet* track_set;       // the context's parameter tracks (stream_array.h)
    OutputMarkCallback mark_callback;
    void* mark_user_data;
    OutputEventCallback event_callback;
    void* event_user_data;
};
static_assert(std::is_trivially_destructible_v<OutputRecord>);

// Takes the zeroed record with its empty track set and records it in the
// context: 0, or -2 with the context's word cleared and nothing left taken.
int output_create(RuleContext* ctx);
// When the context has a record: frees the track set, clears and frees the
// record, clears the word.
void output_destroy(RuleContext* ctx);

// Store the callback pair: 1, or 0 without a record.
int output_set_mark_callback(RuleContext* ctx, OutputMarkCallback function, void* user_data);
int output_set_event_callback(RuleContext* ctx, OutputEventCallback function, void* user_data);
// Queues an index mark at the time the rules have reached; a mark due at
// once fires through the mark callback. 1, or 0 when it cannot be queued.
int output_queue_mark(RuleContext* ctx, std::int32_t value);
// A phoneme mark: the event callback receives (value, time, user data)
// when one is installed; otherwise the value is queued as an index mark.
// 1 (0 without a record).
int output_place_phoneme_mark(RuleContext* ctx, std::int32_t value, std::int32_t time);

inline OutputRecord* output_of(RuleContext* ctx) { return static_cast<OutputRecord*>(region_address(ctx->output)); }

}  // namespace lorvana
