// Starting, resetting and closing an engine context's rule program: the
// program start, the resets between runs, the set-up steps of the engine's
// first start (stop hook, the structure's stacks, the dictionary links) and
// the small operations the engine calls.
//
// Threads: the thread that owns the context. The arena calls take the
// arena lock (innermost).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Records the program arguments (count less one, the entries after the
// first when there are two or more), clears program_started, runs the
// logical-file set-up and then reset_rule_state: 1 started, 0 failed.
int start_program(RuleContext* ctx, int argc, const char* const* argv);
// start_program's steps, then the language's main entry and the end of the
// process with status 0; answers 1 only when a step failed. Nothing calls it.
int run_program_main(RuleContext* ctx, int argc, const char* const* argv);

// Fences, pass flags and the fence count back to their start; the begin
// and end pointer variables on a rebuilt structure (the begin and end syncs
// are rebuilt while structure_mode is 255 or 249); structure-changed
// cleared; every token variable emptied. 1, or 0 when the syncs cannot be
// rebuilt.
int reset_rule_state(RuleContext* ctx);
// Every global back to 0 (null for pointers; token variables as in
// reset_rule_state), over all entries of each table.
void reset_globals(RuleContext* ctx);

// Ends the process with the status.
[[noreturn]] void engine_exit(RuleContext* ctx, int status);

// Prepares a context for its first run: registers the stop hook (fails
// when one is registered), sets the rule state for a fresh structure,
// defines the language's logical files, binds and opens the standard ones
// on the null device, and runs the structure's set-up, the begin and end
// syncs and the dictionary links. 1, or 0 at the first step that fails.
// The arguments are not used.
int setup_logical_files(RuleContext* ctx, int argc, const char* const* argv);

// Set-up steps of the engine's first start, run by the logical-file set-up
// in this order.
int register_stop_hook(RuleContext* ctx, void (*hook)(RuleContext*));
// The stop hook: sets the abort flag.
void request_rule_stop(RuleContext* ctx);
// The backtracking stack's entry sizes and block, the unit pool, the
// procedure entry, the value stack, then the language's stream set-up. 1,
// or 0 when the arena has no room.
int structure_setup(RuleContext* ctx);
// Completes every set and action dictionary row: key width, undefined key
// and data reference (translated into the region copy of its store). 1, or
// 0 at the first row that cannot be linked (its stream is no stream).
int link_dictionaries(RuleContext* ctx);
int link_dictionary_row(RuleContext* ctx, std::uint8_t* row, bool action, int index);
// Walks the rule state's bytecode reference tables (both empty here).
void relink_bytecode_refs(RuleContext* ctx);

// The unit storage's allocator: region_malloc and region_free.
void* runtime_malloc(std::size_t size);
void runtime_free(void* block);

}  // namespace lorvana
