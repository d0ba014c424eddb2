#include "stream_walk.h"

#include <cstdint>

#include "rules/runtime/rule_context.h"
#include "rules/runtime/ruvel.h"
#include "rules/runtime/ruvel_header.h"
#include "rules/runtime/sync_mark.h"
#include "rules/runtime/value_text.h"

namespace lorvana::test {

std::string stream_field_text(RuleContext* ctx, int s, int k, bool run_together) {
    std::string out;
    const int n = stream_count_of(ctx);
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    // The step bound ends a walk over a damaged structure.
    for (int steps = 0; u != 0 && u != end && steps < 1000000; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(s);
        if (is_token(next)) {
            if (!out.empty() && !run_together) out += ' ';
            out += value_text(s, next, k);
            u = token_right(next);
        } else {
            u = next;
        }
    }
    return out;
}

}  // namespace lorvana::test
