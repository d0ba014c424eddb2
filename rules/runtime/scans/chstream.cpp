/*
 * Steps the running scan until its sync lies on the requested stream, pushes a backtracking
 * alternative there, and only then switches scan_stream. A refused step answers 1 without moving
 * the scan back.
 */
#include "rules/runtime/scans/chstream.h"

#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/structure/fence_test.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/scan_step.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {

std::int32_t chstream(RuleContext* ctx, std::int16_t label, std::uint8_t stream) {
    const int n = stream_count_of(ctx);
    if (stream >= n) return 1;
    RuleState& state = rule_state_of(ctx);
    StepCounter steps = step_counter(ctx);
    while (state.scan_unit == 0 || !sync_view(state.scan_unit, n).on(stream)) {
        if (scan_step(ctx, false, true) == 0) return 1;
        if (!steps.step()) return 1;
    }
    bspush_scan_alt(ctx, label);
    const std::uint8_t* map = fence_map_of(ctx);
    std::uint8_t* pass = pass_flags_of(ctx);
    // An unfenced stream maps to n, the spare slot, hence `<=`: with n = 5, index 5 is valid.
    if (map != nullptr && pass != nullptr && map[stream] <= n) pass[map[stream]] = 1;
    state.scan_stream = stream;
    return 0;
}

}  // namespace lorvana
