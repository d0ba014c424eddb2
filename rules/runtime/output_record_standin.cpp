// Stand-in for the speech output record: the same create and destroy
// contract over a record that holds only what the context reads, until the
// speech output issue builds the record itself.
#include <cstring>

#include "rules/runtime/output_record.h"
#include "rules/runtime/stream_array.h"

namespace lorvana {

int output_create(RuleContext* ctx) {
    auto* record = static_cast<OutputRecord*>(region_malloc(sizeof(OutputRecord)));
    if (record == nullptr) {
        ctx->output = 0;
        return -2;
    }
    std::memset(record, 0, sizeof(OutputRecord));
    ctx->output = region_value(record);
    if (createStreamArraySet(ctx) != 0) {
        region_free(record);
        ctx->output = 0;
        return -2;
    }
    return 0;
}

void output_destroy(RuleContext* ctx) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return;
    freeStreamArraySet(ctx);
    std::memset(record, 0, sizeof(OutputRecord));
    region_free(record);
    ctx->output = 0;
}

int output_set_sample_callback(RuleContext* ctx, OutputSampleFn fn, void* user) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return 0;
    record->sample_callback = fn;
    record->sample_user = user;
    return 1;
}

int output_set_mark_callback(RuleContext* ctx, OutputMarkFn fn, void* user) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return 0;
    record->mark_callback = fn;
    record->mark_user = user;
    return 1;
}

int output_set_event_callback(RuleContext* ctx, OutputEventFn fn, void* user) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return 0;
    record->event_callback = fn;
    record->event_user = user;
    return 1;
}

// The stand-in synthesizes nothing, so no output lies ahead of the rules
// and every mark is due at once.
int output_queue_mark(RuleContext* ctx, std::int32_t value) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr || record->sample_callback == nullptr) return 0;
    if (record->mark_callback != nullptr) record->mark_callback(value, record->mark_user);
    return 1;
}

int output_place_phoneme_mark(RuleContext* ctx, std::int32_t value, std::int32_t time) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return 1;
    if (record->event_callback != nullptr) {
        record->event_callback(value, time, record->event_user);
    } else {
        output_queue_mark(ctx, value);
    }
    return 1;
}

}  // namespace lorvana
