// The first-start routine of a context: its logical files and the rest of
// the rule program's set-up.
#include <cstring>

#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/logical_files/default_message_callback.h"
#include "rules/runtime/logical_files/io_hook.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/structure/ruvel.h"

namespace lorvana {
namespace {

// The language's logical-file names, kLogicalNameBytes apart; their row
// numbers are the language's own indexes.
const char* language_file_name(RuleContext* ctx, int i) {
    return static_cast<const char*>(region_address(ctx->logical_file_names)) + i * kLogicalNameBytes;
}

// The standard files that the rule program's console traffic would use
// are bound to the one "null" sink and opened: kind 0 input, 1 output.
struct NullBinding {
    StandardFile file;
    int kind;
};
constexpr NullBinding kNullBindings[] = {
    {kPgmin, 0}, {kPgmout, 1}, {kCmdin, 0}, {kCmdout, 1}, {kPrompt, 1},
};

int define_language_files(RuleContext* ctx) {
    for (int i = standardFileCount(ctx); i < ctx->logical_file_name_count; ++i) {
        if (defineLogicalFile(ctx, language_file_name(ctx, i)) < 0) return 0;
    }
    return 1;
}

int bind_standard_files(RuleContext* ctx) {
    const LogicalDevice null = nullDevice(ctx);
    for (const NullBinding& b : kNullBindings) {
        if (assignLogicalFile(ctx, standardFileIndex(ctx, b.file), "null", &null, nullptr, b.kind) == 0) return 0;
    }
    for (const NullBinding& b : kNullBindings) {
        const char* name = logicalFileName(ctx, standardFileIndex(ctx, b.file));
        if (openLogicalFile(ctx, name, b.kind == 0 ? kOpenInput : kOpenOutput) == 0) return 0;
    }
    return 1;
}

}  // namespace

int setup_logical_files(RuleContext* ctx, int /*argc*/, const char* const* /*argv*/) {
    initializeIOHook(ctx);  // the platform's chance to prepare its output first
    if (register_stop_hook(ctx, &request_rule_stop) == 0) return 0;
    RuleState& st = rule_state_of(ctx);
    st.sync_order_kept = 0;
    st.sync_context_check = 1;
    st.sync_fwd_base = ctx->stream_count + 6;
    const std::int32_t capacity = ctx->logical_file_name_count + status_of(ctx).extra_logical_files;
    if (initLogicalFiles(ctx, capacity, &cmd_default_callback) == 0) return 0;
    if (define_language_files(ctx) == 0) return 0;
    if (bind_standard_files(ctx) == 0) return 0;
    if (structure_setup(ctx) == 0) return 0;
    if (stream_flag_arrays_create(ctx) == 0) return 0;
    if (create_begin_end_syncs(ctx, 1) == 0) return 0;
    if (link_dictionaries(ctx) == 0) return 0;
    relink_bytecode_refs(ctx);
    return 1;
}

}  // namespace lorvana
