/*
 * Turns the tokens between lpta and rpta into a string of value bytes and searches a dictionary
 * row for it. Both rule-facing lookups resolve the span before they read the pointers' units, then
 * have span_key build the key for a binary search. actd_lookup leaves the label it found in the
 * rule state, where actd_goto picks it up, so the lookup has to come first.
 */
#include "rules/runtime/dictionaries/dictionaries.h"

#include <cstring>

#include "rules/runtime/dictionaries/dictionary_search.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {
namespace {

std::uint32_t row_word(const std::uint8_t* row, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, row + at, 4);
    return v;
}

int row_stream(const std::uint8_t* row) { return row[kDictRowStream]; }

// Only a byte enumeration's values make keys that the stored bytes can
// match; a row of another stream never matches.
bool row_usable(RuleContext* ctx, const std::uint8_t* row) {
    const int s = row_stream(row);
    // The count is tested first, so stream_name_type is asked only about a stream within the
    // language's count.
    return s < stream_count_of(ctx) && stream_name_type(s) == kTypeByteEnum && row[kDictRowWidth] != 0 &&
           row_word(row, kDictRowData) != 0;
}

bool sync_on(RuleContext* ctx, std::uint32_t x, int s) {
    return is_sync(x) && sync_view(x, stream_count_of(ctx)).on(s);
}

}  // namespace

const std::uint8_t* set_dict_row(RuleContext* ctx, std::int16_t n) {
    if (n < 0 || n >= ctx->set_dict_count || ctx->set_dict_rows == 0) return nullptr;
    return static_cast<const std::uint8_t*>(region_address(ctx->set_dict_rows)) + kSetDictRowBytes * n;
}

const std::uint8_t* action_dict_row(RuleContext* ctx, std::int16_t n) {
    if (n < 0 || n >= ctx->action_dict_count || ctx->action_dict_rows == 0) return nullptr;
    return static_cast<const std::uint8_t*>(region_address(ctx->action_dict_rows)) + kActionDictRowBytes * n;
}

int span_key(RuleContext* ctx, std::uint32_t from, std::uint32_t to, int s, std::uint8_t* buffer, int width) {
    if (width <= 0 || width > 4 || s < 0 || s >= stream_count_of(ctx)) return 0;
    if (!sync_on(ctx, from, s) || !sync_on(ctx, to, s)) return 0;
    const int n = stream_count_of(ctx);
    const std::uint32_t end = last_sync(ctx);
    const FieldGetter name = stream_descriptor(s).getters[0];
    // Bounds the bytes written: width 1 allows 254 steps and puts the terminator at index 254 at
    // most, the buffer's last; width 4 allows 63 steps, 252 bytes.
    const int steps = kSpanKeyValueBytes / width;
    int length = 0;
    std::uint32_t at = from;
    // The walk only goes right, so a `to` left of `from` is not met and another limit ends it.
    // Equal syncs give the empty key.
    for (int k = 0; k < steps && at != to && at != end; ++k) {
        const std::uint32_t u = sync_view(at, n).fwd(s);
        // A missing link ends the key early; what was gathered is still terminated and answered
        // with 1.
        if (u == 0) break;
        if (is_sync(u)) {
            at = u;
            continue;
        }
        std::memcpy(buffer + length, name(token_data(u)), static_cast<std::size_t>(width));
        length += width;
        at = token_right(u);
    }
    buffer[length] = 0;
    return 1;
}

int set_search(RuleContext* ctx, const std::uint8_t* row, std::uint32_t from, std::uint32_t to, int s) {
    if (!row_usable(ctx, row)) return 0;
    const int width = row[kDictRowWidth];
    std::uint8_t key[kSpanKeyBufferBytes];
    if (span_key(ctx, from, to, s, key, width) == 0) return 0;
    const auto* data = static_cast<const std::uint8_t*>(region_address(row_word(row, kDictRowData)));
    // The row counts values, the search wants bytes.
    const std::uint32_t total = row_word(row, kDictRowKeyLength) * static_cast<std::uint32_t>(width);
    return set_keys_contain(data, total, key) ? 1 : 0;
}

const std::uint8_t* dict_lookup(RuleContext* ctx, const std::uint8_t* row, std::uint32_t from, std::uint32_t to) {
    if (!row_usable(ctx, row)) return nullptr;
    const int width = row[kDictRowWidth];
    std::uint8_t key[kSpanKeyBufferBytes];
    if (span_key(ctx, from, to, row_stream(row), key, width) == 0) return nullptr;
    const auto* data = static_cast<const std::uint8_t*>(region_address(row_word(row, kDictRowData)));
    const std::uint32_t count = row_word(row, kDictRowKeyCount);
    // The key area starts right after the 2-byte offsets: with 100 keys, 200 bytes into the data.
    return dict_bsearch(data, data + 2 * std::size_t{count}, count, key);
}

std::uint32_t walk_tokens(RuleContext* ctx, std::uint32_t from, int s, int count) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    std::uint32_t at = from;
    // Only leaving a token counts as crossed. Count 2 without gaps takes four steps, sync, token,
    // sync, token, and ends on the sync after the second token.
    for (int crossed = 0; crossed < count && at != 0;) {
        // step() has already called rule_abort; the break serves the case where that call returns
        // for want of a landing.
        if (!steps.step()) break;
        if (is_sync(at)) {
            const std::uint32_t next = sync_view(at, n).fwd(s);
            if (next == 0) break;
            at = next;
        } else {
            at = token_right(at);
            ++crossed;
        }
    }
    return at;
}

std::int32_t setd_lookup(RuleContext* ctx, std::uint8_t stream, std::int16_t n) {
    const std::uint8_t* row = set_dict_row(ctx, n);
    if (row == nullptr || stream >= stream_count_of(ctx)) return 1;
    // Tested before span_resolve, so a pointer without a unit answers 1 and does not reach the
    // abort below.
    if (ctx->lpta.unit == 0 || ctx->rpta.unit == 0) return 1;
    if (span_resolve(ctx) == 0) {
        rule_abort(ctx);
        return 1;
    }
    // The sense turns round here: set_search answers 1 for a member, the rules expect 0.
    return set_search(ctx, row, ctx->lpta.unit, ctx->rpta.unit, stream) != 0 ? 0 : 1;
}

std::int32_t actd_lookup(RuleContext* ctx, std::int16_t n, void* a, void* b) {
    if (span_resolve(ctx) == 0) {
        rule_abort(ctx);
        return 1;
    }
    const std::uint8_t* row = action_dict_row(ctx, n);
    if (row == nullptr) return 1;
    const std::uint8_t* found = dict_lookup(ctx, row, ctx->lpta.unit, ctx->rpta.unit);
    if (found == nullptr) return 1;
    const ActionEntry entry = action_entry(found);
    rule_state_of(ctx).action_label = entry.label;
    const std::uint8_t moves[2] = {entry.move_a, entry.move_b};
    void* const variables[2] = {a, b};
    // Both moves count from lpta, not from each other: moves 1 and 3 set A after the first token
    // and B after the third. A move of 255 leaves its variable alone.
    for (int k = 0; k < 2; ++k) {
        if (moves[k] == kNoMove) continue;
        const std::uint32_t reached = walk_tokens(ctx, ctx->lpta.unit, row_stream(row), moves[k]);
        if (variables[k] != nullptr) set_pointer_cell_unit(variables[k], reached);
    }
    return 0;
}

std::int32_t actd_goto(RuleContext* ctx) {
    // actd_lookup writes the label only on a hit, so after a miss this would take whatever label
    // was there before.
    ctx->pending_alternative = rule_state_of(ctx).action_label;
    return 2;
}

}  // namespace lorvana
