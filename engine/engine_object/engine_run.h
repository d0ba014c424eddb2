// The engine operations behind the EngineObject's methods: starting the
// rule program, handing it text, flushing, restarting, pausing, closing,
// and the error message. Each answers 1 when an error code is held in the
// command record afterwards (unless said otherwise), else 0.
//
// Engine error codes, kept in the command record and cleared by
// resetRunState at every start, run to end and restart:
//   -1 no input text buffer        -2 a text buffer write or read failed
//   -3 an entry procedure failed, or the rules were aborted during add text
//   -4 set-up failed (start again, program start, logical files)
//   -5 run to end again            -7 interrupted
//   -8 busy: a text operation arrived while another one runs
//
// Threads: the thread that runs the context's rules, with the context's
// language in force (the EngineObject installs it), except engine_set_paused
// with flag 1, which the stop path calls from the client's thread while the
// worker may be inside a method: the command record's busy and paused words
// are accessed atomically, and with a method running the output is left to
// its thread (the stop word makes it give up). No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::int32_t kEngineNoInputBuffer = -1;
inline constexpr std::int32_t kEngineBufferFailed = -2;
inline constexpr std::int32_t kEngineProcedureFailed = -3;
inline constexpr std::int32_t kEngineSetupFailed = -4;
inline constexpr std::int32_t kEngineRanToEnd = -5;
inline constexpr std::int32_t kEngineInterrupted = -7;
inline constexpr std::int32_t kEngineBusy = -8;

inline constexpr char kEngineFallbackMessage[] = "Unable to get error message from engine.";

int engine_start(RuleContext* ctx);
// Runs the end procedure and ends the process with status 0; answers 1
// (code -5) only when it ran before.
int engine_run_to_end(RuleContext* ctx);
int engine_add_text(RuleContext* ctx, const char* text);
int engine_add_text_flush(RuleContext* ctx, const char* text);
int engine_flush(RuleContext* ctx);
int engine_restart(RuleContext* ctx);
int engine_set_paused(RuleContext* ctx, std::int32_t flag);
// Stops the output, frees the three text buffers and clears the
// per-utterance state; answers 0.
int engine_close(RuleContext* ctx);
// The error buffer's text, or the fallback text (answering 1); buffer
// holds size + 1 characters.
int engine_error_message(RuleContext* ctx, char* buffer, std::uint32_t size, std::uint32_t* count);
// Moves up to size characters out of the input pair (first) or the second
// output pair; -2 when that fails. Answers whether an error code is held.
int engine_read_output(RuleContext* ctx, bool second, char* buffer, std::uint32_t size, std::uint32_t* count);

}  // namespace lorvana
