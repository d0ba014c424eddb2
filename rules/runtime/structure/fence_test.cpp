/*
 * Decides whether a scan is held at a sync by going through the running procedure's fence list in
 * order and testing the sync's forward link bits. Both functions work on the same pass flags,
 * which are indexed by position in the fence list and not by stream number. The test uses up flags
 * as it passes fences, and the clearing function wipes them from a chosen position on.
 */
#include "rules/runtime/structure/fence_test.h"

#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {

std::int32_t fence_blocks(RuleContext* ctx, std::uint32_t sync, std::int32_t scan_stream,
                          bool enabled, std::int32_t* out) {
    const RuleState& state = rule_state_of(ctx);
    *out = 0;
    if (state.fence_count == 0 || !enabled || state.scan_origin != 0) return 0;
    const std::uint8_t* list = fence_list_of(ctx);
    std::uint8_t* pass = pass_flags_of(ctx);
    const SyncView view{unit_words(sync), ctx->stream_count};
    for (std::int32_t i = 0; i < state.fence_count; ++i) {
        const int g = list[i];
        const std::uint32_t link = view.fwd_word(g);
        if ((link & kPassBit) != 0) {
            *out = i;
            return 1;
        }
        if ((link & kFenceBit) != 0 && g != scan_stream) {
            // A set flag lets the scan past this fence once, since it is cleared below. Flags
            // behind the stopping index keep their values.
            if (pass[i] == 0) {
                *out = i;
                return 1;
            }
        }
        pass[i] = 0;
    }
    *out = state.fence_count;
    return 0;
}

void clear_pass_flags_from(RuleContext* ctx, std::int32_t from) {
    const std::int32_t count = rule_state_of(ctx).fence_count;
    std::uint8_t* pass = pass_flags_of(ctx);
    if (pass == nullptr) return;
    for (std::int32_t i = from < 0 ? 0 : from; i < count; ++i) pass[i] = 0;
}

}  // namespace lorvana
