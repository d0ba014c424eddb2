/*
 * Keeps the fences that scans honour, in two forms: a per-procedure list with its inverse map, and
 * a bit in a single sync's forward word. The map turns a stream into its index in the list, and
 * that index also selects the pass flag. test_ptr runs the scan under these fences to see whether
 * it reaches lpta.
 */
#include "rules/runtime/scans/fences.h"

#include <cstring>

#include "rules/runtime/structure/fence_test.h"
#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/scan_step.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {

namespace {

bool is_stream(RuleContext* ctx, std::uint8_t s) { return s < stream_count_of(ctx); }

// Bytes [0, n) of `to` set to `value`, n at most 16, as at most two
// overlapping stores: a fence map has a byte per stream, and a string
// instruction would take longer to start than the map takes to fill.
void fill_few(std::uint8_t* to, std::uint8_t value, int n) {
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    // The two stores leave no hole for n from 8 to 16: n = 11 writes bytes 0 to 7 and 3 to 10. The
    // 4-byte pair does the same for 4 to 7.
    if (n >= 8) {
        std::memcpy(to, &pattern, 8);
        std::memcpy(to + n - 8, &pattern, 8);
    } else if (n >= 4) {
        std::memcpy(to, &pattern, 4);
        std::memcpy(to + n - 4, &pattern, 4);
    } else {
        for (int s = 0; s < n; ++s) to[s] = value;
    }
}

}  // namespace

void fence(RuleContext* ctx, std::uint8_t count, const std::uint8_t* list) {
    const int n = stream_count_of(ctx);
    std::uint8_t* fence_list = fence_list_of(ctx);
    std::uint8_t* fence_map = fence_map_of(ctx);
    if (fence_map != nullptr) {
        if (n <= 16) {
            // n means "not fenced"; list indexes end at n - 1, so the two cannot collide.
            fill_few(fence_map, static_cast<std::uint8_t>(n), n);
        } else {
            for (int s = 0; s < n; ++s) fence_map[s] = static_cast<std::uint8_t>(n);
        }
    }
    // Only stream numbers enter the list: the fence test indexes the
    // sync's links by them.
    std::uint8_t kept = 0;
    // With n = 4, the list {2, 7, 0} is kept as {2, 0}: map[2] = 0, map[0] = 1, and streams 1 and
    // 3 stay at 4. A null list removes the fences.
    for (int i = 0; list != nullptr && i < count && kept < n; ++i) {
        if (list[i] >= n) continue;
        if (fence_list != nullptr) fence_list[kept] = list[i];
        if (fence_map != nullptr) fence_map[list[i]] = kept;
        ++kept;
    }
    rule_state_of(ctx).fence_count = fence_list != nullptr ? kept : 0;
}

std::int32_t fence_bit(RuleContext* ctx, std::uint8_t s, std::uint32_t sync) {
    if (sync == 0 || !is_stream(ctx, s)) return 0;
    return (sync_view(sync, stream_count_of(ctx)).fwd_word(s) & kFenceBit) != 0 ? 1 : 0;
}

void fence_bit_set(RuleContext* ctx, std::uint8_t s, std::uint32_t sync) {
    if (sync == 0 || !is_stream(ctx, s)) return;
    sync_view(sync, stream_count_of(ctx)).fwd_word(s) |= kFenceBit;
}

void fence_bit_clear(RuleContext* ctx, std::uint8_t s, std::uint32_t sync) {
    if (sync == 0 || !is_stream(ctx, s)) return;
    sync_view(sync, stream_count_of(ctx)).fwd_word(s) &= ~kFenceBit;
}

void addfence(RuleContext* ctx, std::uint8_t s) { fence_bit_set(ctx, s, ctx->lpta.unit); }
void remfence(RuleContext* ctx, std::uint8_t s) { fence_bit_clear(ctx, s, ctx->lpta.unit); }

void set_stream_pass_flag(RuleContext* ctx, std::uint8_t s) {
    const std::uint8_t* fence_map = fence_map_of(ctx);
    std::uint8_t* pass_flags = pass_flags_of(ctx);
    if (fence_map == nullptr || pass_flags == nullptr || !is_stream(ctx, s)) return;
    const std::uint8_t index = fence_map[s];
    if (index <= stream_count_of(ctx)) pass_flags[index] = 1;
}

std::int32_t test_ptr(RuleContext* ctx) {
    Pta& l = ctx->lpta;
    if (l.unit == 0) return 1;
    if (!pta_resolved(l)) pta_position(ctx, l);
    const RuleState& st = rule_state_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (;;) {
        // Compared before stepping, so a scan already at lpta's sync succeeds without moving. The
        // scan stays where the steps brought it, on failure too.
        if (st.scan_unit == l.unit) return 0;
        if (!steps.step()) return 1;
        if (scan_step(ctx, false, true) == 0) return 1;
    }
}

}  // namespace lorvana
