// Stand-in for the logical-file table: the same create and destroy
// contract, the stop-request word and the stop hook, and a logical-file
// set-up that runs the context's own steps in their order (no logical files
// are defined, bound or opened), until the logical-file issue builds the
// table itself.
#include <cstring>

#include "rules/runtime/context_setup.h"
#include "rules/runtime/logical_file_table.h"
#include "rules/runtime/ruvel.h"

namespace lorvana {

int createLogicalFileTable(RuleContext* ctx) {
    auto* table = static_cast<LogicalFileTable*>(region_malloc(sizeof(LogicalFileTable)));
    if (table == nullptr) {
        ctx->logical_files = 0;
        return -2;
    }
    std::memset(static_cast<void*>(table), 0, sizeof(LogicalFileTable));
    ctx->logical_files = region_value(table);
    return 0;
}

void freeLogicalFileTable(RuleContext* ctx) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table == nullptr) return;
    std::memset(static_cast<void*>(table), 0, sizeof(LogicalFileTable));
    region_free(table);
    ctx->logical_files = 0;
}

int setIOStopHook(RuleContext* ctx, StopHook hook) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table == nullptr || table->stop_hook != nullptr) return 0;
    table->stop_hook = hook;
    return 1;
}

std::int32_t ioStopRequested(RuleContext* ctx) {
    LogicalFileTable* table = logical_files_of(ctx);
    return table != nullptr ? table->stop_request.load() : 0;
}

void ioSetStopRequest(RuleContext* ctx, std::int32_t request) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table != nullptr) table->stop_request.store(request);
}

int setup_logical_files(RuleContext* ctx, int /*argc*/, const char* const* /*argv*/) {
    if (register_stop_hook(ctx, &request_rule_stop) == 0) return 0;
    RuleState& st = rule_state_of(ctx);
    st.sync_order_kept = 0;
    st.sync_context_check = 1;
    st.sync_fwd_base = ctx->stream_count + 6;
    if (structure_setup(ctx) == 0) return 0;
    if (stream_flag_arrays_create(ctx) == 0) return 0;
    if (create_begin_end_syncs(ctx, 1) == 0) return 0;
    if (link_dictionaries(ctx) == 0) return 0;
    relink_bytecode_refs(ctx);
    return 1;
}

}  // namespace lorvana
