/*
 * Adds up the integer `name` values along one stream: from a sync the walk follows the forward
 * link of s, from a token it goes on to the token's right sync. A unit's value is copied out of
 * the getter's slot at the width the stream's name type gives, so a 16-bit value keeps its sign
 * when widened.
 */
#include "rules/runtime/output/stream_value_sum.h"

#include <cstring>

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {
std::int32_t stream_unit_name_value(int s, std::uint32_t unit) {
    const void* slot = stream_descriptor(s).getters[0](token_data(unit));
    switch (stream_name_type(s)) {
        case kTypeInt16: {
            std::int16_t n;
            std::memcpy(&n, slot, sizeof n);
            return n;
        }
        case kTypeInt32: {
            std::int32_t n;
            std::memcpy(&n, slot, sizeof n);
            return n;
        }
        default:
            return 0;
    }
}

std::int32_t sum_stream_values(RuleContext* ctx, std::uint32_t from, std::uint32_t to, int s) {
    if (from == to) return 0;
    const int n = stream_count_of(ctx);
    const std::uint32_t end_sync = ruvel_of(ctx).end_sync;
    std::uint32_t sum = 0;  // wraps like the 32-bit sum it is
    std::uint32_t at = from;
    while (at != 0 && at != end_sync) {
        std::uint32_t next;
        if (is_sync(at)) {
            next = sync_view(at, n).fwd(s);
        } else {
            sum += static_cast<std::uint32_t>(stream_unit_name_value(s, at));
            next = token_right(at);
        }
        // Tested before stepping, so `to` itself is not added, while a token given as `from` is:
        // tokens of 50 and 70 between two syncs give 120.
        if (next == to) return static_cast<std::int32_t>(sum);
        at = next;
    }
    return 0;
}

}  // namespace lorvana
