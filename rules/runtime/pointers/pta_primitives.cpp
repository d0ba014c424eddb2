/*
 * Loads, moves, resolves and stores the context's two stream pointers, lpta and rpta. Loading from
 * a pointer variable resolves a pointer at once; loading a number or a snap leaves it pending
 * until a later move, context step or store has pta_position settle it. The lpta_ and rpta_
 * functions only choose the pointer, the direction and the options for helpers that both share.
 * Plain moves and context steps call rule_abort on input they cannot use, where the tested forms
 * just answer 1. Inward is towards the other end of the span: right for lpta, left for rpta.
 */
#include "rules/runtime/pointers/pta_primitives.h"

#include <cstring>

#include "rules/runtime/backtracking/bssave_var.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/values/value_assign.h"

namespace lorvana {

namespace {

// The side that is inward for each pointer.
constexpr Side kLptaInward = Side::right;
constexpr Side kRptaInward = Side::left;

// Stream numbers come from the compiled bodies; a number that is no
// stream would index past a sync's links, so it aborts (the tested forms
// answer 1).
bool is_stream(RuleContext* ctx, std::uint8_t s) { return s < stream_count_of(ctx); }

// A token's length along s: its name on an integer-named stream, else 0.
std::int32_t token_length_of(int s, std::uint32_t token) {
    if (!stream_name_is_integer(s)) return 0;
    const StreamDescriptor& d = stream_descriptor(s);
    return integer_value(TypedValue{d.getters[0](token_data(token)), d.fields[0].type, 0});
}

// For a pointer touching a run of coincident syncs: picks the end of the run that lies on the
// given side, so that the span does not take in the run.
std::uint32_t move_inward(RuleContext* ctx, const Pta& p, Side side) {
    return side == Side::right ? collapse_right(ctx, p.stream, p.unit) : collapse_left(ctx, p.stream, p.unit);
}

// Clears any pending move or snap along with setting the unit; the stream number stays as it was,
// since a resolved pointer stands on its unit alone.
std::int32_t load_from(Pta& p, const void* variable) {
    p.unit = pointer_cell_unit(variable);
    p.move = 0;
    p.state = kPtaResolved;
    return 0;
}

// The variable's value as a move: integers as they are, fixed point / 10000.
std::int32_t load_move(RuleContext* ctx, Pta& p, std::uint8_t s, void* variable, bool fixed_allowed) {
    const TypedValue v = resolve_ref(variable);
    // Comes after resolve_ref, which has to see the selector first, and before the checks, so the
    // selector is reset on the failing paths too.
    reset_field_selector(variable);
    if (!is_stream(ctx, s)) {
        rule_abort(ctx);
        return 1;
    }
    std::int32_t move = 0;
    if (is_integer_type(v.type) && v.data != nullptr) {
        move = integer_value(v);
    } else if (fixed_allowed && v.type == kTypeFixed && v.data != nullptr) {
        std::int32_t fixed;
        std::memcpy(&fixed, v.data, 4);
        move = fixed_to_int(fixed);
    } else {
        rule_abort(ctx);
        return 1;
    }
    // Reached only with a usable value, so an abort above leaves the pointer unchanged. The unit
    // is not touched here: the move is applied when the pointer is positioned.
    p.stream = s;
    p.move = move;
    p.state = kPtaPending;
    return 0;
}

std::int32_t load_number(RuleContext* ctx, Pta& p, std::uint8_t s, std::int32_t v) {
    if (!is_stream(ctx, s)) {
        rule_abort(ctx);
        return 0;
    }
    p.stream = s;
    p.state = kPtaPending;
    // On a stream whose name is not an integer the number is dropped and the earlier move stays in
    // place.
    if (stream_name_is_integer(s)) p.move = v;
    // The answer is derived from the stream's name type and is not a success code; 0 is what the
    // aborting path gives.
    return stream_name_type(s) + 4;
}

std::int32_t snap(RuleContext* ctx, Pta& p, std::uint8_t s, std::uint8_t bit) {
    if (!is_stream(ctx, s)) {
        rule_abort(ctx);
        return 1;
    }
    p.stream = s;
    // The snap direction travels as an extra bit beside the pending one, and assigning the whole
    // state drops a direction set earlier.
    p.state = static_cast<std::uint8_t>(kPtaPending | bit);
    return 0;
}

// Storing needs a real unit, because a pointer variable has no room for an offset. A pointer that
// rests inside a token therefore splits the token there and takes the new sync; when the split
// gives none, the unit found by pta_position is stored.
std::int32_t store_into(RuleContext* ctx, Pta& p, void* variable) {
    if (!pta_resolved(p)) {
        if (pta_position(ctx, p) == kPtaInside) {
            const std::uint32_t sync = split_at_pending(ctx, p.stream, p.unit, p.move);
            if (sync != 0) p.unit = sync;
        }
        pta_mark_resolved(p);
    }
    // The old value has to be saved before the next line overwrites it, or backtracking would
    // restore the new one.
    if (rule_state_of(ctx).undo_saving != 0) bssave_var(ctx, resolve_ref(variable));
    set_pointer_cell_unit(variable, p.unit);
    return 0;
}

std::int32_t move_gaps(RuleContext* ctx, Pta& p, std::uint8_t s, Side side) {
    if (!pta_resolved(p)) {
        // The outcome is not looked at: the pointer is resolved at whatever unit positioning left,
        // even inside a token, and only a zero unit is refused below.
        pta_position(ctx, p);
        pta_mark_resolved(p);
    }
    if (p.unit == 0 || !is_stream(ctx, s)) {
        rule_abort(ctx);
        return 1;
    }
    p.unit = side == Side::left ? sync_run_left(ctx, p.unit, s) : sync_run_right(ctx, p.unit, s);
    return 0;
}

std::int32_t tested_move_gaps(RuleContext* ctx, Pta& p, std::uint8_t s, Side inward, Side side) {
    // Resolving runs first, so an answer of 1 for a zero unit or a bad stream can come after p has
    // already changed. Unlike move_gaps, a place inside a token is refused.
    if (pta_resolve_snap(ctx, p, inward) != 0 || p.unit == 0 || !is_stream(ctx, s)) return 1;
    p.unit = side == Side::left ? sync_run_left(ctx, p.unit, s) : sync_run_right(ctx, p.unit, s);
    return 0;
}

// Keeps a unit that s already runs through, else steps to the nearest sync of s on that side.
// Callers check first that the unit is not zero and that s is a stream, as both are used to read
// links.
void to_context(RuleContext* ctx, Pta& p, std::uint8_t s, Side side) {
    if (!sync_view(p.unit, stream_count_of(ctx)).on(s)) p.unit = sync_neighbour(ctx, side, 1, p.unit, s);
}

std::int32_t context_of(RuleContext* ctx, Pta& p, std::uint8_t s, Side side) {
    if (!pta_resolved(p)) {
        const int r = pta_position(ctx, p);
        if (r == kPtaFailed || r == kPtaOffEnd) {
            rule_abort(ctx);
            return 1;
        }
        // A pointer inside a token stays pending, since resolving it would lose its offset.
        if (r != kPtaInside) pta_mark_resolved(p);
    }
    if (p.unit == 0 || !is_stream(ctx, s)) {
        rule_abort(ctx);
        return 1;
    }
    to_context(ctx, p, s, side);
    return 0;
}

std::int32_t tested_context_of(RuleContext* ctx, Pta& p, std::uint8_t s, Side side) {
    if (!pta_resolved(p)) {
        const int r = pta_position(ctx, p);
        if (r == kPtaFailed || r == kPtaOffEnd) return 1;
        if (r == kPtaInside) {
            // Re-based on the containing token: a positive offset from its
            // left sync (left side), a negative one from its right sync.
            const SyncView v = sync_view(p.unit, stream_count_of(ctx));
            // In a token of length 80, a move of -30 from the right sync becomes +50 from the left
            // sync, which is the same point.
            if (side == Side::left && p.move < 0 && is_token(v.back(p.stream))) {
                const std::uint32_t token = v.back(p.stream);
                p.unit = token_left(token);
                p.move += token_length_of(p.stream, token);
            } else if (side == Side::right && p.move > 0 && is_token(v.fwd(p.stream))) {
                const std::uint32_t token = v.fwd(p.stream);
                p.unit = token_right(token);
                p.move -= token_length_of(p.stream, token);
            }
        } else {
            pta_mark_resolved(p);
        }
    }
    // Checked after positioning, because a pending pointer's unit is only known then.
    if (p.unit == 0 || !is_stream(ctx, s)) return 1;
    to_context(ctx, p, s, side);
    return 0;
}

}  // namespace

std::uint32_t pointer_cell_unit(const void* cell) {
    std::uint32_t unit;
    std::memcpy(&unit, static_cast<const std::uint8_t*>(cell) + kCellValueAt, 4);
    return unit;
}

void set_pointer_cell_unit(void* cell, std::uint32_t unit) {
    std::memcpy(static_cast<std::uint8_t*>(cell) + kCellValueAt, &unit, 4);
}

// Answers 0 when p is resolved and 1 when it is not. A place inside a token or off the end gives
// 1, with p still pending but already repositioned by pta_position.
std::int32_t pta_resolve_snap(RuleContext* ctx, Pta& p, Side side) {
    if (pta_resolved(p)) return 0;
    const int r = pta_position(ctx, p);
    if (r != kPtaTouching && r != kPtaPlain) return 1;
    if (r == kPtaTouching) p.unit = move_inward(ctx, p, side);
    pta_mark_resolved(p);
    return 0;
}

// The answers run the other way from pta_resolve_snap: 1 means usable, 0 means failed or off the
// end. A place inside a token also gives 1 and stays pending, so callers that need a sync must
// still check pta_resolved.
std::int32_t pta_resolve_keep(RuleContext* ctx, Pta& p, Side side) {
    if (pta_resolved(p)) return 1;
    const int r = pta_position(ctx, p);
    if (r == kPtaFailed || r == kPtaOffEnd) return 0;
    if (r == kPtaInside) return 1;
    if (r == kPtaTouching) p.unit = move_inward(ctx, p, side);
    pta_mark_resolved(p);
    return 1;
}

// Ignores how positioning went and answers 1 regardless, so the caller learns nothing of a failure
// from it.
std::int32_t pta_resolve(RuleContext* ctx, Pta& p) {
    pta_position(ctx, p);
    pta_mark_resolved(p);
    return 1;
}

// Accepts the same places as pta_resolve_snap but stays on the sync that positioning found,
// without moving to an end of a touching run.
std::int32_t pta_resolve_test(RuleContext* ctx, Pta& p) {
    if (pta_resolved(p)) return 0;
    const int r = pta_position(ctx, p);
    if (r != kPtaTouching && r != kPtaPlain) return 1;
    pta_mark_resolved(p);
    return 0;
}

std::int32_t span_resolve(RuleContext* ctx) {
    Pta& l = ctx->lpta;
    Pta& r = ctx->rpta;
    // The left pointer is handled first; if it fails, the right one is not positioned at all.
    if (pta_resolve_keep(ctx, l, kLptaInward) == 0 || pta_resolve_keep(ctx, r, kRptaInward) == 0) return 0;
    const int n = stream_count_of(ctx);
    // A left end still pending lies inside a token. With a positive move its unit is the sync
    // before that token, so it goes to the token's right sync; with a negative move the unit is
    // already on that side. The partly covered token thus falls outside the span.
    if (!pta_resolved(l) && l.move > 0) {
        const std::uint32_t token = sync_view(l.unit, n).fwd(l.stream);
        if (is_token(token)) l.unit = token_right(token);
    }
    // The same for the right end, which falls back to the left sync of the token it lies in.
    if (!pta_resolved(r) && r.move < 0) {
        const std::uint32_t token = sync_view(r.unit, n).back(r.stream);
        if (is_token(token)) r.unit = token_left(token);
    }
    return 1;
}

std::int32_t lpta_loadp(RuleContext* ctx, void* variable) { return load_from(ctx->lpta, variable); }
std::int32_t lpta_loadpn(RuleContext* ctx, void* variable) { return load_from(ctx->lpta, variable); }
std::int32_t rpta_loadp(RuleContext* ctx, void* variable) { return load_from(ctx->rpta, variable); }
std::int32_t rpta_loadpn(RuleContext* ctx, void* variable) { return load_from(ctx->rpta, variable); }
std::int32_t lpta_rpta_loadp(RuleContext* ctx, void* left, void* right) {
    load_from(ctx->lpta, left);
    return load_from(ctx->rpta, right);
}

// Takes fixed-point variables as well as integers; rpta_loadv passes false, so there a fixed-point
// variable aborts.
std::int32_t lpta_loadv(RuleContext* ctx, std::uint8_t s, void* variable) {
    return load_move(ctx, ctx->lpta, s, variable, true);
}
std::int32_t rpta_loadv(RuleContext* ctx, std::uint8_t s, void* variable) {
    return load_move(ctx, ctx->rpta, s, variable, false);
}
// The 16-bit number is widened with its sign, after which this form and the _w form behave alike.
std::int32_t lpta_loadi(RuleContext* ctx, std::uint8_t s, std::int16_t v) { return load_number(ctx, ctx->lpta, s, v); }
std::int32_t rpta_loadi(RuleContext* ctx, std::uint8_t s, std::int16_t v) { return load_number(ctx, ctx->rpta, s, v); }
std::int32_t lpta_loadi_w(RuleContext* ctx, std::uint8_t s, std::int32_t v) { return load_number(ctx, ctx->lpta, s, v); }
std::int32_t rpta_loadi_w(RuleContext* ctx, std::uint8_t s, std::int32_t v) { return load_number(ctx, ctx->rpta, s, v); }

std::int32_t lpta_snapl(RuleContext* ctx, std::uint8_t s) { return snap(ctx, ctx->lpta, s, kPtaSnapLeft); }
std::int32_t rpta_snapl(RuleContext* ctx, std::uint8_t s) { return snap(ctx, ctx->rpta, s, kPtaSnapLeft); }
std::int32_t lpta_snapr(RuleContext* ctx, std::uint8_t s) { return snap(ctx, ctx->lpta, s, kPtaSnapRight); }
std::int32_t rpta_snapr(RuleContext* ctx, std::uint8_t s) { return snap(ctx, ctx->rpta, s, kPtaSnapRight); }

std::int32_t lpta_storep(RuleContext* ctx, void* variable) { return store_into(ctx, ctx->lpta, variable); }
std::int32_t rpta_storep(RuleContext* ctx, void* variable) { return store_into(ctx, ctx->rpta, variable); }

std::int32_t lpta_movel(RuleContext* ctx, std::uint8_t s) { return move_gaps(ctx, ctx->lpta, s, Side::left); }
std::int32_t lpta_mover(RuleContext* ctx, std::uint8_t s) { return move_gaps(ctx, ctx->lpta, s, Side::right); }
std::int32_t rpta_movel(RuleContext* ctx, std::uint8_t s) { return move_gaps(ctx, ctx->rpta, s, Side::left); }
std::int32_t rpta_mover(RuleContext* ctx, std::uint8_t s) { return move_gaps(ctx, ctx->rpta, s, Side::right); }

// The two sides are separate: a touching lpta first goes to the right end of its run, and only
// then moves left along s.
std::int32_t lpta_tstmovel(RuleContext* ctx, std::uint8_t s) {
    return tested_move_gaps(ctx, ctx->lpta, s, kLptaInward, Side::left);
}
std::int32_t lpta_tstmover(RuleContext* ctx, std::uint8_t s) {
    return tested_move_gaps(ctx, ctx->lpta, s, kLptaInward, Side::right);
}
std::int32_t rpta_tstmovel(RuleContext* ctx, std::uint8_t s) {
    return tested_move_gaps(ctx, ctx->rpta, s, kRptaInward, Side::left);
}
std::int32_t rpta_tstmover(RuleContext* ctx, std::uint8_t s) {
    return tested_move_gaps(ctx, ctx->rpta, s, kRptaInward, Side::right);
}

// The side here is the direction in which a sync of s is looked for, not the pointer's inward
// side, so both pointers can go either way.
std::int32_t lpta_ctxtl(RuleContext* ctx, std::uint8_t s) { return context_of(ctx, ctx->lpta, s, Side::left); }
std::int32_t lpta_ctxtr(RuleContext* ctx, std::uint8_t s) { return context_of(ctx, ctx->lpta, s, Side::right); }
std::int32_t rpta_ctxtl(RuleContext* ctx, std::uint8_t s) { return context_of(ctx, ctx->rpta, s, Side::left); }
std::int32_t rpta_ctxtr(RuleContext* ctx, std::uint8_t s) { return context_of(ctx, ctx->rpta, s, Side::right); }

std::int32_t lpta_tstctxtl(RuleContext* ctx, std::uint8_t s) { return tested_context_of(ctx, ctx->lpta, s, Side::left); }
std::int32_t lpta_tstctxtr(RuleContext* ctx, std::uint8_t s) { return tested_context_of(ctx, ctx->lpta, s, Side::right); }
std::int32_t rpta_tstctxtl(RuleContext* ctx, std::uint8_t s) { return tested_context_of(ctx, ctx->rpta, s, Side::left); }
std::int32_t rpta_tstctxtr(RuleContext* ctx, std::uint8_t s) { return tested_context_of(ctx, ctx->rpta, s, Side::right); }

}  // namespace lorvana
