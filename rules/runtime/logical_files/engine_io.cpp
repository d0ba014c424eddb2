// The engine's binding of its logical files to the command record's
// buffer pairs, and their release.
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/logical_files/logical_file_table.h"

namespace lorvana {
namespace {

// Where the rules' console output would go: nowhere.
int attach_null_sinks(RuleContext* ctx) {
    const LogicalDevice null = nullDevice(ctx);
    const int cmdout = findLogicalFile(ctx, "cmdout");
    const int pgmout = findLogicalFile(ctx, "pgmout");
    if (cmdout < 0 || pgmout < 0) return 0;
    if (assignLogicalFile(ctx, cmdout, "Ombrel output", &null, nullptr, 1) == 0) return 0;
    return assignLogicalFile(ctx, pgmout, "Ombrel program output", &null, nullptr, 1);
}

int make_pairs(CommandRecord* record) {
    record->second_output_pair = createBufferPair();
    if (record->second_output_pair == nullptr) return 0;
    record->input_pair = createBufferPair();
    if (record->input_pair == nullptr) return 0;
    record->error_pair = createBufferPair();
    return record->error_pair != nullptr ? 1 : 0;
}

struct PairBinding {
    const char* logical_name;
    const char* file_name;
    BufferPair* CommandRecord::*pair;
    int kind;
};
// "errorout" names the sink that "sprout" made, so it writes where "sprout"
// writes; its own pair is ignored and stays bound to nothing.
constexpr PairBinding kPairBindings[] = {
    {"consprout", "Concatenative ZPI Output", &CommandRecord::second_output_pair, 1},
    {"wordsin", "ZPIinput", &CommandRecord::input_pair, 0},
    {"sprout", "ZPIoutput", &CommandRecord::input_pair, 1},
    {"errorout", "ZPIoutput", &CommandRecord::error_pair, 1},
};

int bind_pairs(RuleContext* ctx, CommandRecord* record) {
    for (const PairBinding& b : kPairBindings) {
        const int row = findLogicalFile(ctx, b.logical_name);
        if (row < 0) return 0;
        if (assignLogicalFile(ctx, row, b.file_name, &record->pair_device, record->*b.pair, b.kind) == 0) return 0;
    }
    if (openLogicalFile(ctx, "wordsin", kOpenInput) == 0) return 0;
    if (openLogicalFile(ctx, "sprout", kOpenOutput) == 0) return 0;
    if (openLogicalFile(ctx, "errorout", kOpenOutput) == 0) return 0;
    return openLogicalFile(ctx, "consprout", kOpenOutput);
}

std::int32_t bind_engine_files(RuleContext* ctx, CommandRecord* record) {
    if (attach_null_sinks(ctx) == 0) return 1;
    // No room for a pair is a failed start, never a successful end.
    if (make_pairs(record) == 0) return 1;
    if (bind_pairs(ctx, record) == 0) return 1;
    RuleState& st = rule_state_of(ctx);
    std::uint8_t* nonseq = nonseq_flags_of(ctx);
    if (nonseq != nullptr) nonseq[0] = nonseq[1] = 1;  // char_count and inp
    st.sync_context_check = 0;
    if (st.fresh_structure == 0) return 1;
    st.sync_order_kept = 1;
    return 0;
}

}  // namespace

std::int32_t initializeIO(RuleContext* ctx) {
    CommandRecord* record = command_of(ctx);
    if (record->io_ready != 0) return 0;
    const std::int32_t answer = bind_engine_files(ctx, record);
    record->io_ready = 1;
    return answer;
}

void freeIOBuffers(RuleContext* ctx) {
    CommandRecord* record = command_of(ctx);
    if (record == nullptr) return;
    record->input_pair = freeBufferPair(record->input_pair);
    record->second_output_pair = freeBufferPair(record->second_output_pair);
    record->error_pair = freeBufferPair(record->error_pair);
}

std::int32_t closeIO(RuleContext* ctx) {
    freeIOBuffers(ctx);
    return 0;
}

}  // namespace lorvana
