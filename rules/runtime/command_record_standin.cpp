// Stand-in for the command record: the same create and destroy contract
// over the record's flags only, until the command-interface issue builds
// the record itself.
#include <cstring>

#include "rules/runtime/command_record.h"

namespace lorvana {

int createCommandRecord(RuleContext* ctx) {
    auto* record = static_cast<CommandRecord*>(region_malloc(sizeof(CommandRecord)));
    if (record == nullptr) {
        ctx->command = 0;
        return -2;
    }
    std::memset(record, 0, sizeof(CommandRecord));
    ctx->command = region_value(record);
    return 0;
}

void freeCommandRecord(RuleContext* ctx) {
    CommandRecord* record = command_of(ctx);
    if (record == nullptr) return;
    std::memset(record, 0, sizeof(CommandRecord));
    region_free(record);
    ctx->command = 0;
}

}  // namespace lorvana
