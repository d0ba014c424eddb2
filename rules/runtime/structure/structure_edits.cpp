/*
 * Edits the structure of syncs and tokens, in which a stream runs as a doubly linked row from the
 * begin sync to the end sync, and syncs are also linked in one chain. Insertions relink both
 * neighbours and then, while sync_order_kept is set, find the new sync a place in the chain; syncs
 * whose place is uncertain are marked floating. Removals end in delete_units, which takes its
 * stream from edit_scratch, so callers fill that first. Pending Pta positions become real syncs
 * through split_at_pending, built on insert_sync and create_token.
 */
#include "rules/runtime/structure/structure_edits.h"

#include <cstring>

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {

namespace {

// The largest unit value record of any stream, with room to spare.
constexpr std::size_t kUnitScratch = 256;

// The unit after (before) a unit of stream s: a sync's link, a token's sync.
std::uint32_t next_unit(int n, std::uint32_t u, int s) { return is_sync(u) ? sync_view(u, n).fwd(s) : token_right(u); }
std::uint32_t prev_unit(int n, std::uint32_t u, int s) { return is_sync(u) ? sync_view(u, n).back(s) : token_left(u); }

// The token's name as a value of the stream's name type.
TypedValue token_name(int s, std::uint32_t token) {
    const StreamDescriptor& d = stream_descriptor(s);
    return TypedValue{d.getters[0](token_data(token)), d.fields[0].type,
                      static_cast<std::uint8_t>(d.fields[0].key_flag)};
}

// The token's length on an integer-named stream; `defined` is false for the
// undefined name.
std::int32_t token_length(int s, std::uint32_t token, bool* defined) {
    const TypedValue v = token_name(s, token);
    const std::int32_t x = integer_value(v);
    *defined = !((v.type == kTypeInt32 && x == kUndefinedInt32) || (v.type == kTypeInt16 && x == kUndefinedInt16));
    return x;
}

// Rebuilds a token of s from an integer name value.
void rebuild_with_name(int s, std::uint32_t token, std::int32_t name) {
    std::int32_t slot32 = 0;
    std::int16_t slot16 = 0;
    const std::int16_t t = stream_name_type(s);
    // The value points at the slot with the width of the name type, and init_token_value copies
    // from it before the slots go away. Everything but the name returns to the stream's default
    // unit.
    TypedValue v{t == kTypeInt32 ? static_cast<void*>(&slot32) : static_cast<void*>(&slot16), t, 0};
    set_integer_value(v, name);
    init_token_value(s, token_data(token), v);
}

bool is_end_sync(RuleContext* ctx, std::uint32_t x) {
    return x == ruvel_of(ctx).begin_sync || x == ruvel_of(ctx).end_sync;
}

// Places a new sync S of stream s in the sync chain after l, the reference
// sync before it, with t the reference sync after it. 1, or 0 when the
// checking mode refuses a sync that would float.
int place_in_chain(RuleContext* ctx, int s, std::uint32_t sync, std::uint32_t l, std::uint32_t t) {
    const int n = stream_count_of(ctx);
    const bool checking = rule_state_of(ctx).sync_context_check != 0;
    const std::uint32_t u = sync_view(l, n).next();
    // Direct neighbours in the chain leave only one place for the new sync, so nothing has to
    // float.
    if (u == t) {
        sync_link_after(ctx, sync, l);
        return 1;
    }
    // Case A needs a sequential s and, between l and t, only syncs that are single or
    // non-sequential. With l, m, t and m single, m is marked floating and the new sync stays
    // fixed; with m on two sequential streams the new sync floats instead. Either way it is linked
    // right after l.
    bool case_a = !stream_nonseq(ctx, s);
    if (case_a) {
        StepCounter steps = step_counter(ctx);
        std::uint32_t m = u;
        for (; m != 0 && m != t; m = sync_view(m, n).next()) {
            const SyncView v = sync_view(m, n);
            if (!v.single() && !v.nonseq()) case_a = false;
            if (!steps.step()) return 0;
        }
        if (m == 0) case_a = false;  // t is not after l in the chain
    }
    if (case_a) {
        // The syncs between l and t belong to one stream each, or to
        // non-sequential streams only: their place is what is uncertain.
        for (std::uint32_t m = u; m != t; m = sync_view(m, n).next()) {
            if (checking && sync_class_check(ctx, m) == 0) return 0;
            sync_view(m, n).chain_word() |= kFloatingFlag;
        }
    } else {
        if (checking && sync_class_check(ctx, sync) == 0) return 0;
        sync_view(sync, n).chain_word() |= kFloatingFlag;
    }
    sync_link_after(ctx, sync, l);
    return 1;
}

// Marks floating the syncs from the extent's start to its last sync.
int mark_floating(RuleContext* ctx, const FloatExtent& e) {
    const int n = stream_count_of(ctx);
    const bool checking = rule_state_of(ctx).sync_context_check != 0;
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = e.start; u != 0;) {
        const SyncView v = sync_view(u, n);
        v.chain_word() |= kFloatingFlag;
        if (checking && !v.single() && sync_class_check(ctx, u) == 0) return 0;
        if (u == e.last) return 1;
        if (!steps.step()) return 0;
        u = e.direction == 1 ? v.next() : v.prev();
    }
    return 1;
}

// Skips floating syncs along the chain from X's neighbour.
std::uint32_t fixed_neighbour(RuleContext* ctx, std::uint32_t x, bool backwards) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    std::uint32_t u = backwards ? sync_view(x, n).prev() : sync_view(x, n).next();
    while (u != 0 && sync_view(u, n).floating()) {
        if (!steps.step()) return 0;
        u = backwards ? sync_view(u, n).prev() : sync_view(u, n).next();
    }
    return u;
}

}  // namespace

// l and r must be direct neighbours in s, in that order, since only their facing links are
// rewritten. Either may be a token, as when split_at_pending cuts beside one. A zero neighbour or
// a failed allocation returns 0 before any link has changed.
std::uint32_t insert_sync(RuleContext* ctx, int s, std::uint32_t l, std::uint32_t r) {
    const int n = stream_count_of(ctx);
    if (l == 0 || r == 0) return 0;
    const std::uint32_t sync = alloc_sync(ctx);
    if (sync == 0) return 0;
    const SyncView v = sync_view(sync, n);
    v.fwd_word(s) |= kPassBit;
    if (stream_nonseq(ctx, s)) v.prev_word() |= kNonSeqFlag;
    mark_structure_changed(ctx);
    std::uint32_t left_ref;
    if (is_sync(l)) {
        sync_view(l, n).set_fwd(s, sync);
        left_ref = l;
    } else {
        token_right(l) = sync;
        // The chain holds syncs only, so the sync on the token's far side serves as the reference
        // for place_in_chain.
        left_ref = token_left(l);
    }
    v.set_back(s, l);
    std::uint32_t right_ref;
    if (is_sync(r)) {
        sync_view(r, n).set_back(s, sync);
        right_ref = r;
    } else {
        token_left(r) = sync;
        right_ref = token_right(r);
    }
    v.set_fwd(s, r);
    if (rule_state_of(ctx).sync_order_kept != 0 && place_in_chain(ctx, s, sync, left_ref, right_ref) == 0) {
        return 0;
    }
    rule_state_of(ctx).fresh_structure = 0;
    return sync;
}

int create_token(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b, const TypedValue& value) {
    const int n = stream_count_of(ctx);
    mark_structure_changed(ctx);
    // The new token needs a and b to face each other in s. Otherwise whatever lies between them is
    // removed first, and the call fails if b does not follow a.
    if (!(sync_view(a, n).fwd(s) == b && sync_view(b, n).back(s) == a)) {
        if (clear_between_syncs(ctx, s, a, b) == 0) return 0;
    }
    const StreamDescriptor& d = stream_descriptor(s);
    const std::uint32_t t = token_alloc(ctx, d);
    if (t == 0) return 0;
    sync_view(a, n).set_fwd(s, t);
    sync_view(b, n).set_back(s, t);
    token_right(t) = b;
    token_left(t) = a;
    // A negative type marks a name value from which the record is built. With any other type
    // value.data is a whole record of unit_size bytes, copied as it is; null data then leaves the
    // token as token_alloc gave it.
    if (value.type < 0) {
        init_token_value(s, token_data(t), value);
    } else if (value.data != nullptr) {
        std::memcpy(token_data(t), value.data, d.unit_size);
    }
    mark_structure_changed(ctx);
    rule_state_of(ctx).fresh_structure = 0;
    return 1;
}

void init_token_value(int s, void* data, const TypedValue& value) {
    const StreamDescriptor& d = stream_descriptor(s);
    // The order matters: the defaults fill the record, the setter puts in the name, and the
    // feature row goes last over the first feature_copy_length bytes. Null data leaves the plain
    // default unit, and an integer name selects no row.
    std::memcpy(data, d.default_unit, d.unit_size);
    if (value.data != nullptr) d.setters[0](data, value.data);
    if (d.feature_table == nullptr || value.data == nullptr) return;
    std::int32_t row = -1;
    if (d.fields[0].type == kTypeWordEnum) {
        std::int16_t x;
        std::memcpy(&x, value.data, 2);
        row = x;
    } else if (d.fields[0].type == kTypeByteEnum) {
        row = *static_cast<const std::uint8_t*>(value.data);
    }
    // Rows exist for the name's values only.
    if (row < 0 || row >= d.fields[0].value_count) return;
    std::memcpy(data, d.feature_table + static_cast<std::size_t>(row) * d.feature_row_width, d.feature_copy_length);
}

int clear_between_syncs(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b) {
    const int n = stream_count_of(ctx);
    // B must follow A in s: deleting toward the end of the stream would
    // take the end sync out of it.
    {
        StepCounter steps = step_counter(ctx);
        std::uint32_t u = a;
        while (u != 0 && u != b) {
            if (!steps.step()) return 0;
            u = next_unit(n, u, s);
        }
        if (u != b || a == b) return 0;
    }
    EditScratch& e = ruvel_of(ctx).edit_scratch;
    e.stream = static_cast<std::uint8_t>(s);
    e.first = a;
    e.second = b;
    e.after_first = next_sync_of_stream(ctx, a, s);
    e.before_second = prev_sync_of_stream(ctx, b, s);
    mark_structure_changed(ctx);
    // With no sync of s between a and b there is one token to delete or nothing at all. Otherwise
    // the range runs from a's next unit to b's previous one: in a, T1, x, T2, b it is T1, x, T2,
    // while a and b stay.
    if (e.after_first == b) {
        const std::uint32_t u = sync_view(a, n).fwd(s);
        if (is_token(u)) return delete_units(ctx, u, u);
        return 1;
    }
    return delete_units(ctx, sync_view(a, n).fwd(s), sync_view(b, n).back(s));
}

// Takes first through last out of the stream named in edit_scratch and joins the units on either
// side. last must be first itself or lie after it on that stream; if the links or the step limit
// run out before last is reached, the result is 0.
int delete_units(RuleContext* ctx, std::uint32_t first, std::uint32_t last) {
    const int n = stream_count_of(ctx);
    const int c = ruvel_of(ctx).edit_scratch.stream;
    mark_structure_changed(ctx);
    if (first == 0) return 0;
    const std::uint32_t before = prev_unit(n, first, c);
    std::uint32_t after = 0;
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = first;;) {
        if (u == 0) return 0;
        if (!steps.step()) return 0;
        if (is_sync(u)) {
            const SyncView v = sync_view(u, n);
            v.fwd_word(c) &= ~kPassBit;
            // The onward link is saved here because the words are then cut down to their flag bits
            // and the sync may be freed.
            after = v.fwd(c);
            v.back_word(c) &= kLinkFlags;
            v.fwd_word(c) &= kLinkFlags;
            // A sync flagged single is freed, leaving the chain first while its links can still be
            // read. Any other sync lives on in further streams, so its flags are recomputed and
            // its place in the chain is judged again.
            if (v.single()) {
                if (rule_state_of(ctx).sync_order_kept != 0) sync_unlink(ctx, u);
                unit_free(ctx, u);
            } else {
                update_sync_flags(ctx, u);
                refloat_syncs(ctx, u, c);
            }
        } else {
            after = token_right(u);
            unit_free(ctx, u);
        }
        if (u == last) break;
        u = after;
    }
    if (before != 0 && is_sync(before)) {
        sync_view(before, n).set_fwd(c, after);
    } else {
        // A token has a sync on each side, so a token before the range can only be joined to a
        // sync.
        if (before == 0 || !is_sync(after)) return 0;
        token_right(before) = after;
    }
    if (is_sync(after)) {
        sync_view(after, n).set_back(c, before);
    } else if (after != 0) {
        token_left(after) = before;
    }
    return 1;
}

// Recomputes the single and non-sequential flags from the streams x is on. p counts streams in
// nonseq_list and q sequential streams outside it; a non-sequential stream that is not listed
// counts in neither. One listed stream alone gives p = 1, q = 0 and sets both flags; two listed
// and one sequential give p = 2, q = 1 and set neither.
void update_sync_flags(RuleContext* ctx, std::uint32_t x) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    const auto* list = static_cast<const std::uint8_t*>(region_address(ruvel_of(ctx).nonseq_list));
    int p = 0;
    int q = 0;
    for (int s = 0; s < n; ++s) {
        if (!v.on(s)) continue;
        bool listed = false;
        for (int i = 0; list != nullptr && i < n && list[i] != 255; ++i) listed = listed || list[i] == s;
        if (listed) {
            ++p;
        } else if (!stream_nonseq(ctx, s)) {
            ++q;
        }
    }
    v.prev_word() &= ~(kSingleFlag | kNonSeqFlag);
    if (p + q == 1) v.prev_word() |= kSingleFlag;
    if (p > 0 && q == 0) v.prev_word() |= kNonSeqFlag;
}

void float_extent(RuleContext* ctx, FloatExtent& extent) {
    ChainSeek seek{static_cast<std::int8_t>(extent.direction == 1 ? 1 : -1), extent.flag, extent.start, extent.start};
    sync_chain_seek(ctx, seek);
    extent.flag = seek.flag;
    extent.last = seek.result;
}

// Decides which syncs float after x has left a stream, by comparing x's streams with those of the
// nearest fixed syncs, p before it and q after it. When x shares streams with both, its place is
// settled and 0 comes back with no flag changed, so 0 does not always mean failure.
int refloat_syncs(RuleContext* ctx, std::uint32_t x, int c) {
    (void)c;
    if (rule_state_of(ctx).sync_order_kept == 0) return 1;
    const int n = stream_count_of(ctx);
    const std::uint32_t p = fixed_neighbour(ctx, x, true);
    const std::uint32_t q = fixed_neighbour(ctx, x, false);
    if (p == 0 || q == 0) {
        rule_abort(ctx);
        return 0;
    }
    const SyncView vx = sync_view(x, n);
    const SyncView vp = sync_view(p, n);
    const SyncView vq = sync_view(q, n);
    bool shares_p = false;
    bool shares_q = false;
    bool other = false;
    for (int s = 0; s < n; ++s) {
        if (vx.on(s)) {
            shares_p = shares_p || vp.on(s);
            shares_q = shares_q || vq.on(s);
        } else {
            other = other || (vp.on(s) && vq.on(s));
        }
    }
    if (shares_p && shares_q) return 0;
    FloatExtent r1{0, 0, 0, 0};
    FloatExtent r2{0, 0, 0, 0};
    if (!other) {
        if (shares_q) {
            r1 = FloatExtent{-1, 0, p, p};
            r2 = FloatExtent{1, 0, x, x};
        } else if (shares_p) {
            r1 = FloatExtent{1, 0, q, q};
            r2 = FloatExtent{-1, 0, x, x};
        } else {
            return 0;
        }
        float_extent(ctx, r1);
        float_extent(ctx, r2);
    } else {
        // r1 is x alone, with start and last both x. Its flag is 1 when x is neither single nor
        // non-sequential, and the final line then marks r2 instead.
        r1 = FloatExtent{1, (!vx.single() && !vx.nonseq()) ? 1 : 0, x, x};
        if (shares_q) {
            r2 = FloatExtent{-1, 0, p, p};
            float_extent(ctx, r2);
        } else if (shares_p) {
            r2 = FloatExtent{1, 0, q, q};
            float_extent(ctx, r2);
        } else {
            FloatExtent r3{-1, 0, p, p};
            float_extent(ctx, r3);
            r2 = FloatExtent{1, 0, q, q};
            float_extent(ctx, r2);
            r2.flag = r2.flag | r3.flag;
            // The two seeks run outward from p and q. Starting at r3.last turns them into one
            // rightward extent that covers both.
            r2.start = r3.last;
        }
    }
    return mark_floating(ctx, r1.flag != 0 ? r2 : r1);
}

// Folds the tokens on both sides of x into the left one so that x can be taken out. Names 30 and
// 50 leave 80 on the left; the right token is freed and x links straight to the sync beyond it.
// Without a token on each side there is nothing to merge and the result is 1.
int merge_time_tokens(RuleContext* ctx, int s, std::uint32_t x) {
    const int n = stream_count_of(ctx);
    const SyncView v = sync_view(x, n);
    const std::uint32_t left = v.back(s);
    const std::uint32_t right = v.fwd(s);
    if (!is_token(left) || !is_token(right)) return 1;
    if (!stream_is_time(s)) return 0;
    alignas(8) std::uint8_t sum[kUnitScratch];
    const StreamDescriptor& d = stream_descriptor(s);
    // The sum is built in a copy because init_token_value overwrites the left token's record with
    // defaults before it reads the name.
    std::memcpy(sum, token_data(left), d.unit_size);
    TypedValue total{d.getters[0](sum), d.fields[0].type, 0};
    typed_add(total, token_name(s, right));
    init_token_value(s, token_data(left), total);
    const std::uint32_t far = token_right(right);
    v.set_fwd(s, far);
    sync_view(far, n).set_back(s, x);
    unit_free(ctx, right);
    return 1;
}

int delete_sync_from_stream(RuleContext* ctx, int s, std::uint32_t x) {
    const int n = stream_count_of(ctx);
    mark_structure_changed(ctx);
    EditScratch& e = ruvel_of(ctx).edit_scratch;
    e.stream = static_cast<std::uint8_t>(s);
    e.first = x;
    e.second = x;
    const SyncView v = sync_view(x, n);
    if (!v.on(s)) return 1;
    e.before_second = prev_sync_of_stream(ctx, x, s);
    e.after_first = next_sync_of_stream(ctx, x, s);
    // The begin and end syncs stay on every stream, and two tokens of a
    // stream without time cannot touch.
    if (is_end_sync(ctx, x)) return 0;
    if (is_token(v.back(s)) && is_token(v.fwd(s)) && !stream_is_time(s)) return 0;
    // After a merge x has a sync on its right, so delete_units can join the left token to it.
    merge_time_tokens(ctx, s, x);
    return delete_units(ctx, x, x);
}

// Empties the stream and, when initial_unit_flag is set, lays one token with the default unit's
// name from the begin sync to the end sync. A stream whose begin sync already links to the end
// sync needs no clearing.
int reset_stream(RuleContext* ctx, int s) {
    const RuvelHeader& h = ruvel_of(ctx);
    const int n = stream_count_of(ctx);
    if (sync_view(h.begin_sync, n).fwd(s) != h.end_sync) clear_between_syncs(ctx, s, h.begin_sync, h.end_sync);
    const StreamDescriptor& d = stream_descriptor(s);
    if (d.initial_unit_flag == 0) return 1;
    alignas(8) std::uint8_t unit[kUnitScratch];
    std::memcpy(unit, d.default_unit, d.unit_size);
    const TypedValue name{d.getters[0](unit), d.fields[0].type, static_cast<std::uint8_t>(d.fields[0].key_flag)};
    return create_token(ctx, s, h.begin_sync, h.end_sync, name);
}

int link_begin_end(RuleContext* ctx, int reset) {
    const RuvelHeader& h = ruvel_of(ctx);
    const int n = stream_count_of(ctx);
    const SyncView b = sync_view(h.begin_sync, n);
    const SyncView e = sync_view(h.end_sync, n);
    // The begin and end syncs lie on every stream, so neither may count as single; delete_units
    // frees syncs that do.
    b.prev_word() &= ~kSingleFlag;
    e.prev_word() &= ~kSingleFlag;
    for (int s = 0; s < n; ++s) {
        b.fwd_word(s) |= kPassBit;
        e.fwd_word(s) |= kPassBit;
        b.set_fwd(s, h.end_sync);
        e.set_back(s, h.begin_sync);
        if (reset != 0 && reset_stream(ctx, s) == 0) return 0;
    }
    b.set_next(h.end_sync);
    e.set_prev(h.begin_sync);
    // Every other sync is gone: answers about them must not be reused.
    sync_chain_generation_raise();
    return 1;
}

// Makes a real sync at distance c from sync h, leftward when c is negative. With a token of 100 to
// the left and c = -30, the old token keeps 70, the new sync follows it, and a new token of 30
// fills the space up to h. With c = 30 the order from h is 30, sync, 70. Without a token on that
// side only the new piece is made.
std::uint32_t split_at_pending(RuleContext* ctx, int s, std::uint32_t h, std::int32_t c) {
    const int n = stream_count_of(ctx);
    if (!stream_name_is_integer(s)) return 0;
    const SyncView v = sync_view(h, n);
    const std::uint32_t e = c < 0 ? v.back(s) : v.fwd(s);
    if (e == 0) return 0;
    const std::uint32_t sync = c < 0 ? insert_sync(ctx, s, e, h) : insert_sync(ctx, s, h, e);
    if (sync == 0) return 0;
    const std::int32_t part = c < 0 ? -c : c;
    if (is_token(e)) {
        const TypedValue name = token_name(s, e);
        // Subtracting as unsigned makes an extreme name value wrap instead of overflowing a signed
        // integer.
        const auto rest = static_cast<std::int32_t>(static_cast<std::uint32_t>(integer_value(name)) -
                                                    static_cast<std::uint32_t>(part));
        rebuild_with_name(s, e, rest);
    }
    std::int32_t slot32 = 0;
    std::int16_t slot16 = 0;
    const std::int16_t t = stream_name_type(s);
    TypedValue piece{t == kTypeInt32 ? static_cast<void*>(&slot32) : static_cast<void*>(&slot16), t, 0};
    set_integer_value(piece, part);
    const int made = c < 0 ? create_token(ctx, s, sync, h, piece) : create_token(ctx, s, h, sync, piece);
    return made != 0 ? sync : 0;
}

// Turns p into a resolved position on a sync. A position inside a token splits the token; a
// touching one moves to the outermost sync that collapse_left or collapse_right reaches on the
// given side. The overload without a side leaves a touching position where it is.
int realize_pta(RuleContext* ctx, Pta& p, Side side) {
    const int r = pta_position(ctx, p);
    if (r == kPtaInside) {
        const std::uint32_t sync = split_at_pending(ctx, p.stream, p.unit, p.move);
        if (sync == 0) return 0;
        p.unit = sync;
    } else if (r == kPtaTouching) {
        p.unit = side == Side::left ? collapse_left(ctx, p.stream, p.unit) : collapse_right(ctx, p.stream, p.unit);
    }
    pta_mark_resolved(p);
    return 1;
}

int realize_pta(RuleContext* ctx, Pta& p) {
    if (pta_resolved(p)) return 1;
    if (pta_position(ctx, p) == kPtaInside) {
        const std::uint32_t sync = split_at_pending(ctx, p.stream, p.unit, p.move);
        if (sync == 0) return 0;
        p.unit = sync;
    }
    pta_mark_resolved(p);
    return 1;
}

// Readies p for a test without editing the structure: an inside position is restated from the
// token's other end rather than split. Only a position that is neither touching, plain nor inside
// gives 1.
int resolve_pta_for_test(RuleContext* ctx, Pta& p, Side side) {
    if (pta_resolved(p)) return 0;
    const int r = pta_position(ctx, p);
    if (r == kPtaTouching || r == kPtaPlain) {
        pta_mark_resolved(p);
        return 0;
    }
    if (r != kPtaInside) return 1;
    const int n = stream_count_of(ctx);
    const int s = p.stream;
    const SyncView v = sync_view(p.unit, n);
    const std::uint32_t token = p.move < 0 && side == Side::left    ? v.back(s)
                                : p.move > 0 && side == Side::right ? v.fwd(s)
                                                                    : 0;
    // No token is found when the direction of the move and the side disagree, and p then stays as
    // it is.
    if (!is_token(token)) return 0;
    bool defined = true;
    const std::int32_t length = stream_name_is_integer(s) ? token_length(s, token, &defined) : 0;
    // The offset is counted again from the new unit. In a token of 100, a move of -30 becomes 70
    // from the left sync, and a move of 30 becomes -70 from the right sync. An undefined name has
    // no usable length, so the move is then kept.
    if (p.move < 0) {
        p.unit = token_left(token);
        if (defined && stream_name_is_integer(s)) p.move += length;
    } else {
        p.unit = token_right(token);
        if (defined && stream_name_is_integer(s)) p.move -= length;
    }
    return 0;
}

// Follows direct sync links leftward and, on time streams with integer names, also steps over
// tokens named 0, since they take no time. A token of 50 stops the walk at the sync on its right.
// At the step limit the sync reached so far is returned.
std::uint32_t collapse_left(RuleContext* ctx, int s, std::uint32_t x) {
    const int n = stream_count_of(ctx);
    const bool empty_tokens = stream_is_time(s) && stream_name_is_integer(s);
    StepCounter steps = step_counter(ctx);
    std::uint32_t at = x;
    for (;;) {
        const std::uint32_t u = sync_view(at, n).back(s);
        std::uint32_t to = 0;
        if (is_sync(u)) {
            to = u;
        } else if (is_token(u) && empty_tokens && integer_value(token_name(s, u)) == 0) {
            to = token_left(u);
        }
        if (to == 0) return at;
        if (!steps.step()) return at;
        at = to;
    }
}

std::uint32_t collapse_right(RuleContext* ctx, int s, std::uint32_t x) {
    const int n = stream_count_of(ctx);
    const bool empty_tokens = stream_is_time(s) && stream_name_is_integer(s);
    StepCounter steps = step_counter(ctx);
    std::uint32_t at = x;
    for (;;) {
        const std::uint32_t u = sync_view(at, n).fwd(s);
        std::uint32_t to = 0;
        if (is_sync(u)) {
            to = u;
        } else if (is_token(u) && empty_tokens && integer_value(token_name(s, u)) == 0) {
            to = token_right(u);
        }
        if (to == 0) return at;
        if (!steps.step()) return at;
        at = to;
    }
}

// Unlike collapse_left this stops at any token, even one named 0, and so finds the leftmost sync
// of an unbroken run of syncs. x itself comes back when a token or nothing lies to its left.
std::uint32_t sync_run_left(RuleContext* ctx, std::uint32_t x, int s) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    std::uint32_t at = x;
    for (std::uint32_t u = sync_view(at, n).back(s); is_sync(u); u = sync_view(at, n).back(s)) {
        if (!steps.step()) break;
        at = u;
    }
    return at;
}

std::uint32_t sync_run_right(RuleContext* ctx, std::uint32_t x, int s) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    std::uint32_t at = x;
    for (std::uint32_t u = sync_view(at, n).fwd(s); is_sync(u); u = sync_view(at, n).fwd(s)) {
        if (!steps.step()) break;
        at = u;
    }
    return at;
}

// Walks the chain rather than the stream, so x need not be on s. x itself is tested first;
// floating syncs are passed over because their place in the chain is uncertain. 0 means the chain
// or the step limit ran out.
std::uint32_t member_sync_along_chain(RuleContext* ctx, std::uint32_t x, int s, int backwards) {
    const int n = stream_count_of(ctx);
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t u = x; u != 0;) {
        const SyncView v = sync_view(u, n);
        if (v.on(s) && !v.floating()) return u;
        if (!steps.step()) return 0;
        u = backwards != 0 ? v.prev() : v.next();
    }
    return 0;
}

}  // namespace lorvana
