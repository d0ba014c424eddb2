// Phoneme marks raised by the rules: to the client's event callback, or
// into the mark queue.
#include "rules/runtime/output_record.h"

namespace lorvana {

int output_place_phoneme_mark(RuleContext* ctx, std::int32_t value, std::int32_t time) {
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return 0;
    if (record->event_callback != nullptr) {
        record->event_callback(value, time, record->event_user_data);
        return 1;
    }
    output_queue_mark(ctx, value);
    return 1;
}

}  // namespace lorvana
