/*
 * Turns a pointer's unit and pending move into a sync and a remainder. It first walks along the
 * stream, taking each crossed token's size off the move, then applies a requested snap, which
 * drops the remainder, and last classifies where the pointer stands. The unit and remainder are
 * written back before the classification, so they are stored for each result but kPtaFailed, which
 * leaves the pointer untouched.
 */
#include "rules/runtime/structure/pta_position.h"

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

namespace {

// A token's size along its stream: its name on an integer-named stream, 0
// on every other; `defined` is false for the undefined name.
std::int32_t token_size(int s, std::uint32_t token, bool* defined) {
    *defined = true;
    if (!stream_name_is_integer(s)) return 0;
    const StreamDescriptor& d = stream_descriptor(s);
    const TypedValue v{d.getters[0](token_data(token)), d.fields[0].type, 0};
    // The undefined name is matched against the sentinel of the value's own type, so a 32-bit name
    // that equals the 16-bit sentinel still counts as a size.
    const std::int32_t x = integer_value(v);
    *defined = !((v.type == kTypeInt32 && x == kUndefinedInt32) || (v.type == kTypeInt16 && x == kUndefinedInt16));
    return x;
}

}  // namespace

int pta_position(RuleContext* ctx, Pta& p) {
    if (p.unit == 0) return kPtaFailed;
    const int n = stream_count_of(ctx);
    const int s = p.stream;
    const std::uint32_t first = first_sync(ctx);
    const std::uint32_t last = last_sync(ctx);
    std::uint32_t at = p.unit;
    // Kept in 64 bits so that taking off or adding a 32-bit token size cannot overflow.
    std::int64_t m = p.move;
    const bool forward = m >= 0;
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);

    if (forward) {
        while (at != last) {
            const std::uint32_t u = sync_view(at, n).fwd(s);
            if (u == 0) break;
            if (!steps.step()) break;
            if (is_sync(u)) {
                at = u;
                continue;
            }
            bool defined = true;
            const std::int32_t v = token_size(s, u, &defined);
            // A token is crossed only when the move covers it whole. With move 100 and tokens of
            // 60 and 50, the first leaves 40; 40 - 50 is negative, so the walk stops at the sync
            // before the second token with 40 left. A token of size 0 is crossed even when nothing
            // is left.
            if (!defined || m - v < 0) break;
            m -= v;
            at = token_right(u);
        }
    } else {
        while (at != first) {
            const std::uint32_t u = sync_view(at, n).back(s);
            if (u == 0) break;
            if (!steps.step()) break;
            if (is_sync(u)) {
                at = u;
                continue;
            }
            bool defined = true;
            const std::int32_t v = token_size(s, u, &defined);
            // The same test with the signs turned: -100 over a token of 60 leaves -40, and -40 +
            // 50 is above 0, so the walk stops at the sync after that token.
            if (!defined || m + v > 0) break;
            m += v;
            at = token_left(u);
        }
    }

    bool snapped = false;
    // The left snap wins when both bits are set, and the right bit then stays set. After a forward
    // walk with a remainder, the pointer already stands at the left edge of the token, so dropping
    // the remainder is enough; after a backward walk it stands at the right edge and must cross to
    // the token's left sync.
    if ((p.state & kPtaSnapLeft) != 0) {
        if (m == 0) {
            at = collapse_left(ctx, s, at);
        } else if (m < 0) {
            const std::uint32_t u = sync_view(at, n).back(s);
            if (is_token(u)) at = token_left(u);
        }
        m = 0;
        p.state &= static_cast<std::uint8_t>(~kPtaSnapLeft);
        snapped = true;
    } else if ((p.state & kPtaSnapRight) != 0) {
        if (m == 0) {
            at = collapse_right(ctx, s, at);
        } else if (m > 0) {
            const std::uint32_t u = sync_view(at, n).fwd(s);
            if (is_token(u)) at = token_right(u);
        }
        m = 0;
        p.state &= static_cast<std::uint8_t>(~kPtaSnapRight);
        snapped = true;
    }

    p.unit = at;
    p.move = static_cast<std::int32_t>(m);
    // A snap has set m to 0, so a snapped pointer gets past this test and the next and is answered
    // as plain, even at the begin or end sync.
    if ((at == first && m < 0) || (at == last && m > 0) || (first == last && m != 0)) return kPtaOffEnd;
    if (m != 0) return kPtaInside;
    if (snapped) return kPtaPlain;
    // What lies behind the sync, on the side the walk came from.
    const std::uint32_t behind = forward ? sync_view(at, n).back(s) : sync_view(at, n).fwd(s);
    if (is_sync(behind)) return kPtaTouching;
    if (is_token(behind) && stream_name_is_integer(s)) {
        bool defined = true;
        if (token_size(s, behind, &defined) == 0) return kPtaTouching;
    }
    return kPtaPlain;
}

}  // namespace lorvana
