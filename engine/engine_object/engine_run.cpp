/*
 * Carries out the engine operations on a context. Starting, taking text, flushing and restarting
 * run an entry procedure of the language record and turn failures into an error code in the
 * command record, which held reduces to 0 or 1 for the caller. The busy word marks a running text
 * call: other text calls are refused while it is set, and engine_set_paused reads it to decide who
 * stops the output.
 */
#include "engine/engine_object/engine_run.h"

#include <atomic>
#include <cstring>

#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "synth/output_sink.h"

namespace lorvana {
namespace {

using EntryFunction = std::int32_t (*)(RuleContext*);

std::int32_t run_entry(RuleContext* ctx, EntryFunction LanguageRecord::*which) {
    const LanguageRecord* language = context_language(ctx);
    // Callers that look at the answer compare it with 0, so a missing language or entry counts as
    // a failed procedure.
    if (language == nullptr || language->*which == nullptr) return 94;
    return (language->*which)(ctx);
}

// An older code counts too: after a failed read leaves -2, a later engine_flush answers 1 even if
// its own steps work, until resetRunState.
int held(RuleContext* ctx) { return hasErrorCode(ctx) ? 1 : 0; }

// The busy and paused words are shared with the stop path, which pauses the
// engine from the client's thread while the worker is inside a method.
std::atomic_ref<std::int32_t> busy_word(CommandRecord* command) { return std::atomic_ref<std::int32_t>(command->busy); }
std::atomic_ref<std::int32_t> paused_word(CommandRecord* command) {
    return std::atomic_ref<std::int32_t>(command->paused);
}

// Steps 1 to 4 of both text operations; `flush` takes the remaining-text
// procedure and skips it after a failed write.
void add_text(RuleContext* ctx, CommandRecord* command, const char* text, bool flush) {
    // Stays 1 on every return from this function; the caller stores 0 afterwards.
    busy_word(command).store(1);
    if (command->input_pair == nullptr) {
        setErrorCode(ctx, kEngineNoInputBuffer);
        return;
    }
    const bool written = setBufferText(command->input_pair, text) != 0;
    if (!written) setErrorCode(ctx, kEngineBufferFailed);
    if (flush && !written) return;
    const std::int32_t answer =
        run_entry(ctx, flush ? &LanguageRecord::entry_process_remaining : &LanguageRecord::entry_process_sentences);
    // An entry that answers 0 still counts as failed when the abort flag is up.
    if (answer != 0 || get_abort_flag(ctx) != 0) setErrorCode(ctx, kEngineProcedureFailed);
}

}  // namespace

int engine_start(RuleContext* ctx) {
    resetRunState(ctx);
    CommandRecord* command = command_of(ctx);
    if (command->started != 0) {
        setErrorCode(ctx, kEngineSetupFailed);
        return held(ctx);
    }
    // Set before the set-up, so a start that fails cannot be repeated: the second call gets -4.
    command->started = 1;
    // start_program succeeds above 0, initializeIO at 0. A failure does not end the sequence; the
    // entry still runs and held reports at the end.
    if (start_program(ctx, 0, nullptr) <= 0) setErrorCode(ctx, kEngineSetupFailed);
    if (initializeIO(ctx) != 0) setErrorCode(ctx, kEngineSetupFailed);
    if (run_entry(ctx, &LanguageRecord::entry_start) != 0) setErrorCode(ctx, kEngineProcedureFailed);
    return held(ctx);
}

int engine_run_to_end(RuleContext* ctx) {
    resetRunState(ctx);
    CommandRecord* command = command_of(ctx);
    if (command->ended != 0) {
        setErrorCode(ctx, kEngineRanToEnd);
        return 1;
    }
    command->ended = 1;
    run_entry(ctx, &LanguageRecord::entry_end);
    engine_exit(ctx, 0);
}

int engine_add_text(RuleContext* ctx, const char* text) {
    CommandRecord* command = command_of(ctx);
    // This test and the later store are separate steps, so they rely on one thread at a time
    // making text calls. A refused call leaves the busy word to the call that set it.
    if (busy_word(command).load() != 0) {
        setErrorCode(ctx, kEngineBusy);
        return 1;
    }
    add_text(ctx, command, text, false);
    busy_word(command).store(0);
    return held(ctx);
}

int engine_add_text_flush(RuleContext* ctx, const char* text) {
    CommandRecord* command = command_of(ctx);
    if (busy_word(command).load() != 0) {
        setErrorCode(ctx, kEngineBusy);
        output_drain_events(ctx);
        return 1;
    }
    add_text(ctx, command, text, true);
    busy_word(command).store(0);
    output_drain_events(ctx);
    return held(ctx);
}

int engine_flush(RuleContext* ctx) {
    CommandRecord* command = command_of(ctx);
    // The chain stops at the first failure, and the null test keeps a null pair from
    // setBufferText. A missing input pair gives -2 here, where add_text gives -1.
    if (busy_word(command).load() != 0) {
        setErrorCode(ctx, kEngineBusy);
    } else if (command->input_pair == nullptr || setBufferText(command->input_pair, "") == 0) {
        setErrorCode(ctx, kEngineBufferFailed);
    } else if (run_entry(ctx, &LanguageRecord::entry_flush) != 0) {
        setErrorCode(ctx, kEngineProcedureFailed);
    }
    return held(ctx);
}

int engine_restart(RuleContext* ctx) {
    resetRunState(ctx);
    reset_globals(ctx);
    output_clear_marks(ctx);
    output_drain_events(ctx);
    if (create_begin_end_syncs(ctx, 1) == 0 || reset_rule_state(ctx) == 0) return 1;
    const int wordsin = findLogicalFile(ctx, "wordsin");
    if (wordsin >= 0) clearLogicalFileBuffer(ctx, wordsin);
    output_stop(ctx);
    if (run_entry(ctx, &LanguageRecord::entry_start) != 0) setErrorCode(ctx, kEngineProcedureFailed);
    CommandRecord* command = command_of(ctx);
    // Reached even when the start entry failed, so later text calls are not refused with -8.
    busy_word(command).store(0);
    paused_word(command).store(0);
    return held(ctx);
}

int engine_set_paused(RuleContext* ctx, std::int32_t flag) {
    CommandRecord* command = command_of(ctx);
    paused_word(command).store(flag);
    ioSetStopRequest(ctx, flag);
    if (flag != 0) {
        // With a text method running, its thread owns the output: the stop
        // word set above makes it give up, and the restart stops the output.
        if (busy_word(command).load() == 0) {
            set_abort_flag(ctx);
            output_stop(ctx);
        }
    } else {
        // Resuming is a full restart: work cut short is not continued, and resetRunState drops the
        // code it left.
        engine_restart(ctx);
    }
    return held(ctx);
}

int engine_close(RuleContext* ctx) {
    // A context that could not be created arrives here as null when EngineHolder closes the engine
    // after its failed start.
    if (ctx == nullptr) return 0;
    output_stop(ctx);
    freeIOBuffers(ctx);
    engine_clear_utterance(ctx);
    return 0;
}

int engine_error_message(RuleContext* ctx, char* buffer, std::uint32_t size, std::uint32_t* count) {
    CommandRecord* command = command_of(ctx);
    if (command->input_pair == nullptr) return 0;
    if (command->error_pair != nullptr && takeBufferText(command->error_pair, buffer, size, count) != 0) return 0;
    // strncpy adds no terminator when the text fills size, hence the next line: size 6 gives
    // "Unable" and a zero in buffer[6].
    std::strncpy(buffer, kEngineFallbackMessage, size);
    buffer[size] = '\0';
    return 1;
}

int engine_read_output(RuleContext* ctx, bool second, char* buffer, std::uint32_t size, std::uint32_t* count) {
    CommandRecord* command = command_of(ctx);
    BufferPair* pair = second ? command->second_output_pair : command->input_pair;
    // A successful read can still answer 1, because held also sees a code left by an earlier
    // operation.
    if (pair == nullptr || takeBufferText(pair, buffer, size, count) == 0) setErrorCode(ctx, kEngineBufferFailed);
    return held(ctx);
}

}  // namespace lorvana
