// The engine context (RuleContext) and two of its parts, the RuleState and
// the StatusRecord, as records; creating, resetting and releasing them is
// in rules/runtime/context (context_lifecycle.h, context_setup.h).
//
// A context is one block of the language's context size: the fixed part
// below (176 bytes), then the rule program's global variables, laid out
// from the language's layout string (context_lifecycle.h). Compiled rule
// bodies address the fixed part and the globals by offset, so the layout is
// binding. Every reference from the context to its parts and tables is a
// region value; the variable tables hold machine addresses.
//
// Threads: a context belongs to the thread that runs its rules (the main
// thread while the engine is created, started or restarted, the worker
// while it processes text). Only the abort flag may be written from another
// thread (stop, pause and interrupt), hence atomic. No lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/region/region.h"
#include "rules/runtime/core/pta.h"

namespace lorvana {

struct RuvelHeader;

inline constexpr std::int32_t kPtrRegistrySlots = 1000;
inline constexpr std::uint8_t kStructureModeRebuild = 255;  // from creation on
inline constexpr std::uint8_t kStructureModeRebuildToo = 249;

// The operand records of a bytecode interpreter that this system does not
// have; compiled procedures leave them alone. The reset clears the two flag
// bytes.
struct BytecodeOperands {
    std::uint8_t operand[2][8];
    std::uint8_t length[2];
    std::uint8_t flag[2];
    std::uint32_t read_position;
    std::uint8_t value_slot[8];
};

// The bytecode interpreter's external-reference tables: region values.
struct BytecodeRefs {
    std::uint32_t table[2];
};

struct RuleState {
    std::int32_t ptr_count;          // entries in use in ptr_registry
    std::uint32_t ptr_registry[kPtrRegistrySlots];  // pointer variables, one segment per active procedure
    std::int32_t ptr_mark;           // where the innermost procedure's segment begins
    std::atomic<std::int32_t> abort_flag;  // nonzero once the rules were aborted or asked to stop
    std::uint32_t landing;           // key of the running procedure's landing; 0 when none runs
    std::uint8_t structure_mode;     // 255: the reset rebuilds the begin and end syncs (also 249)
    std::uint32_t bytecode_pc;       // reserved for a bytecode interpreter
    std::int32_t loop_bound;         // bound of the running for or forall loop
    std::int32_t test_label;         // label of the running test or loop
    std::uint32_t scan_unit;         // scan position: the sync at which the scan stands
    std::uint8_t scan_stream;
    std::uint8_t scan_right;         // 1 rightward, 0 leftward
    std::uint8_t scan_origin;        // 1 while the scan has not left its starting sync
    std::uint8_t undo_saving;        // 1 while assignments are saved for undo
    std::int32_t bytecode_proc;      // saved and restored around every procedure
    std::uint32_t proc_entry;        // running procedure's frame entry on the backtracking stack
    std::int8_t cmp_result;          // last comparison: -1, 0 or 1
    std::uint8_t fence_count;        // streams in the running procedure's fence list
    BytecodeOperands bytecode_operands;
    std::int32_t sync_context_check; // while set, inserting a sync runs the checks on it
    std::int32_t sync_order_kept;    // while set, the sync chain is kept in sentence order
    std::int32_t program_started;    // cleared when the rule program is started
    std::uint32_t nonseq_flags;      // region value: one byte per stream, 1 = non-sequential
    std::int32_t fresh_structure;    // 1 after the begin and end syncs were rebuilt
    std::int32_t sync_fwd_base;      // stream count + 6
    std::int16_t bytecode_ref_counts[2];  // always 0
    BytecodeRefs bytecode_refs;
    std::int32_t proc_flag;          // cleared at every procedure exit and at reset
    std::int16_t action_label;       // label of the last action-dictionary lookup
};
static_assert(std::is_trivially_destructible_v<RuleState>);
static_assert(std::atomic<std::int32_t>::is_always_lock_free);

inline constexpr int kStatementKinds = 5;
inline constexpr std::int32_t kOutermostExitCode = 234;

struct StatusRecord {
    std::uint32_t statement_kinds;   // region value of six region values of texts:
                                     // "STATEMENT", "TEST", "NULL", "LOOP", "COMMAND", ""
    std::uint8_t reader_flag;        // cleared by the value reader when it has read a value
    std::int32_t abort_code;         // 234 after every exit of an outermost procedure
    std::int32_t reader_word;        // cleared with the reader flag
    std::uint8_t statement_kind_count;  // 5
    std::int32_t structure_changed;  // 1 after any edit of the structure
    std::int32_t extra_logical_files;   // added to the language's standard names; 0
    std::int32_t program_argc;       // the count given to start_program, less one
    const char* const* program_args; // the arguments after the first; null when fewer than two
    std::uint32_t empty_text;        // region value of ""
};
static_assert(std::is_trivially_destructible_v<StatusRecord>);

// Entries of the variable tables. Each table holds two entries per
// variable (0 to n-1 in layout order, then n to 2n-1 naming the same cells
// again); its length word holds 2n.
struct VariableEntry {
    void* value;                     // the value inside the cell
};
struct TokenVariableRef {
    void* cell;                      // {i16 stream, i16 field selector, unit bytes}
    std::uint32_t stream;
    std::uint32_t unit_size;
};
static_assert(sizeof(VariableEntry) == 8 && sizeof(TokenVariableRef) == 16);

struct RuleContext {
    std::int32_t token_table_length;    // 2 x token variables
    std::int32_t int_table_length;      // 2 x 32-bit integer variables
    std::int32_t short_table_length;    // 2 x 16-bit integer variables
    std::int32_t fixed_table_length;    // 2 x fixed-point variables
    std::int32_t pointer_table_length;  // 2 x pointer variables
    std::uint32_t pointer_table;        // VariableEntry[]
    std::uint32_t token_table;          // TokenVariableRef[]
    std::uint32_t int_table;            // VariableEntry[]
    std::uint32_t short_table;          // VariableEntry[]
    std::uint32_t fixed_table;          // VariableEntry[]; 0 without fixed-point variables
    std::uint32_t set_dict_rows;        // set-dictionary descriptor rows, 36 bytes each
    std::uint32_t action_dict_rows;     // action-dictionary descriptor rows, 40 bytes each
    std::uint32_t set_dict_data;        // one reference into the first store per set dictionary
    std::uint32_t begin_pointer;        // cell of the layout's second pointer variable
    std::uint32_t end_pointer;          // cell of its third
    std::int32_t pending_alternative;   // label for backtrack_function; cleared on procedure entry
    Pta lpta;
    Pta rpta;
    std::uint32_t action_dict_data;     // one reference into the second store per action dictionary
    std::uint32_t status;               // StatusRecord
    std::uint32_t rule_state;           // RuleState
    std::uint32_t ruvel;                // RuvelHeader
    std::uint32_t output;               // OutputRecord
    std::uint32_t logical_files;        // LogicalFileTable
    std::uint32_t command;              // CommandRecord
    std::uint8_t proc_entry_size;       // 49; stack entries take it rounded up to even
    std::uint32_t outer_fence_list;     // the context's own fence list, one byte per stream
    std::uint32_t fence_list;           // the fence list in force
    std::uint32_t outer_fence_map;
    std::uint32_t fence_map;
    std::uint32_t outer_pass_flags;     // one byte per stream and one more
    std::uint32_t pass_flags;
    std::uint8_t stream_count;          // 9
    std::uint32_t logical_file_names;   // copy of the language's standard logical-file names
    std::uint8_t logical_file_name_count;  // 12
    std::int16_t set_dict_count;        // 92
    std::uint32_t dict_file_name;       // copy of "ptb.ddl"
    std::int16_t action_dict_count;     // 7
    std::uint8_t reserved[6];           // the globals start at byte 176
};
static_assert(std::is_trivially_destructible_v<RuleContext>);
static_assert(offsetof(RuleContext, pointer_table) == 20);
static_assert(offsetof(RuleContext, pending_alternative) == 60);
static_assert(offsetof(RuleContext, lpta) == 64 && offsetof(RuleContext, rpta) == 80);
static_assert(offsetof(RuleContext, status) == 100);
static_assert(offsetof(RuleContext, command) == 120);
static_assert(offsetof(RuleContext, outer_fence_list) == 128);
static_assert(offsetof(RuleContext, stream_count) == 152);
static_assert(offsetof(RuleContext, action_dict_count) == 168);
static_assert(sizeof(RuleContext) == 176);

// Where the globals begin in every context.
inline constexpr std::uint32_t kContextGlobalsStart = sizeof(RuleContext);

inline RuleState& rule_state_of(RuleContext* ctx) {
    return *static_cast<RuleState*>(region_address(ctx->rule_state));
}
inline RuvelHeader& ruvel_of(RuleContext* ctx) {
    return *static_cast<RuvelHeader*>(region_address(ctx->ruvel));
}
inline StatusRecord& status_of(RuleContext* ctx) {
    return *static_cast<StatusRecord*>(region_address(ctx->status));
}
inline void mark_structure_changed(RuleContext* ctx) { status_of(ctx).structure_changed = 1; }
inline std::uint8_t* nonseq_flags_of(RuleContext* ctx) {
    return static_cast<std::uint8_t*>(region_address(rule_state_of(ctx).nonseq_flags));
}
inline bool stream_nonseq(RuleContext* ctx, int s) {
    const std::uint8_t* flags = nonseq_flags_of(ctx);
    return flags != nullptr && flags[s] != 0;
}
inline std::uint8_t* context_bytes(RuleContext* ctx) { return reinterpret_cast<std::uint8_t*>(ctx); }

}  // namespace lorvana
