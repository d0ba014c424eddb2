// The context's command record, as far as the engine context needs it: its
// creator and destroyer. The command-interface issue builds the whole
// record (callbacks, buffer devices, buffer pairs) behind the same calls.
//
// Threads: the thread that owns the context; the arena calls take the arena
// lock (innermost).
#pragma once

#include <cstdint>

#include "rules/runtime/rule_context.h"

namespace lorvana {

// The client callbacks that rule primitives raise. The engine stores each
// function with its user data; a pair whose function is null is skipped.
using WordCallback = void (*)(int word, void* user_data);
using AnnotationCallback = void (*)(int code, int value, void* user_data);
using AuxCallback3 = void (*)(void* user_data, int word);
using AuxCallback4 = int (*)(int v, void* d1, void* d2, void* d3, void* d4, void* d5, void* user_data);
// The first and second further callbacks: (value, user data) and (user
// data, value).
using AuxCallback1 = void (*)(int value, void* user_data);
using AuxCallback2 = void (*)(void* user_data, int value);

template <typename F>
struct CallbackPair {
    F function;
    void* user_data;
};

struct CommandRecord {
    std::int32_t control_value;
    std::int32_t started;
    std::int32_t ended;
    std::int32_t paused;
    std::int32_t busy;
    CallbackPair<WordCallback> word_callback;
    CallbackPair<AuxCallback1> aux_callback1;
    CallbackPair<AuxCallback2> aux_callback2;
    CallbackPair<AnnotationCallback> annotation_callback;
    CallbackPair<AuxCallback3> aux_callback3;
    CallbackPair<AuxCallback4> aux_callback4;
    std::int32_t error_code;
    std::int32_t stream_arrays_ready;  // 1 once initStreamArrays made the tracks
};
static_assert(std::is_trivially_destructible_v<CommandRecord>);

// Makes the zeroed record and records it in the context: 0, or -2 when the
// arena refuses (the context's word stays 0).
int createCommandRecord(RuleContext* ctx);
// Zeroes and frees the record and clears the context's word; nothing
// without one.
void freeCommandRecord(RuleContext* ctx);

inline CommandRecord* command_of(RuleContext* ctx) {
    return static_cast<CommandRecord*>(region_address(ctx->command));
}

}  // namespace lorvana
