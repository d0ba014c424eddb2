/*
 * Carries out the edits that rule bodies request on the stretch between the context's two
 * pointers, lpta and rpta. A typical call checks the stream number, prepares the span, which may
 * move or realise the pointers, and then hands the change to the structure or value code, which
 * reads the pointers from the context again. The order matters, because units read before
 * preparation may be out of date. Failures are reported in two ways: span primitives answer a
 * code, while one-sided insertions and projections also abort the rules.
 */
#include "rules/runtime/edits/edit_primitives.h"

#include <cstring>

#include "rules/runtime/edits/encoded_values.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/projections.h"
#include "rules/runtime/structure/pta_position.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/edits/span_preparation.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {

namespace {

// These codes belong to the span primitives and projections. insert_l and insert_r pass on the
// insertion's own answer, where 1 means success, so there the abort is what marks a failure.
constexpr std::int32_t kDone = 0;
constexpr std::int32_t kNotPrepared = 1;
constexpr std::int32_t kTypedInsertFailed = 245;

// Stream numbers come from the compiled bodies; one that names no stream
// stops the rules rather than index past the tables.
bool stream_ok(RuleContext* ctx, int s) {
    // The number must fit both the stream count of the running language and the fixed table size
    // kStreamCount.
    if (s >= 0 && s < stream_count_of(ctx) && s < kStreamCount) return true;
    rule_abort(ctx);
    return false;
}

std::int32_t insert_2pt_elements(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                                 std::uint8_t mode, std::int16_t element_type) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    // Preparation comes first because insert_values takes its ends from lpta and rpta.
    if (prepare_span(ctx, s, mode) != 0) return kNotPrepared;
    insert_values(ctx, s, string, count, element_type);
    return kDone;
}

// Marks field k of the span when the field has the type; 0 or 1 as the
// mark primitives answer.
std::int32_t mark_typed(RuleContext* ctx, std::uint8_t s, std::uint8_t k, const void* value, std::uint8_t mode,
                        std::int16_t type) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    if (prepare_span(ctx, s, mode) != 0) return kNotPrepared;
    // The type test follows the preparation, so a field that is missing or of another type still
    // leaves the span prepared and answers 0. The test also protects the setter, which reads as
    // many bytes from `value` as the field's type needs.
    const FieldDescriptor* f = field_descriptor(s, k);
    if (f != nullptr && f->type == type) mark_span(ctx, s, k, value);
    return kDone;
}

}  // namespace

// Follows the links of s from lpta's unit, setting the field in tokens and passing over syncs. It
// halts at rpta's unit, the last sync, a null link or the step limit. Neither s nor k is checked
// here, so callers must do that first.
void mark_span(RuleContext* ctx, int s, int k, const void* value) {
    const int n = stream_count_of(ctx);
    const std::uint32_t to = ctx->rpta.unit;
    const std::uint32_t end = last_sync(ctx);
    const FieldSetter set = stream_descriptor(s).setters[k];
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (std::uint32_t u = ctx->lpta.unit; u != 0 && u != to && u != end;) {
        if (!steps.step()) break;
        if (is_token(u)) {
            set(token_data(u), value);
            u = token_right(u);
        } else {
            u = sync_view(u, n).fwd(s);
        }
    }
    // Set even if the walk met no token.
    mark_structure_changed(ctx);
}

std::int32_t insert_2pt_s(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                          std::uint8_t mode) {
    // Answers 0 whatever the insertion answered: the rule bodies test only
    // whether the span could be prepared.
    return insert_2pt_elements(ctx, s, count, string, mode, kTypeByteEnum);
}

// Six bytes make three elements, since insert_values divides the count by the element size.
std::int32_t insert_2pt_i(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                          std::uint8_t mode) {
    return insert_2pt_elements(ctx, s, count, string, mode, kTypeInt16);
}

std::int32_t insert_2pt_w(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                          std::uint8_t mode) {
    return insert_2pt_elements(ctx, s, count, string, mode, kTypeWordEnum);
}

// Elements take four bytes here, so a count of 8 inserts two tokens.
std::int32_t insert_2pt_lng(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                            std::uint8_t mode) {
    return insert_2pt_elements(ctx, s, count, string, mode, kTypeInt32);
}

std::int32_t insert_2pt_typed(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                              std::uint8_t mode) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    if (prepare_span(ctx, s, mode) != 0) return kNotPrepared;
    // Unlike the untyped forms, this one lets the caller tell a failed insertion (245) from a span
    // that could not be prepared (1).
    return insert_value_string(ctx, s, string, count) != 0 ? kDone : kTypedInsertFailed;
}

std::int32_t insert_l(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                      std::uint8_t share) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    // Opening the gap sets the pointers that insert_value_string then fills between, so it has to
    // succeed first.
    if (open_left_of(ctx, s, share) == 0) {
        rule_abort(ctx);
        return kNotPrepared;
    }
    const int done = insert_value_string(ctx, s, string, count);
    // The gap opened above is not closed again when the string cannot be inserted.
    if (done == 0) rule_abort(ctx);
    return done;
}

std::int32_t insert_r(RuleContext* ctx, std::uint8_t s, std::uint8_t count, const std::uint8_t* string,
                      std::uint8_t share) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    // Mirror of insert_l: the gap opens to the right of lpta.
    if (open_right_of(ctx, s, share) == 0) {
        rule_abort(ctx);
        return kNotPrepared;
    }
    const int done = insert_value_string(ctx, s, string, count);
    if (done == 0) rule_abort(ctx);
    return done;
}

std::int32_t delete_2pt(RuleContext* ctx, std::uint8_t s, std::uint8_t mode) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    if (prepare_span(ctx, s, mode) != 0) return kNotPrepared;
    // Clears between the units as they stand after preparation.
    clear_between_syncs(ctx, s, ctx->lpta.unit, ctx->rpta.unit);
    return kDone;
}

std::int32_t delete_1pt(RuleContext* ctx, std::uint8_t s) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    // A pointer that cannot be realised, or has no unit, leaves the stream alone; the answer is
    // still 0 and the rules go on.
    if (realize_pta(ctx, ctx->lpta) != 0 && ctx->lpta.unit != 0) delete_sync_from_stream(ctx, s, ctx->lpta.unit);
    return kDone;
}

std::int32_t mark_s(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::uint8_t value, std::uint8_t mode) {
    // The address of the parameter is enough, because the value is used before this call returns.
    return mark_typed(ctx, s, k, &value, mode, kTypeByteEnum);
}

std::int32_t mark_i(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::int32_t value, std::uint8_t mode) {
    // Narrowed into a 16-bit local so that the setter finds the low half at the address whatever
    // the byte order; 40000 is stored as -25536.
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return mark_typed(ctx, s, k, &low, mode, kTypeInt16);
}

// Keeps the low 16 bits unsigned, so 65537 is stored as 1.
std::int32_t mark_w(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::int32_t value, std::uint8_t mode) {
    const auto low = static_cast<std::uint16_t>(value);
    return mark_typed(ctx, s, k, &low, mode, kTypeWordEnum);
}

std::int32_t mark_lng(RuleContext* ctx, std::uint8_t s, std::uint8_t k, std::int32_t value, std::uint8_t mode) {
    return mark_typed(ctx, s, k, &value, mode, kTypeInt32);
}

std::int32_t proj_def(RuleContext* ctx, std::uint8_t s) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    // The tests rely on their order: realising may change lpta's unit, which is then checked for
    // null before it is projected.
    if (realize_pta(ctx, ctx->lpta) == 0 || ctx->lpta.unit == 0 || sync_project(ctx, ctx->lpta.unit, s) == 0) {
        rule_abort(ctx);
        return kNotPrepared;
    }
    return kDone;
}

// A count of 0 succeeds with null arguments and leaves lpta as it was. A failure part of the way
// through the list stops there, and projections already made stay.
std::int32_t proj_def_mult(RuleContext* ctx, std::uint8_t count, const std::uint8_t* streams, const void* pointer) {
    if (count > 0 && (streams == nullptr || pointer == nullptr)) {
        rule_abort(ctx);
        return kNotPrepared;
    }
    for (int i = 0; i < count; ++i) {
        if (!stream_ok(ctx, streams[i])) return kNotPrepared;
        // A pointer cell: {i16 type, i16 reserved, u32 unit}.
        std::uint32_t unit = 0;
        std::memcpy(&unit, static_cast<const std::uint8_t*>(pointer) + 4, sizeof unit);
        // The cell names a unit and no offset, so the move is cleared and the pointer marked
        // resolved; an old move would otherwise remain.
        ctx->lpta.unit = unit;
        ctx->lpta.move = 0;
        pta_mark_resolved(ctx->lpta);
        if (unit == 0 || sync_project(ctx, unit, streams[i]) == 0) {
            rule_abort(ctx);
            return kNotPrepared;
        }
    }
    return kDone;
}

std::int32_t proj_r(RuleContext* ctx, std::uint8_t s) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    // Realises lpta alone; rpta's unit is passed on as it stands.
    if (realize_pta(ctx, ctx->lpta) == 0 || project_right(ctx, ctx->rpta.unit, ctx->lpta.unit, s) == 0) {
        rule_abort(ctx);
        return kNotPrepared;
    }
    return kDone;
}

std::int32_t proj_l(RuleContext* ctx, std::uint8_t s) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    // Here rpta is the pointer realised, and lpta's unit is taken as it stands.
    if (realize_pta(ctx, ctx->rpta) == 0 || project_left(ctx, ctx->rpta.unit, ctx->lpta.unit, s) == 0) {
        rule_abort(ctx);
        return kNotPrepared;
    }
    return kDone;
}

// A query that can also change p: touching and plain positions are marked resolved at once. A
// position inside a token answers 1 but leaves p unresolved, so the caller still has to realise
// it.
std::int32_t pta_resolvable(RuleContext* ctx, Pta& p) {
    if (pta_resolved(p)) return 1;
    switch (pta_position(ctx, p)) {
        case kPtaTouching:
        case kPtaPlain:
            pta_mark_resolved(p);
            return 1;
        case kPtaInside:
            return 1;
        default:
            return 0;
    }
}

std::int32_t realize_pta_pending(RuleContext* ctx, Pta& p, std::uint8_t side) {
    if (pta_resolved(p)) return 1;
    // Every side value other than 1 means right.
    return realize_pta(ctx, p, side == 1 ? Side::left : Side::right);
}

std::int32_t realize_pta_pending(RuleContext* ctx, Pta& p) { return realize_pta(ctx, p); }

// Changes one link of x only; the caller must set the matching link on the neighbour, or forward
// and backward walks will disagree.
void sync_link_back(RuleContext* ctx, std::uint32_t x, int s, std::uint32_t unit) {
    sync_view(x, stream_count_of(ctx)).set_back(s, unit);
}

void sync_link_forward(RuleContext* ctx, std::uint32_t x, int s, std::uint32_t unit) {
    sync_view(x, stream_count_of(ctx)).set_fwd(s, unit);
}

std::int32_t unit_print_number(RuleContext* ctx, std::uint32_t unit) {
    // Null is answered before the pool is consulted, as it has no number there.
    if (unit == 0) return -1;
    return unit_number(ctx, unit, ruvel_of(ctx).sync_size);
}

}  // namespace lorvana
