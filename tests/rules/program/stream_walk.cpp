#include "stream_walk.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana::test {

namespace {

struct Span {
    std::uint32_t unit;
    std::uint32_t left;
    std::uint32_t right;
};

// The units of stream s, in order.
std::vector<Span> units_of(RuleContext* ctx, int s) {
    std::vector<Span> units;
    const int n = stream_count_of(ctx);
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    // The step bound ends a walk over a damaged structure.
    for (int steps = 0; u != 0 && u != end && steps < 1000000; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(s);
        if (is_token(next)) {
            units.push_back({next, token_left(next), token_right(next)});
            u = token_right(next);
        } else {
            u = next;
        }
    }
    return units;
}

// Whether a unit that begins at sync x begins within `span`.
bool begins_within(RuleContext* ctx, std::uint32_t x, const Span& span) {
    if (x == span.right) return false;
    return x == span.left || (sync_precedes(ctx, span.left, x) != 0 && sync_precedes(ctx, x, span.right) != 0);
}

}  // namespace

std::string stream_field_text(RuleContext* ctx, int s, int k, bool run_together) {
    std::string out;
    for (const Span& unit : units_of(ctx, s)) {
        if (!out.empty() && !run_together) out += ' ';
        out += value_text(s, unit.unit, k);
    }
    return out;
}

std::string stream_cover_text(RuleContext* ctx, int s, int other) {
    const int n = stream_count_of(ctx);
    const std::uint32_t begin = ruvel_of(ctx).begin_sync;
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    // Places along `other`, twice the number of its units before them; the
    // units of `other` by the place of their left edge.
    std::map<std::uint32_t, int> places;
    std::vector<std::pair<int, std::uint32_t>> units;
    int k = 0;
    for (std::uint32_t u = begin; u != 0 && places.size() < 1000000;) {
        places[u] = 2 * k;
        if (u == end) break;
        const std::uint32_t next = sync_view(u, n).fwd(other);
        if (is_token(next)) {
            units.emplace_back(2 * k, next);
            ++k;
            u = token_right(next);
        } else {
            u = next;
        }
    }
    // A sync off `other` stands at the place its link along `other` leads
    // to (the gap before that unit). One without such links (the sync
    // between the phones of one insertion) stands where the next sync
    // along s does.
    auto place_of = [&](std::uint32_t v) {
        for (int steps = 0; v != 0 && steps < 1000000; ++steps) {
            if (const auto it = places.find(v); it != places.end()) return it->second;
            const std::uint32_t link = sync_view(v, n).fwd(other);
            if (link != 0) {
                v = is_token(link) ? token_left(link) : link;
                continue;
            }
            const std::uint32_t next = sync_view(v, n).fwd(s);
            v = is_token(next) ? token_right(next) : next;
        }
        return 0;
    };
    std::string out;
    std::uint32_t u = begin;
    for (int steps = 0; u != 0 && u != end && steps < 1000000; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(s);
        if (!is_token(next)) {
            u = next;
            continue;
        }
        if (!out.empty()) out += ' ';
        const int from = place_of(u);
        const int to = place_of(token_right(next));
        const std::size_t before = out.size();
        for (const auto& [at, unit] : units) {
            if (at >= from && at < to) out += value_text(other, unit, 0);
        }
        if (out.size() == before) out += '_';
        u = token_right(next);
    }
    return out;
}


std::string word_syllable_text(RuleContext* ctx) {
    const std::vector<Span> words = units_of(ctx, kStreamWord);
    const std::vector<Span> syllables = units_of(ctx, kStreamSyllable);
    const std::vector<Span> phones = units_of(ctx, kStreamPhone);
    std::string out;
    for (const Span& word : words) {
        if (!out.empty()) out += " / ";
        bool first_syllable = true;
        for (const Span& syllable : syllables) {
            if (!begins_within(ctx, syllable.left, word)) continue;
            if (!first_syllable) out += " . ";
            first_syllable = false;
            const std::string stress = value_text(kStreamSyllable, syllable.unit, 0);
            out += stress == "1" ? "'" : stress == "2" ? "," : "";
            bool first_phone = true;
            for (const Span& phone : phones) {
                if (!begins_within(ctx, phone.left, syllable)) continue;
                if (!first_phone) out += ' ';
                first_phone = false;
                out += value_text(kStreamPhone, phone.unit, 0);
            }
        }
    }
    return out;
}

}  // namespace lorvana::test
