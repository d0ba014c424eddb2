/*
 * Keeps the running scan in the context's RuleState as a current sync, a stream, a direction and
 * an origin flag. The setscan functions fill in these four, and the moves and tests then start
 * from that shared state, so a set-up has to come first. Moves look at the next unit, ask about
 * fences where wanted and hand the new sync to scan_move_to. String tests use up tokens through
 * scan_step, while the field reads only look ahead and leave the scan in place. Walks along the
 * links carry a step counter, and one that exceeds its limit ends as a failure.
 */
#include "rules/runtime/scans/scan_primitives.h"

#include <cstring>

#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/backtracking/bssave_var.h"
#include "rules/runtime/structure/fence_test.h"
#include "rules/runtime/scans/fences.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/scan_step.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/values/value_assign.h"
#include "rules/runtime/values/value_compare.h"
#include "rules/runtime/values/value_stack.h"

namespace lorvana {

namespace {

// The scan fields are written together after the last check, so a failed set-up cannot leave half
// a scan behind. lpta may nevertheless have been marked resolved by then.
std::int32_t set_up_scan(RuleContext* ctx, std::uint8_t s, std::uint8_t right, std::uint8_t origin) {
    Pta& l = ctx->lpta;
    if (!pta_resolved(l)) {
        const int r = pta_position(ctx, l);
        if (r == kPtaFailed || r == kPtaOffEnd || r == kPtaInside) return 1;
        pta_mark_resolved(l);
    }
    // The order matters: the sync view needs a real unit, and on(s) needs a stream number below
    // the stream count.
    if (l.unit == 0 || s >= stream_count_of(ctx) || !sync_view(l.unit, stream_count_of(ctx)).on(s)) return 1;
    RuleState& st = rule_state_of(ctx);
    st.scan_unit = l.unit;
    st.scan_stream = s;
    st.scan_right = right;
    st.scan_origin = origin;
    return 0;
}

// The first token from the scan's sync along the scan stream, across syncs,
// rightward or leftward; 0 when a link names no unit.
std::uint32_t first_token_from_scan(RuleContext* ctx, bool rightward) {
    const RuleState& st = rule_state_of(ctx);
    if (st.scan_unit == 0 || st.scan_stream >= stream_count_of(ctx)) return 0;
    const int n = stream_count_of(ctx);
    // The links are followed without asking about fences, so a token behind a fence is still
    // found.
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    std::uint32_t u = st.scan_unit;
    for (;;) {
        const SyncView v = sync_view(u, n);
        u = rightward ? v.fwd(st.scan_stream) : v.back(st.scan_stream);
        // is_sync is also false for 0, so a missing link leaves here as 0, which the callers take
        // as no token.
        if (!is_sync(u)) return u;
        if (!steps.step()) return 0;
    }
}

bool field_exists(RuleContext* ctx, std::uint8_t s, std::uint8_t field) {
    return s < stream_count_of(ctx) && field < stream_descriptor(s).field_count;
}

// One element of a string of values, as a value to compare with.
struct Element {
    // Holds the decoded value in host byte order, as compare_values reads it through a pointer
    // according to its type.
    std::uint8_t bytes[4];
    std::int16_t type;
};

enum class ElementKind { byte, int16, int32 };

std::uint32_t element_size(ElementKind kind) {
    return kind == ElementKind::byte ? 1 : (kind == ElementKind::int16 ? 2 : 4);
}

Element decode_element(ElementKind kind, const std::uint8_t* p) {
    Element e{{0, 0, 0, 0}, kTypeByteEnum};
    if (kind == ElementKind::byte) {
        e.bytes[0] = p[0];
    } else if (kind == ElementKind::int16) {
        // A 15-bit magnitude, high byte first, the sign in the top bit.
        auto v = static_cast<std::int16_t>(((p[0] & 0x7f) << 8) | p[1]);
        // Bytes 0x81 0x02 give the magnitude 0x0102 = 258, and the set top bit makes it -258.
        if ((p[0] & 0x80) != 0) v = static_cast<std::int16_t>(-v);
        std::memcpy(e.bytes, &v, 2);
        e.type = kTypeInt16;
    } else {
        // There is no separate sign bit here: 0xFF 0xFF 0xFF 0xFE becomes the bits 0xFFFFFFFE,
        // which read as a 32-bit integer are -2.
        const std::uint32_t v = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                (std::uint32_t{p[2]} << 8) | p[3];
        std::memcpy(e.bytes, &v, 4);
        e.type = kTypeInt32;
    }
    return e;
}

// How the token's `name` is read for the comparison.
enum class NameRead { declared, as_int16 };

// Compares the token's field 0. Two byte values are settled directly and leave cmp_result alone;
// another pair goes through compare_values and overwrites it.
bool name_matches(RuleContext* ctx, std::uint8_t s, std::uint32_t token, const Element& e, NameRead read) {
    const StreamDescriptor& d = stream_descriptor(s);
    void* data = d.getters[0](token_data(token));
    const std::int16_t type = read == NameRead::as_int16 ? kTypeInt16 : d.fields[0].type;
    if (e.type == kTypeByteEnum && type == kTypeByteEnum) return *static_cast<const std::uint8_t*>(data) == e.bytes[0];
    // A pair that the comparison cannot order counts as different.
    RuleState& st = rule_state_of(ctx);
    st.cmp_result = 1;
    Element copy = e;
    compare_values(ctx, TypedValue{copy.bytes, e.type, 0}, TypedValue{data, type, 0});
    return st.cmp_result == 0;
}

// The index counts matched tokens, not steps. For a token, a gap and a token against two elements,
// the loop makes three steps and i runs 0, 1, 1, 2. A mismatch returns before the step, so the
// scan stays in front of the token that differed.
std::int32_t match_string(RuleContext* ctx, std::uint8_t s, std::uint32_t count, const std::uint8_t* string,
                          ElementKind kind, NameRead read) {
    if (count == 0) return 0;
    if (string == nullptr || s >= stream_count_of(ctx)) return 1;
    const std::uint32_t size = element_size(kind);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (std::uint32_t i = 0; i < count;) {
        const std::uint32_t u = scan_next_unit(ctx);
        if (u == 0) return 1;
        if (is_token(u)) {
            if (!name_matches(ctx, s, u, decode_element(kind, string + i * size), read)) return 1;
            ++i;
        }
        // The step over a matched token must succeed too, so a fence that stops the scan before
        // the last token is crossed fails the whole test.
        if (scan_step(ctx, true, true) == 0) return 1;
        if (!steps.step()) return 1;
    }
    return 0;
}

// The scan's sync lies on every listed stream.
bool on_every_stream(RuleContext* ctx, std::uint32_t sync, std::uint8_t count, const std::uint8_t* list) {
    const SyncView v = sync_view(sync, stream_count_of(ctx));
    for (int i = 0; i < count; ++i) {
        // A listed number out of range counts as not met, so test_synch cannot succeed with such a
        // list.
        if (list[i] >= stream_count_of(ctx) || !v.on(list[i])) return false;
    }
    return true;
}

void pass_listed(RuleContext* ctx, std::uint8_t count, const std::uint8_t* list) {
    for (int i = 0; i < count; ++i) set_stream_pass_flag(ctx, list[i]);
}

// Some listed stream (every stream but the scan's for an empty list) is
// unfenced and carries no fence bit at the sync.
bool some_stream_open(RuleContext* ctx, std::uint32_t sync, std::uint8_t count, const std::uint8_t* list) {
    const int n = stream_count_of(ctx);
    const std::uint8_t* map = fence_map_of(ctx);
    const SyncView v = sync_view(sync, n);
    auto open = [&](int g) {
        // A map entry below the stream count means the stream is fenced; without a map none is.
        // The fence bit is read from the rightward link word whatever the scan's direction.
        const bool unfenced = map == nullptr || map[g] >= n;
        return unfenced && (v.fwd_word(g) & kFenceBit) == 0;
    };
    if (count == 0) {
        for (int g = 0; g < n; ++g) {
            if (g != rule_state_of(ctx).scan_stream && open(g)) return true;
        }
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Numbers out of range are skipped, so a list of nothing else counts as having no open
        // stream.
        if (list[i] < n && open(list[i])) return true;
    }
    return false;
}

}  // namespace

// The last two arguments are scan_right and scan_origin; the nof forms differ only in storing
// origin 0.
std::int32_t setscan_r(RuleContext* ctx, std::uint8_t s) { return set_up_scan(ctx, s, 1, 1); }
std::int32_t setscan_l(RuleContext* ctx, std::uint8_t s) { return set_up_scan(ctx, s, 0, 1); }
std::int32_t setscan_nof_r(RuleContext* ctx, std::uint8_t s) { return set_up_scan(ctx, s, 1, 0); }
std::int32_t setscan_nof_l(RuleContext* ctx, std::uint8_t s) { return set_up_scan(ctx, s, 0, 0); }

// Fences are tested at the current sync before each unit is fetched, be it gap or token. A failure
// after some gaps leaves the scan on the last sync reached.
std::int32_t scan_next_token(RuleContext* ctx, bool fenced) {
    const RuleState& st = rule_state_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (;;) {
        if (st.scan_unit == 0) return 0;
        std::int32_t index = 0;
        // The same index goes to fence_blocks and then to scan_move_to, so the check and the move
        // belong together; an unfenced walk passes 0.
        if (fenced && fence_blocks(ctx, st.scan_unit, st.scan_stream, true, &index) != 0) return 0;
        const std::uint32_t u = scan_next_unit(ctx);
        if (u == 0) return 0;
        if (is_token(u)) {
            // A token is crossed by going to its far sync, so that the scan rests on a sync and
            // not on a token.
            scan_move_to(ctx, scan_far_sync(ctx, u), index);
            return 1;
        }
        scan_move_to(ctx, u, index);
        if (!steps.step()) return 0;
    }
}

// The answer 1 does not say what ended the walk: with a token ahead the scan stays before it, with
// the target reached it stands on it. The target is compared only after a move, so a scan that
// starts on it still walks on.
std::int32_t scan_until(RuleContext* ctx, std::uint32_t target, bool fenced) {
    const RuleState& st = rule_state_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (;;) {
        if (st.scan_unit == 0) return 0;
        std::int32_t index = 0;
        if (fenced && fence_blocks(ctx, st.scan_unit, st.scan_stream, true, &index) != 0) return 0;
        const std::uint32_t u = scan_next_unit(ctx);
        if (u == 0) return 0;
        if (is_token(u)) return 1;
        scan_move_to(ctx, u, index);
        if (target != 0 && u == target) return 1;
        if (!steps.step()) return 0;
    }
}

// Unit 0 means no target, which leaves a token ahead as the one way to get 1.
std::int32_t scan_gaps(RuleContext* ctx, bool fenced) { return scan_until(ctx, 0, fenced); }

// The moves answer nonzero for done; these wrappers turn that into the rule program's 0.
std::int32_t advance_tok(RuleContext* ctx) { return scan_next_token(ctx, true) != 0 ? 0 : 1; }
std::int32_t advanc(RuleContext* ctx) { return scan_step(ctx, false, true) != 0 ? 0 : 1; }
std::int32_t scan_step_test(RuleContext* ctx) { return scan_step(ctx, false, true) != 0 ? 0 : 1; }

// s picks the field layout, but the token comes from the scan's own stream, so the caller has to
// name the stream being scanned.
std::int32_t testFldeq(RuleContext* ctx, std::uint8_t s, std::uint8_t field, std::uint8_t value) {
    if (!field_exists(ctx, s, field)) return 1;
    const std::uint32_t token = first_token_from_scan(ctx, rule_state_of(ctx).scan_right != 0);
    if (token == 0) return 1;
    const auto* got = static_cast<const std::uint8_t*>(stream_descriptor(s).getters[field](token_data(token)));
    return *got == value ? 0 : 1;
}

std::int32_t test_string_s(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string) {
    return match_string(ctx, s, length, string, ElementKind::byte, NameRead::declared);
}
// The length counts elements, so length 3 reads up to 6 bytes of the string here.
std::int32_t test_string_i(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string) {
    return match_string(ctx, s, length, string, ElementKind::int16, NameRead::declared);
}
std::int32_t test_string_s16(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string) {
    return match_string(ctx, s, length, string, ElementKind::int16, NameRead::as_int16);
}
std::int32_t test_string_s32(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string) {
    return match_string(ctx, s, length, string, ElementKind::int32, NameRead::declared);
}

std::int32_t test_string_typed(RuleContext* ctx, std::uint8_t s, std::uint8_t length, const std::uint8_t* string) {
    if (length == 0 || string == nullptr) return advance_tok(ctx);
    ElementKind kind;
    switch (string[0]) {
        case 0xC7: kind = ElementKind::byte; break;
        case 0xC8:
        case 0xC9: kind = ElementKind::int32; break;
        case 0xCA: kind = ElementKind::int16; break;
        default: return 1;
    }
    // With kind 0xCA, length 6 gives 3 elements starting at string + 1. A remainder is dropped, so
    // length 7 gives 3 as well.
    const std::uint32_t count = length / element_size(kind);
    return match_string(ctx, s, count, string + 1, kind, NameRead::declared);
}

std::int32_t test_synch(RuleContext* ctx, std::int16_t label, std::uint8_t count, const std::uint8_t* list) {
    if (count == 0 || list == nullptr) {
        bspush_scan_alt(ctx, label);
        return 0;
    }
    const RuleState& st = rule_state_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (;;) {
        if (st.scan_unit == 0) return 1;
        // Tested before the first step, so a scan already on all the listed streams succeeds
        // without moving.
        if (on_every_stream(ctx, st.scan_unit, count, list)) {
            bspush_scan_alt(ctx, label);
            pass_listed(ctx, count, list);
            return 0;
        }
        // These are gap steps, so a token ahead ends the search with 1 and the scan stays in front
        // of it.
        if (scan_step(ctx, false, true) == 0) return 1;
        if (!steps.step()) return 1;
    }
}

std::int32_t scan_to_fence(RuleContext* ctx, std::int16_t label, std::uint8_t count, const std::uint8_t* list) {
    // A null list becomes an empty one, so that count alone selects the case below.
    if (list == nullptr) count = 0;
    RuleState& st = rule_state_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (;;) {
        if (st.scan_unit == 0) return 1;
        // With the list {2, 3}, stream 2 fenced by the map and stream 3 carrying the fence bit at
        // this sync, neither is open and the walk stops here.
        if (!some_stream_open(ctx, st.scan_unit, count, list)) {
            bspush_scan_alt(ctx, label);
            if (count == 0) {
                st.scan_origin = 1;
            } else {
                pass_listed(ctx, count, list);
            }
            return 0;
        }
        if (scan_step(ctx, false, true) == 0) return 1;
        if (!steps.step()) return 1;
    }
}

std::int32_t savescptr(RuleContext* ctx, std::int16_t label, void* variable) {
    RuleState& st = rule_state_of(ctx);
    // The old value must be saved before the cell changes, or undoing would bring back the new
    // one.
    if (st.undo_saving != 0) bssave_var(ctx, resolve_ref(variable));
    set_pointer_cell_unit(variable, st.scan_unit);
    bspush_scan_alt(ctx, label);
    return 0;
}

// Makes up to two walks in the scan direction, each over gaps alone. Take syncs A, B, C joined by
// gaps and a rightward scan. With the scan at C and the variable at A, the first walk arrives and
// the variable moves to C. With the scan at A and the variable at C, the second walk arrives and
// the variable stays. A token between them stops both, giving 1.
std::int32_t scan_gap_to_pointer(RuleContext* ctx, void* variable) {
    RuleState& st = rule_state_of(ctx);
    const std::uint32_t target = pointer_cell_unit(variable);
    if (st.scan_unit == 0 || target == 0 || st.scan_stream >= stream_count_of(ctx)) return 1;
    if (target == st.scan_unit) return 0;
    const int n = stream_count_of(ctx);
    const bool right = st.scan_right != 0;
    // Only gaps between the two, one way or the other along the stream.
    auto gaps_only = [&](std::uint32_t from, std::uint32_t to) {
        StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
        for (std::uint32_t u = from;;) {
            const SyncView v = sync_view(u, n);
            u = right ? v.fwd(st.scan_stream) : v.back(st.scan_stream);
            if (!is_sync(u)) return false;
            if (u == to) return true;
            if (!steps.step()) return false;
        }
    };
    if (gaps_only(target, st.scan_unit)) {
        // The scan ran away from the variable: it follows.
        set_pointer_cell_unit(variable, st.scan_unit);
        return 0;
    }
    return gaps_only(st.scan_unit, target) ? 0 : 1;
}

std::int32_t npush_fld(RuleContext* ctx, std::uint8_t s, std::uint8_t field) {
    if (!field_exists(ctx, s, field)) return 1;
    const std::uint32_t token = first_token_from_scan(ctx, rule_state_of(ctx).scan_right != 0);
    if (token == 0) return 1;
    const StreamDescriptor& d = stream_descriptor(s);
    // The field's declared type and key flag travel with the value, so the stack entry is typed as
    // the field and not as the token.
    vpush(ctx, TypedValue{d.getters[field](token_data(token)), d.fields[field].type,
                          static_cast<std::uint8_t>(d.fields[field].key_flag)});
    return 0;
}

std::int32_t savetok(RuleContext* ctx, void* variable) {
    const std::uint32_t token = first_token_from_scan(ctx, false);
    if (token == 0) {
        // The selector is reset on both ways out; on this one the variable's value is untouched.
        reset_field_selector(variable);
        return 1;
    }
    // Resolved once, before the selector is reset, so that the undo record and the assignment
    // address the same place.
    const TypedValue v = resolve_ref(variable);
    if (rule_state_of(ctx).undo_saving != 0) bssave_var(ctx, v);
    // The scan's stream number serves as the type of a token value.
    assign_value(v, TypedValue{token_data(token), static_cast<std::int16_t>(rule_state_of(ctx).scan_stream), 0});
    reset_field_selector(variable);
    return 0;
}

void nothing(RuleContext* /*ctx*/) {}

}  // namespace lorvana
