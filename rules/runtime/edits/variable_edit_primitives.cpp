#include "rules/runtime/edits/variable_edit_primitives.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "rules/runtime/backtracking/bssave_var.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/edits/insert_trace.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/edits/span_preparation.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/values/value_assign.h"

namespace lorvana {

namespace {

constexpr std::int32_t kDone = 0;
constexpr std::int32_t kNotPrepared = 1;

// The value a token is made from, with the room a converted value or a
// copied unit needs. Lives in the primitive's frame; trivially destructible
// because an abort leaves the frame by a jump.
struct TokenSource {
    alignas(8) std::uint8_t bytes[256];
    TypedValue value;
};
static_assert(std::is_trivially_destructible_v<TokenSource>);

bool stream_ok(RuleContext* ctx, int s) {
    if (s >= 0 && s < stream_count_of(ctx) && s < kStreamCount) return true;
    rule_abort(ctx);
    return false;
}

// The value to make a token of s from; false when the name's type has no
// scratch slot (no stream of the schema has such a name).
bool token_source(int s, void* variable, TokenSource& out) {
    const StreamDescriptor& d = stream_descriptor(s);
    const std::int16_t name_type = d.fields[0].type;
    const TypedValue v = resolve_ref(variable);
    std::memset(out.bytes, 0, sizeof out.bytes);
    if (cell_type(variable) >= 0) {
        if (v.type >= 0) {
            // The whole token: its unit as stream s has it, the bytes that
            // the variable's unit holds over s's default unit.
            std::memcpy(out.bytes, d.default_unit, d.unit_size);
            const std::uint32_t have = saved_length(v.type);
            if (v.data != nullptr) std::memcpy(out.bytes, v.data, std::min(have, d.unit_size));
            out.value = TypedValue{out.bytes, static_cast<std::int16_t>(s), 0};
        } else {
            // One field, taken as the name without conversion; the field's
            // own bytes only.
            if (v.data != nullptr) std::memcpy(out.bytes, v.data, saved_length(v.type));
            out.value = TypedValue{out.bytes, v.type, v.flag};
        }
        return true;
    }
    if (v.type == name_type) {
        out.value = v;
        return true;
    }
    if (name_type != kTypeByteEnum && name_type != kTypeWordEnum && name_type != kTypeInt16 &&
        name_type != kTypeInt32) {
        return false;
    }
    out.value = TypedValue{out.bytes, name_type, static_cast<std::uint8_t>(d.fields[0].key_flag)};
    assign_value(out.value, v);
    return true;
}

// Makes the token between lpta and rpta; aborts when it cannot.
std::int32_t put_token(RuleContext* ctx, int s, void* variable, bool traced) {
    TokenSource source;
    if (!token_source(s, variable, source)) {
        reset_field_selector(variable);
        rule_abort(ctx);
        return kNotPrepared;
    }
    if (traced) write_insert_trace(s, source.value, ctx->lpta.unit, ctx->rpta.unit);
    if (create_token(ctx, s, ctx->lpta.unit, ctx->rpta.unit, source.value) == 0) {
        reset_field_selector(variable);
        rule_abort(ctx);
        return kNotPrepared;
    }
    reset_field_selector(variable);
    return kDone;
}

}  // namespace

std::int32_t insert_2ptv(RuleContext* ctx, std::uint8_t s, void* variable, std::uint8_t mode) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    if (prepare_span(ctx, s, mode) != 0) {
        reset_field_selector(variable);
        return kNotPrepared;
    }
    return put_token(ctx, s, variable, true);
}

std::int32_t insert_lv(RuleContext* ctx, std::uint8_t s, void* variable, std::uint8_t share) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    if (open_left_of(ctx, s, share) == 0) {
        reset_field_selector(variable);
        rule_abort(ctx);
        return kNotPrepared;
    }
    return put_token(ctx, s, variable, false);
}

std::int32_t insert_rv(RuleContext* ctx, std::uint8_t s, void* variable, std::uint8_t share) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    if (open_right_of(ctx, s, share) == 0) {
        reset_field_selector(variable);
        rule_abort(ctx);
        return kNotPrepared;
    }
    return put_token(ctx, s, variable, false);
}

std::int32_t mark_v(RuleContext* ctx, std::uint8_t s, std::uint8_t k, void* variable, std::uint8_t mode) {
    if (!stream_ok(ctx, s)) return kNotPrepared;
    if (prepare_span(ctx, s, mode) != 0) {
        reset_field_selector(variable);
        return kNotPrepared;
    }
    const TypedValue v = resolve_ref(variable);
    const FieldDescriptor* f = field_descriptor(s, k);
    if (f != nullptr && v.data != nullptr && v.type == f->type) mark_span(ctx, s, k, v.data);
    reset_field_selector(variable);
    return kDone;
}

}  // namespace lorvana
