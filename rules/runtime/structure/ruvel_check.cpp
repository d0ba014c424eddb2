// The consistency check of the structure and the numbering of its syncs;
// nothing in the rule program calls them.
#include <cstring>

#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {

namespace {

constexpr std::uint32_t kVisited = 2;  // check word bit of a visited sync

// A stop request ends the reporting of faults, not the check.
bool check_stop_requested(RuleContext* ctx) { return ioStopRequested(ctx) != 0; }
// The program's own output ("pgmout", bound to the null device).
void check_report_correct(RuleContext* ctx) {
    writeLogicalFile(ctx, standardFileIndex(ctx, kPgmout), "The ruvel is correct.\n", 1);
}

// Visits the syncs of stream s from the end sync back to the begin sync.
template <class Visit>
bool walk_stream_back(RuleContext* ctx, int s, Visit visit) {
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = last_sync(ctx); u != 0; u = prev_sync_of_stream(ctx, u, s)) {
        if (!visit(u)) return false;
        if (u == first_sync(ctx)) return true;
        if (!steps.step()) return false;
    }
    return true;
}

}  // namespace

int check_ruvel(RuleContext* ctx, int report) {
    RuvelHeader& h = ruvel_of(ctx);
    const int n = stream_count_of(ctx);
    h.check_report = report;
    h.checked = 0;
    h.check_fault = 0;
    bool ended = false;
    for (int s = 0; s < n && !ended; ++s) {
        walk_stream_back(ctx, s, [&](std::uint32_t u) {
            const SyncView v = sync_view(u, n);
            if (h.check_report != 0 && (v.flag_word() != kSyncBit || v.check_word() != 0)) {
                if (check_stop_requested(ctx)) {
                    h.check_report = 0;
                } else {
                    h.check_fault = 1;
                    ended = true;
                    return false;
                }
            }
            v.flag_word() = kSyncBit;
            v.check_word() = 0;
            return true;
        });
    }
    for (int s = 0; s < n && !ended; ++s) {
        walk_stream_back(ctx, s, [&](std::uint32_t u) {
            const SyncView v = sync_view(u, n);
            for (int t = 0; t < n; ++t) {
                if (v.on(t)) continue;
                if (link_unit(v.back_word(t)) != 0 || link_unit(v.fwd_word(t)) != 0) {
                    v.back_word(t) &= kLinkFlags;
                    v.fwd_word(t) &= kLinkFlags;
                    h.check_fault = 1;
                }
            }
            return true;
        });
    }
    if (h.check_report != 0 && h.check_fault == 0) check_report_correct(ctx);
    h.checked = 1;
    return h.check_fault == 0 ? 1 : 0;
}

int check_arrays_create(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    const auto n = static_cast<std::size_t>(stream_count_of(ctx));
    for (int i = 0; i < 6; ++i) {
        void* a = region_calloc(n, i < 4 ? 4 : 1);
        if (a == nullptr) return 0;
        h.check_arrays[i] = region_value(a);
    }
    return 1;
}

void number_syncs(RuleContext* ctx, std::uint32_t x) {
    RuvelHeader& h = ruvel_of(ctx);
    const int n = stream_count_of(ctx);
    if (x == 0 || h.sync_size <= 0) return;
    std::int32_t blocks = 0;
    for (std::uint32_t b = h.unit_first; b != 0; b = block_at(b)->next) ++blocks;
    const auto entries = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(h.unit_block_size / h.sync_size + 1);
    region_free(region_address(h.check_table));
    auto* table = static_cast<std::uint16_t*>(region_calloc(entries, 2));
    h.check_table = region_value(table);
    if (table == nullptr) return;
    // Depth first in stream order, the walk links serving as the stack.
    std::uint32_t stack = x;
    sync_view(x, n).walk_word() = 1;
    StepCounter steps = step_counter(ctx);
    std::uint32_t visited_list = 0;
    while (stack != 0) {
        const std::uint32_t u = stack;
        const SyncView v = sync_view(u, n);
        stack = link_unit(v.walk_word());
        v.walk_word() = 0;
        if ((v.check_word() & kVisited) != 0) continue;
        v.check_word() |= kVisited;
        v.walk_word() = visited_list;
        visited_list = u;
        const std::int32_t k = unit_number(ctx, u, h.sync_size);
        if (k >= 0 && static_cast<std::size_t>(k) < entries) table[k] = static_cast<std::uint16_t>(h.check_count);
        ++h.check_count;
        if (!steps.step()) {
            while (stack != 0) {
                const std::uint32_t next = link_unit(sync_view(stack, n).walk_word());
                sync_view(stack, n).walk_word() = 0;
                stack = next;
            }
            break;
        }
        for (int s = n - 1; s >= 0; --s) {
            if (!v.on(s)) continue;
            const std::uint32_t q = next_sync_of_stream(ctx, u, s);
            if (q == 0 || (sync_view(q, n).check_word() & kVisited) != 0) continue;
            // Bit 0 of the walk link marks a sync already on the stack.
            if ((sync_view(q, n).walk_word() & 1) != 0) continue;
            sync_view(q, n).walk_word() = stack | 1;
            stack = q;
        }
    }
    // The walk links go back to clear; the check words keep their marks.
    while (visited_list != 0) {
        const std::uint32_t next = sync_view(visited_list, n).walk_word();
        sync_view(visited_list, n).walk_word() = 0;
        visited_list = next;
    }
}

}  // namespace lorvana
