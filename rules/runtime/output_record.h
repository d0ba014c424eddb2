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

struct OutputRecord {
    std::int32_t user_dict_stream;   // stream whose text the user dictionaries look up
    StreamArraySet* track_set;       // the context's parameter tracks (stream_array.h)
};
static_assert(std::is_trivially_destructible_v<OutputRecord>);

// Takes the zeroed record and records it in the context: 0, or -2 with the
// context's word cleared and nothing left taken.
int output_create(RuleContext* ctx);
// When the context has a record: clears and frees it, clears the word.
void output_destroy(RuleContext* ctx);

inline OutputRecord* output_of(RuleContext* ctx) { return static_cast<OutputRecord*>(region_address(ctx->output)); }

}  // namespace lorvana
