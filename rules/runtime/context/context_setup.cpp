/*
 * Takes a context's rule program to its starting state and back to that state between runs. A
 * start records the arguments, runs setup_logical_files, which calls back into structure_setup and
 * link_dictionaries here, and ends with reset_rule_state, which needs the structure that the
 * set-up built. The steps work on the context block and its parts, whose 32-bit region values
 * become pointers through region_address. A step that cannot finish answers 0, and the steps after
 * it do not run.
 */
#include "rules/runtime/context/context_setup.h"

#include <cstdlib>
#include <cstring>

#include "rules/runtime/core/context_block.h"
#include "rules/runtime/language/language_data_stores.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/structure/unit_pool.h"
#include "rules/runtime/values/value_stack.h"

namespace lorvana {
namespace {

// Byte offsets inside a dictionary row, the same for set and action rows; only the distance
// between rows differs. The undefined key takes up to 4 bytes from the odd offset 25, so it is
// written byte by byte.
constexpr std::size_t kRowData = 4;
constexpr std::size_t kRowStream = 8;
constexpr std::size_t kRowKeyWidth = 24;
constexpr std::size_t kRowUndefinedKey = 25;
constexpr std::size_t kSetRowSize = 36;
constexpr std::size_t kActionRowSize = 40;

template <class Entry>
Entry* table_of(std::uint32_t v) {
    return static_cast<Entry*>(region_address(v));
}

// Fills only the value at byte 4 and leaves the cell's type and short as they are. A cell of 0 is
// skipped.
void set_pointer_cell(std::uint32_t cell, std::uint32_t unit) {
    if (cell == 0) return;
    std::memcpy(static_cast<std::uint8_t*>(region_address(cell)) + 4, &unit, 4);
}

// Writes each token cell whole: the stream from the table, selector -1, then zeros over the unit
// that starts at byte 4. Restoring the type as well means the result does not depend on what the
// rules left in the cell.
void reset_token_variables(RuleContext* ctx) {
    TokenVariableRef* table = table_of<TokenVariableRef>(ctx->token_table);
    for (std::int32_t i = 0; i < ctx->token_table_length; ++i) {
        auto* cell = static_cast<std::uint8_t*>(table[i].cell);
        const auto type = static_cast<std::int16_t>(table[i].stream);
        const std::int16_t selector = -1;
        std::memcpy(cell, &type, 2);
        std::memcpy(cell + 2, &selector, 2);
        std::memset(cell + 4, 0, table[i].unit_size);
    }
}

// The width is the size of one value in bytes, not of a table entry, so it must match the kind of
// table passed.
void clear_values(std::uint32_t table, std::int32_t length, std::size_t width) {
    VariableEntry* entries = table_of<VariableEntry>(table);
    for (std::int32_t i = 0; i < length; ++i) std::memset(entries[i].value, 0, width);
}

int run_start_steps(RuleContext* ctx, int argc, const char* const* argv) {
    StatusRecord& status = status_of(ctx);
    status.program_argc = argc - 1;
    // For argc 3 the count is 2 and the list starts at argv[1]; for argc 1 they are 0 and null.
    // The pointer itself is kept, so the caller's array must outlive its readers.
    status.program_args = argc >= 2 && argv != nullptr ? argv + 1 : nullptr;
    rule_state_of(ctx).program_started = 0;
    // Has to precede the reset, which stores the first and last syncs of the structure created
    // here.
    if (setup_logical_files(ctx, argc, argv) == 0) return 0;
    return reset_rule_state(ctx) != 0 ? 1 : 0;
}

}  // namespace

int start_program(RuleContext* ctx, int argc, const char* const* argv) { return run_start_steps(ctx, argc, argv); }

int run_program_main(RuleContext* ctx, int argc, const char* const* argv) {
    if (run_start_steps(ctx, argc, argv) == 0) return 1;
    const LanguageRecord* language = context_language(ctx);
    if (language != nullptr && language->entry_main != nullptr) language->entry_main(ctx);
    // Does not return, which is why no result follows it.
    engine_exit(ctx, 0);
}

int reset_rule_state(RuleContext* ctx) {
    RuleState& st = rule_state_of(ctx);
    const int n = ctx->stream_count;
    st.fence_count = 0;
    auto* fence_list = static_cast<std::uint8_t*>(region_address(ctx->fence_list));
    auto* fence_map = static_cast<std::uint8_t*>(region_address(ctx->fence_map));
    auto* pass_flags = static_cast<std::uint8_t*>(region_address(ctx->pass_flags));
    for (int s = 0; s < n; ++s) {
        fence_list[s] = 0;
        // n is one past the last stream number, so the entry names no stream: with 5 streams, each
        // entry becomes 5.
        fence_map[s] = static_cast<std::uint8_t>(n);
        pass_flags[s] = 0;
    }
    // The pass flags have one entry more than there are streams, so their array must hold n + 1
    // bytes.
    pass_flags[n] = 0;
    set_pointer_cell(ctx->begin_pointer, first_sync(ctx));
    set_pointer_cell(ctx->end_pointer, last_sync(ctx));
    st.bytecode_operands.flag[0] = 0;
    st.bytecode_operands.flag[1] = 0;
    st.proc_flag = 0;
    // A failed rebuild returns before structure_changed is cleared and the token variables are
    // emptied, so after a 0 the reset is only partly done.
    if (st.structure_mode == kStructureModeRebuild || st.structure_mode == kStructureModeRebuildToo) {
        if (create_begin_end_syncs(ctx, 1) == 0) return 0;
        // The rebuild can change which syncs are first and last, so the values stored above are no
        // longer to be relied on.
        set_pointer_cell(ctx->begin_pointer, first_sync(ctx));
        set_pointer_cell(ctx->end_pointer, last_sync(ctx));
    }
    status_of(ctx).structure_changed = 0;
    reset_token_variables(ctx);
    return 1;
}

void reset_globals(RuleContext* ctx) {
    VariableEntry* pointers = table_of<VariableEntry>(ctx->pointer_table);
    for (std::int32_t i = 0; i < ctx->pointer_table_length; ++i) std::memset(pointers[i].value, 0, 4);
    reset_token_variables(ctx);
    clear_values(ctx->int_table, ctx->int_table_length, 4);
    clear_values(ctx->short_table, ctx->short_table_length, 2);
    clear_values(ctx->fixed_table, ctx->fixed_table_length, 4);
}

// std::exit runs the exit handlers but does not unwind the stack, so destructors of the callers'
// local objects do not run.
void engine_exit(RuleContext* /*ctx*/, int status) { std::exit(status); }

int register_stop_hook(RuleContext* ctx, void (*hook)(RuleContext*)) { return setIOStopHook(ctx, hook); }

void request_rule_stop(RuleContext* ctx) { set_abort_flag(ctx); }

int structure_setup(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    // Rounds up to an even size: 13 becomes 14, while 12 stays 12.
    h.entry_sizes[kBsSizeProcedureFrame] = (ctx->proc_entry_size + 1) & ~1;
    h.entry_sizes[kBsSizeSavedVariable] = 12;
    h.entry_sizes[kBsSizeSavedScan] = 12;
    h.entry_sizes[kBsSizeAlternative] = 8;
    h.entry_sizes[kBsSizeChoiceFrame] = 8;
    h.entry_sizes[kBsSizeBeginMarker] = 2;
    if (bs_pool_init(ctx, kBsBlockSize) == 0) return 0;
    if (unit_pool_init(ctx, kUnitBlockSize) == 0) return 0;
    // Read after bs_pool_init, so that the starting procedure entry is the top of the newly
    // prepared stack.
    rule_state_of(ctx).proc_entry = h.bs_top;
    void* stack = region_malloc(kValueStackSlots * kValueStackSlotSize);
    if (stack == nullptr) return 0;
    h.value_stack = region_value(stack);
    // The index before slot 0, so the value stack starts empty.
    h.value_stack_top = -1;
    const LanguageRecord* language = context_language(ctx);
    if (language != nullptr && language->stream_setup != nullptr) language->stream_setup();
    return 1;
}

int link_dictionary_row(RuleContext* ctx, std::uint8_t* row, bool action, int index) {
    const LanguageRecord* language = context_language(ctx);
    const int stream = row[kRowStream];
    if (language == nullptr || language->streams == nullptr || stream >= ctx->stream_count) return 0;
    std::uint8_t width = 0;
    std::uint32_t undefined = 0;
    // The key of a dictionary is the first field of its stream, so that field's type decides the
    // key's width and its undefined value. Enum keys use 0 as undefined; another type leaves width
    // 0 and no key bytes are written.
    switch (language->streams[stream].fields[0].type) {
        case kTypeByteEnum: width = 1; break;
        case kTypeWordEnum: width = 2; break;
        case kTypeInt16: width = 2; undefined = 0x8001; break;
        case kTypeInt32: width = 4; undefined = 0x80000001u; break;
        default: break;
    }
    row[kRowKeyWidth] = width;
    // Low byte first: the 16-bit 0x8001 is stored as 01 80, and 0x80000001 as 01 00 00 80.
    for (std::uint8_t b = 0; b < width; ++b) row[kRowUndefinedKey + b] = static_cast<std::uint8_t>(undefined >> (8 * b));
    const std::uint32_t table = action ? ctx->action_dict_data : ctx->set_dict_data;
    const auto* refs = static_cast<const std::uint8_t* const*>(region_address(table));
    const std::uint8_t* data = refs != nullptr ? refs[index] : nullptr;
    // The row has only 4 bytes for the reference, so it stores a region value instead of a full
    // pointer.
    const std::uint32_t v = region_value(store_translate_checked(data));
    std::memcpy(row + kRowData, &v, 4);
    return 1;
}

// Row i takes its data from entry i of the matching reference table, so rows and references must
// keep the same order. After a 0, the rows before the failing one stay linked.
int link_dictionaries(RuleContext* ctx) {
    auto* set_rows = static_cast<std::uint8_t*>(region_address(ctx->set_dict_rows));
    for (int i = 0; i < ctx->set_dict_count; ++i) {
        if (link_dictionary_row(ctx, set_rows + kSetRowSize * i, false, i) == 0) return 0;
    }
    auto* action_rows = static_cast<std::uint8_t*>(region_address(ctx->action_dict_rows));
    for (int i = 0; i < ctx->action_dict_count; ++i) {
        if (link_dictionary_row(ctx, action_rows + kActionRowSize * i, true, i) == 0) return 0;
    }
    return 1;
}

void relink_bytecode_refs(RuleContext* /*ctx*/) {
    // The bytecode interpreter's reference tables are never filled in this
    // system (their counts stay 0), so there is nothing to relink.
}

void* runtime_malloc(std::size_t size) { return region_malloc(size); }
void runtime_free(void* block) { region_free(block); }

}  // namespace lorvana
