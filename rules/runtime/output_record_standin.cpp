// Stand-in for the speech output record: the same create and destroy
// contract over a record that holds only what the context reads, until the
// speech output issue builds the record itself.
#include <cstring>

#include "rules/runtime/output_record.h"

namespace lorvana {

int output_create(RuleContext* ctx) {
    auto* record = static_cast<OutputRecord*>(region_malloc(sizeof(OutputRecord)));
    if (record == nullptr) {
        ctx->output = 0;
        return -2;
    }
    std::memset(record, 0, sizeof(OutputRecord));
    ctx->output = region_value(record);
    return 0;
}

void output_destroy(RuleContext* ctx) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return;
    std::memset(record, 0, sizeof(OutputRecord));
    region_free(record);
    ctx->output = 0;
}

}  // namespace lorvana
