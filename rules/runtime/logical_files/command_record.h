// The context's command record: the flags and error code of the engine
// methods, the client callback pairs that rule primitives call, the two
// buffer devices and the three buffer pairs through which the engine hands
// text to the rules and takes their output back, and the engine's binding
// of its logical files to those pairs (initializeIO, closeIO).
//
// Text flow: setBufferText on the input pair replaces what the rules had
// not read yet; "wordsin" reads it a line at a time. "sprout" and
// "errorout" share one sink that writes the input pair's output text;
// "consprout" writes the second output pair's. The engine takes the
// output with takeBufferText.
//
// Threads: the thread that runs the context's rules; the engine methods
// read and write the flags and pairs between runs of the rules, on their
// own thread. No lock. The arena calls take the arena lock (innermost).
#pragma once

#include <cstdint>
#include <type_traits>

#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/logical_device.h"
#include "rules/runtime/core/rule_context.h"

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
    std::int32_t control_value;   // placePhoneme acts only while nonzero
    std::int32_t started;         // 1 once the engine's start set up the rule program
    std::int32_t ended;           // 1 once the engine's run-to-end ran
    std::int32_t paused;
    std::int32_t busy;            // 1 while an engine method runs the rules on new text
    CallbackPair<WordCallback> word_callback;
    CallbackPair<AuxCallback1> aux_callback1;  // called by an unreferenced primitive
    CallbackPair<AuxCallback2> aux_callback2;  // called by an unreferenced primitive
    CallbackPair<AnnotationCallback> annotation_callback;
    CallbackPair<AuxCallback3> aux_callback3;
    CallbackPair<AuxCallback4> aux_callback4;
    LogicalDevice pair_device;        // template of the pair device
    LogicalDevice own_buffer_device;  // template of the own-buffer device
    std::int32_t status_words[2];     // stay 0: nothing sets them
    std::int32_t error_code;          // engine error code; 0 when none (atomic through its accessors)
    std::int32_t stream_arrays_ready; // 1 once the 28 stream arrays exist
    BufferPair* input_pair;           // "wordsin" reads it; "sprout" and "errorout" write it
    BufferPair* error_pair;           // made for "errorout" but bound to nothing
    BufferPair* second_output_pair;   // "consprout" writes it
    std::int32_t io_ready;            // 1 after the first initializeIO
};
static_assert(std::is_trivially_destructible_v<CommandRecord>);

inline CommandRecord* command_of(RuleContext* ctx) {
    return static_cast<CommandRecord*>(region_address(ctx->command));
}

// Makes the zeroed record with its two buffer devices and records it in the
// context: 0, or -2 when the arena refuses (the context's word stays 0).
int createCommandRecord(RuleContext* ctx);
// Zeroes and frees the record and clears the context's word; nothing
// without one. The buffer pairs go first, with freeIOBuffers.
void freeCommandRecord(RuleContext* ctx);
// Fills both device records (context, name and handle empty).
void initBufferDevices(LogicalDevice* pair, LogicalDevice* own_buffer);

// Binds the engine's logical files to the buffer pairs, once per context
// (later calls answer 0 at once). 0 success, 1 failure (also when a buffer
// pair cannot be had). Runtime symbol 75.
std::int32_t initializeIO(RuleContext* ctx);
// Frees the input, second output and error pairs, clearing each reference.
// Answers 0. Runtime symbol 86.
std::int32_t closeIO(RuleContext* ctx);
// The same release, for the engine's close.
void freeIOBuffers(RuleContext* ctx);

void setErrorCode(RuleContext* ctx, std::int32_t code);
std::int32_t getErrorCode(RuleContext* ctx);
int hasErrorCode(RuleContext* ctx);
void clearErrorCode(RuleContext* ctx);
// Clears the error code and the rule state's abort flag.
void resetRunState(RuleContext* ctx);
void setStatusPair(RuleContext* ctx, std::int32_t first, std::int32_t second);
void getStatusPair(RuleContext* ctx, std::int32_t* first, std::int32_t* second);

}  // namespace lorvana
