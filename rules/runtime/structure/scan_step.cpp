/*
 * Moves the rule scan from sync to sync along one stream, with position, stream and direction kept
 * in the context's RuleState. scan_step tests the fences, looks up the next unit and calls
 * scan_move_to only once a target sync is known, so a refused step leaves the position as it was.
 */
#include "rules/runtime/structure/scan_step.h"

#include "rules/runtime/structure/fence_test.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {

std::uint32_t scan_link(RuleContext* ctx, std::uint32_t unit, std::int32_t stream) {
    if (unit == 0) return 0;
    const SyncView view{unit_words(unit), ctx->stream_count};
    return rule_state_of(ctx).scan_right != 0 ? view.fwd(stream) : view.back(stream);
}

std::uint32_t scan_next_unit(RuleContext* ctx) {
    const RuleState& state = rule_state_of(ctx);
    return scan_link(ctx, state.scan_unit, state.scan_stream);
}

std::uint32_t scan_far_sync(RuleContext* ctx, std::uint32_t token) {
    const std::uint32_t* w = unit_words(token);
    return rule_state_of(ctx).scan_right != 0 ? w[1] : w[0];
}

void scan_move_to(RuleContext* ctx, std::uint32_t sync, std::int32_t fence_index) {
    RuleState& state = rule_state_of(ctx);
    state.scan_unit = sync;
    state.scan_origin = 0;
    clear_pass_flags_from(ctx, fence_index);
}

std::int32_t scan_step(RuleContext* ctx, bool cross, bool fenced) {
    const RuleState& state = rule_state_of(ctx);
    if (state.scan_unit == 0) return 0;
    std::int32_t stopped = 0;
    // The index left in stopped tells scan_move_to where to start clearing pass flags, so the
    // fence test has to come before the move.
    if (fence_blocks(ctx, state.scan_unit, state.scan_stream, fenced, &stopped) != 0) return 0;
    const std::uint32_t next = scan_next_unit(ctx);
    if (next == 0) return 0;
    std::uint32_t target = next;
    if (!is_sync(next)) {
        if (!cross) return 0;
        target = scan_far_sync(ctx, next);
        if (target == 0) return 0;
    }
    scan_move_to(ctx, target, stopped);
    return 1;
}

}  // namespace lorvana
