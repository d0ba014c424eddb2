/*
 * Carries out what a compiled rule body needs at run time: its frame, its parameters and locals,
 * access to variables, and backtracking. A body calls open first, since the other steps work
 * through the frame it takes, then enters, and sets up its local cells with bind, numeric_local or
 * token_local before using them. Values reach cells as region words, mostly through the runtime's
 * own functions. With LORVANA_TEST_HOOKS, ill-fitting bindings and reads are reported through
 * slip, which names the procedure and aborts the rule.
 */
#include "rules/program/rule_body.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/region/region.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/dispatch/body_protocol.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/dispatch/symbol_call.h"

namespace lorvana {

// The body protocol calls its own rows directly while they hold the
// functions and masks it expects; a row that moved would quietly send every
// procedure's entry and exit the table's slower way.
consteval bool protocol_row_is(std::uint32_t row, std::string_view name, std::uint32_t mask) {
    return symbol_named(name) == row && kSymbolRows[row].mask == mask;
}
static_assert(protocol_row_is(kProtocolRowVentproc, "ventproc", kProtocolMaskVentproc));
static_assert(protocol_row_is(kProtocolRowGetParm, "get_parm", kProtocolMaskGetParm));
static_assert(protocol_row_is(kProtocolRowVretproc, "vretproc", kProtocolMaskVretproc));
static_assert(protocol_row_is(kProtocolRowSucceed, "succeed", kProtocolMaskSucceed));

// Keeps the shape for later: local_size finds the argument words, arguments bounds them and
// procedure names the body in messages. After false there is no frame, and the methods that use it
// must not be called.
bool RuleBody::open(RuleContext* ctx, const std::uint32_t* args, std::int32_t count, BodyShape shape) {
    ctx_ = ctx;
    context_word_ = region_value(ctx);
    local_size_ = shape.local_size;
    procedure_ = shape.procedure;
    arguments_ = shape.arguments;
    frame_ = body_frame_take(ctx, args, count, shape.arguments, shape.local_size);
    return frame_ != nullptr;
}

bool RuleBody::enter() { return body_enter(ctx_, frame_) == 0; }

void RuleBody::bind(Local slot, std::uint32_t argument) {
#ifdef LORVANA_TEST_HOOKS
    // An argument past the procedure's count would read a word beyond the
    // caller's: check it before reading.
    if (argument == 0 || argument >= arguments_) {
        // Arguments are numbered from 1 and arguments_ counts word 0 as well, so a value of 3
        // prints as "takes 2 arguments" and 2 as "takes 1 argument".
        slip("binds local %u to argument %u, but takes %u argument%s", static_cast<unsigned>(slot.number),
             static_cast<unsigned>(argument), static_cast<unsigned>(arguments_ - 1), arguments_ == 2 ? "" : "s");
        return;
    }
#endif
    const std::uint32_t caller_cell = frame_argument_words(frame_, local_size_)[argument];
#ifdef LORVANA_TEST_HOOKS
    if (!binding_fits(slot, argument, caller_cell)) return;
#endif
    body_bind_parameter(ctx_, context_word_, frame_->locals + slot.offset, caller_cell, slot.type);
    // Numbers and unit references have negative types, while a token's type is its stream number,
    // so the sign alone tells them apart.
    if (slot.type >= 0) {
        // get_parm converts numbers and unit references only: a token
        // parameter is the caller's token copied whole.
        token_local(slot);
        run<"copyvar", &lorvana::copyvar>(word(slot), RegionWord{caller_cell});
    }
}

// A 16-bit cell keeps its value in the short, so clearing that is enough; the wider kinds keep
// theirs in the 32-bit word at kCellValueAt.
void RuleBody::numeric_local(Local slot) {
    std::uint8_t* cell = frame_->locals + slot.offset;
    cell_write16(cell, slot.type);
    cell_write16(cell + kCellShortAt, 0);
    if (slot.type != kTypeInt16) cell_write32(cell + kCellValueAt, 0);
}

// Writes only the 4-byte head, stream and selector; the unit bytes after it stay as they were
// until something is copied in.
void RuleBody::token_local(Local slot) {
    std::uint8_t* cell = frame_->locals + slot.offset;
    cell_write16(cell, slot.type);
    cell_write16(cell + kCellShortAt, kWholeToken);
}

// Runs copyvar the opposite way to bind, with the caller's cell as the destination. Expects an
// argument number that bind would accept.
void RuleBody::write_back(Local slot, std::uint32_t argument) {
    const std::uint32_t caller_cell = frame_argument_words(frame_, local_size_)[argument];
    run<"copyvar", &lorvana::copyvar>(RegionWord{caller_cell}, word(slot));
}

Label RuleBody::backtrack(std::int32_t depth) {
    // The depth goes into the frame because the function is handed the region address of that
    // word, not the number itself. Its result is the label to go on from.
    frame_->backtrack_depth = depth;
    return static_cast<Label>(
        run<"backtrack_function", &lorvana::backtrack_function>(RegionWord{region_value(&frame_->backtrack_depth)}));
}

std::int32_t RuleBody::read(Var v) {
    void* at = cell(v);
    const TypedValue t = resolve_ref(at);
    const std::int32_t value = integer_value(t);
    // Reset only after the value is out, so that a field chosen for this read does not carry over
    // to the next use of the cell.
    reset_field_selector(at);
#ifdef LORVANA_TEST_HOOKS
    if (t.data == nullptr || !is_integer_type(t.type)) wrong_read(v, t.type, "a number");
#endif
    return value;
}

std::int32_t RuleBody::read_fixed(Var v) {
    void* at = cell(v);
    const TypedValue t = resolve_ref(at);
    std::int32_t value = 0;
    // Another type or null data yields 0. The 32 bits are returned as stored, with no scaling.
    if (t.type == kTypeFixed && t.data != nullptr) std::memcpy(&value, t.data, sizeof value);
    reset_field_selector(at);
#ifdef LORVANA_TEST_HOOKS
    if (t.data == nullptr || t.type != kTypeFixed) wrong_read(v, t.type, "a fixed-point number");
#endif
    return value;
}

void RuleBody::assign(Var v, std::int32_t value) {
    // Runs before the cell is resolved, so the value goes to wherever the cell leads after this
    // call.
    c_assvar(v);
    void* at = cell(v);
    set_integer_value(resolve_ref(at), value);
    reset_field_selector(at);
}

RuleBody::RegionWord RuleBody::word(Constant c) {
    const LanguageRecord& language = required_language();
    // The record points to the table's pointer, so either level may be null. Those cases and an
    // index at or past the count give word 0, the same as a constant without a string.
    const std::uint32_t* table = language.constant_values == nullptr ? nullptr : *language.constant_values;
    if (table == nullptr || c.index >= language.constant_count) return {0};
    return {table[c.index]};
}

namespace {

// Set by binding_fits and kept, per thread, until the next refusal or clear_refused_binding.
thread_local RefusedBinding last_refused;

// What a cell of type `type` is, for a message.
const char* kind_name(std::int16_t type) {
    switch (type) {
        case kTypeUnitRef: return "a pointer";
        case kTypeInt16: return "a short";
        case kTypeInt32: return "an int";
        case kTypeFixed: return "a fixed-point number";
        case kTypeByteEnum:
        case kTypeWordEnum: return "an enumerated field";
        default: return type >= 0 && type < kStreamCount ? "a token" : "no cell";
    }
}

bool is_numeric_type(std::int16_t type) { return is_integer_type(type) || type == kTypeFixed; }

// The bytes a local of type `type` takes in its frame.
std::uint32_t local_bytes(std::int16_t type) {
    if (type < 0) return 8;
    // Head plus unit, rounded up to 8: a word unit of 16 bytes takes 4 + 16 = 20, so 24; a klatt
    // unit of 48 takes 52, so 56.
    return (4 + kStreamLayouts[static_cast<std::size_t>(type)].unit_size + 7) / 8 * 8;
}

}  // namespace

bool RuleBody::binding_fits(Local slot, std::uint32_t argument, std::uint32_t caller_cell) {
    const bool known = slot.type == kTypeUnitRef || is_numeric_type(slot.type) ||
                       (slot.type >= 0 && slot.type < kStreamCount);
    // The type must be known before local_bytes runs, as that indexes kStreamLayouts by it.
    if (!known || slot.offset + local_bytes(slot.type) > local_size_ - kFrameLocalsStart) {
        slip("binds local %u, which is not a parameter slot of its frame", static_cast<unsigned>(slot.number));
        return false;
    }
    const void* caller = caller_cell == 0 ? nullptr : region_address(caller_cell);
    // kStreamCount stands for a null caller cell: it matches no slot type, and kind_name prints it
    // as "no cell".
    const std::int16_t found = caller == nullptr ? std::int16_t{kStreamCount} : cell_type(caller);
    bool fits = false;
    if (slot.type == kTypeUnitRef) {
        fits = found == kTypeUnitRef;
    } else if (slot.type < 0) {
        // A number takes a number, or one field of a token variable.
        std::int16_t selector = kWholeToken;
        if (found >= 0 && found < kStreamCount) std::memcpy(&selector, static_cast<const std::uint8_t*>(caller) + kCellShortAt, 2);
        // A selector of 0 or more picks one field; a whole token is no single number and is
        // refused.
        fits = is_numeric_type(found) || (found >= 0 && found < kStreamCount && selector >= 0);
    } else {
        fits = found == slot.type;
    }
    if (!fits) {
        // Recorded before slip, because slip ends in rule_abort and control may not come back
        // here.
        last_refused = {procedure_, argument, slot.type};
        slip("binds local %u (%s) to argument %u, which is %s", static_cast<unsigned>(slot.number),
             kind_name(slot.type), static_cast<unsigned>(argument), kind_name(found));
    }
    return fits;
}

RefusedBinding last_refused_binding() { return last_refused; }
void clear_refused_binding() { last_refused = {}; }

void RuleBody::wrong_read(Var v, std::int16_t found, const char* wanted) {
    char cell_name[96];
    if (v.home == Var::Home::Frame) {
        std::snprintf(cell_name, sizeof cell_name, "local %u", static_cast<unsigned>(v.local));
    } else {
        // Doubles as a flag: set to null once the registry has a global at this offset, else it is
        // the text printed.
        const char* name = "a global";
        for (const GlobalEntry& g : kGlobalRegistry) {
            if (g.offset == v.offset) {
                std::snprintf(cell_name, sizeof cell_name, "global %.*s", static_cast<int>(g.name.size()), g.name.data());
                name = nullptr;
                break;
            }
        }
        if (name != nullptr) std::snprintf(cell_name, sizeof cell_name, "%s", name);
    }
    if (v.field >= 0) {
        const std::size_t used = std::strlen(cell_name);
        // Appends to the name, as in "local 3, field 2", within what is left of the buffer.
        std::snprintf(cell_name + used, sizeof cell_name - used, ", field %d", static_cast<int>(v.field));
    }
    slip("reads %s, which is %s, as %s", cell_name, kind_name(found), wanted);
}

// The format is a verb phrase that follows the procedure's name in the message; text past 191
// characters is cut off.
void RuleBody::slip(const char* format, ...) {
    char what[192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    std::fprintf(stderr, "rules: %s %s\n", kProcedureTable[procedure_].name, what);
    rule_abort(ctx_);
}

std::int32_t RuleBody::no_such_step(Label step) {
#ifdef LORVANA_TEST_HOOKS
    std::fprintf(stderr, "rules: %s reached label %d, which is none of its steps\n",
                 kProcedureTable[procedure_].name, static_cast<int>(step));
    rule_abort(ctx_);
#else
    static_cast<void>(step);
#endif
    // Without the test hooks an unknown label simply makes the procedure fail.
    return fail();
}

}  // namespace lorvana
