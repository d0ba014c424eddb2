/*
 * Keeps the stack that lets rules try an alternative, fail and resume at another. Entries live in
 * region memory and are named by region values; the stack grows downward, so a pop adds the
 * entry's size to bs_top and bs_free. The push functions record alternatives, group markers,
 * choice frames and scan positions, and bt_unwind pops them again, putting saved scans and
 * variables back until it meets an alternative it may take, whose label it returns. The
 * RuvelHeader holds the stack's bounds and the current choice frame, the RuleState the live scan
 * position. Push order matters, because unwinding meets entries in reverse.
 */
#include "rules/runtime/backtracking/backtracking_stack.h"

#include <cstring>

#include "platform/region/region.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/scan_step.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana {
namespace {

// The sizes the layout above gives a choice or scan alternative and a
// saved scan position; a context may set others.
constexpr std::int32_t kAlternativeBytes = 8;
constexpr std::int32_t kSavedScanBytes = 12;

std::uint8_t* entry_bytes(std::uint32_t entry) { return static_cast<std::uint8_t*>(region_address(entry)); }

// Copies the bytes instead of storing through a cast pointer, so the field needs no particular
// alignment.
void put_word(std::uint32_t entry, std::uint32_t at, std::uint32_t value) {
    std::memcpy(entry_bytes(entry) + at, &value, 4);
}

// Bytes the entry at `entry` takes on the stack.
std::int32_t entry_space(const RuvelHeader& h, std::uint32_t entry) {
    // An entry's size is not stored but worked out from its kind, so this has to agree with what
    // each push claimed. Only a saved variable has a length of its own: 12 bytes and the data,
    // rounded up to an even number, so 4 bytes of data take 16 and 5 take 18.
    switch (bs_kind(entry)) {
        case kBsChoiceAlternative:
        case kBsScanAlternative: return h.entry_sizes[kBsSizeAlternative];
        case kBsSavedScan: return h.entry_sizes[kBsSizeSavedScan];
        case kBsSavedVariable:
            return static_cast<std::int32_t>((12 + bs_word(entry, kBsVarLengthAt) + 1) & ~1u);
        case kBsChoiceFrame: return h.entry_sizes[kBsSizeChoiceFrame];
        case kBsProcedureFrame: return h.entry_sizes[kBsSizeProcedureFrame];
        // Both kinds of begin marker come here, and so would an unknown kind; bt_unwind therefore
        // rejects unknown kinds itself, before it drops anything.
        default: return h.entry_sizes[kBsSizeBeginMarker];
    }
}

// bspop of the top entry `top`, known to be neither the base nor past a
// missing block: what unwinding does with each entry it passes.
void drop_top(RuvelHeader& h, std::uint32_t top) {
    // The size has to be read while `top` is still the current entry. Dropping moves the bounds
    // and leaves the bytes alone, so bt_unwind can still read the label or saved values
    // afterwards, as long as nothing has been pushed over them.
    const std::int32_t space = entry_space(h, top);
    h.bs_top += static_cast<std::uint32_t>(space);
    h.bs_free += space;
}

// Pushes an entry whose every byte the caller has made, as a cleared push
// and its fields would leave them, in one store.
template <std::size_t N>
void push_whole(RuleContext* ctx, RuvelHeader& h, const std::uint8_t (&bytes)[N]) {
    // A claim of 0 means there is no room to write to, and the push is then left out.
    const std::uint32_t e = bs_claim(ctx, h, static_cast<std::int32_t>(N));
    if (e != 0) std::memcpy(entry_bytes(e), bytes, N);
}

void restore_scan(RuleContext* ctx, std::uint32_t entry) {
    RuleState& state = rule_state_of(ctx);
    const std::uint8_t* e = entry_bytes(entry);
    state.scan_unit = bs_word(entry, kBsScanUnitAt);
    state.scan_stream = e[kBsScanStreamAt];
    state.scan_right = e[kBsScanRightAt];
    state.scan_origin = e[kBsScanOriginAt];
}

void restore_variable(std::uint32_t entry) {
    const std::uint32_t address = bs_word(entry, kBsVarAddressAt);
    const std::uint32_t length = bs_word(entry, kBsVarLengthAt);
    // Unwinding goes from newest to oldest, so a variable saved first as 3 and later as 7 is set
    // to 7 and then to 3, and ends with its earliest value. An entry with address 0 restores
    // nothing.
    if (address != 0) std::memcpy(region_address(address), entry_bytes(entry) + kBsVarBytesAt, length);
}

// The reset comes before the push, so that the new alternative is not cleared away with the old
// entries. The label is kept in the state as well as in the entry, and saving for undo is switched
// on last.
std::int32_t start_test(RuleContext* ctx, std::int16_t label) {
    RuleState& state = rule_state_of(ctx);
    state.test_label = label;
    bsreset_cf(ctx);
    bs_push_alternative(ctx, kBsChoiceAlternative, state.test_label);
    state.undo_saving = 1;
    return 0;
}

}  // namespace

void bs_push_alternative(RuleContext* ctx, std::uint8_t kind, std::int32_t label) {
    RuvelHeader& h = ruvel_of(ctx);
    const std::int32_t space = h.entry_sizes[kBsSizeAlternative];
    // The entry can be written in one store only when the context uses the standard size. Any
    // other size goes through bs_push_raw, with the label put in afterwards.
    if (space == kAlternativeBytes) {
        // The kind, three zeros, the label.
        std::uint8_t bytes[kAlternativeBytes] = {kind};
        // The cast keeps the bit pattern, and bt_unwind casts back, so a label of -2 is stored as
        // 0xFFFFFFFE and returned as -2.
        const auto word = static_cast<std::uint32_t>(label);
        std::memcpy(bytes + kBsLabelAt, &word, 4);
        push_whole(ctx, h, bytes);
        return;
    }
    const std::uint32_t e = bs_push_raw(ctx, h, kind, space);
    if (e != 0) put_word(e, kBsLabelAt, static_cast<std::uint32_t>(label));
}

void bs_push_scan(RuleContext* ctx) {
    const RuleState& state = rule_state_of(ctx);
    RuvelHeader& h = ruvel_of(ctx);
    const std::int32_t space = h.entry_sizes[kBsSizeSavedScan];
    // As in bs_push_alternative, the single store is for the standard size only; both paths set
    // the same four fields.
    if (space == kSavedScanBytes) {
        std::uint8_t bytes[kSavedScanBytes] = {kBsSavedScan};
        std::memcpy(bytes + kBsScanUnitAt, &state.scan_unit, 4);
        bytes[kBsScanStreamAt] = state.scan_stream;
        bytes[kBsScanRightAt] = state.scan_right;
        bytes[kBsScanOriginAt] = state.scan_origin;
        push_whole(ctx, h, bytes);
        return;
    }
    const std::uint32_t e = bs_push_raw(ctx, h, kBsSavedScan, space);
    if (e == 0) return;
    put_word(e, kBsScanUnitAt, state.scan_unit);
    std::uint8_t* b = entry_bytes(e);
    b[kBsScanStreamAt] = state.scan_stream;
    b[kBsScanRightAt] = state.scan_right;
    b[kBsScanOriginAt] = state.scan_origin;
}

void bs_push_marker(RuleContext* ctx, std::uint8_t kind) {
    bs_push_raw(ctx, kind, ruvel_of(ctx).entry_sizes[kBsSizeBeginMarker]);
}

// Returns the region value of the popped entry, whose bytes stay readable until something is
// pushed over them, or 0 when there is no stack. The base entry is returned but not removed, so
// popping an empty stack again and again changes nothing.
std::uint32_t bspop(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    if (h.bs_first == 0) return 0;
    const std::uint32_t top = h.bs_top;
    if (bs_kind(top) == kBsBase) return top;
    const std::int32_t space = entry_space(h, top);
    h.bs_top += static_cast<std::uint32_t>(space);
    h.bs_free += space;
    return top;
}

void bsreset_cf(RuleContext* ctx) {
    const RuvelHeader& h = ruvel_of(ctx);
    if (h.bs_first == 0) return;
    // The mark counts only while it points at a choice frame; otherwise the reset goes back to the
    // entry of the running procedure.
    if (bs_kind(h.cf_mark) == kBsChoiceFrame) {
        bsreset_to(ctx, h.cf_mark);
    } else {
        bsreset_to(ctx, rule_state_of(ctx).proc_entry);
    }
}

// The scan goes on top of the alternative on purpose. Unwinding first restores the saved position
// and then reaches the alternative, whose scan_step starts from there.
void bspush_scan_alt(RuleContext* ctx, std::int32_t label) {
    bs_push_alternative(ctx, kBsScanAlternative, label);
    bs_push_scan(ctx);
}

// Returns the label to resume at, or -1 when there is nothing to resume. `depth` is the number of
// groups still to be left: alternatives are dropped untaken while it is above 0. With depth 1 and,
// from the top, alternative 5, a begin marker and alternative 9, the 5 is dropped, the marker
// brings depth to 0, and 9 is returned.
std::int32_t bt_unwind(RuleContext* ctx, std::int32_t depth) {
    RuleState& state = rule_state_of(ctx);
    RuvelHeader& h = ruvel_of(ctx);
    if (state.abort_flag.load() != 0) return -1;
    // A pending alternative goes ahead of the stack, which stays as it is, and is cleared so that
    // it is taken only once.
    if (ctx->pending_alternative != 0) {
        const std::int32_t label = ctx->pending_alternative;
        ctx->pending_alternative = 0;
        return label;
    }
    if (h.bs_first == 0) return -1;
    // Bounds the loop, so that damaged entries cannot keep it running without end.
    StepCounter steps = step_counter(ctx, kStepLimitPlusOne);
    for (;;) {
        if (!steps.step()) return -1;
        const std::uint32_t top = h.bs_top;
        switch (bs_kind(top)) {
            // A procedure frame or the base ends the search and stays in place: unwinding never
            // crosses into the caller's entries.
            case kBsProcedureFrame:
            case kBsBase: return -1;
            case kBsChoiceAlternative:
                drop_top(h, top);
                if (depth == 0) return static_cast<std::int32_t>(bs_word(top, kBsLabelAt));
                break;
            case kBsSavedScan:
                drop_top(h, top);
                restore_scan(ctx, top);
                break;
            case kBsSavedVariable:
                drop_top(h, top);
                restore_variable(top);
                break;
            case kBsScanAlternative:
                drop_top(h, top);
                // Depth is tested first, so a skipped alternative does not move the scan. When the
                // step fails, the search goes on to older entries.
                if (depth == 0 && scan_step(ctx, false, true) != 0) {
                    return static_cast<std::int32_t>(bs_word(top, kBsLabelAt));
                }
                break;
            case kBsBeginAlternatives:
                drop_top(h, top);
                // Depth stops at 0, so leaving a group while nothing is being skipped has no
                // effect on older alternatives.
                if (depth > 0) --depth;
                break;
            case kBsChoiceFrame:
                drop_top(h, top);
                // Goes back to the enclosing frame's mark, so that cf_mark does not point at a
                // dropped entry.
                h.cf_mark = bs_word(top, kBsPrevMarkAt);
                break;
            case kBsNestedBegin:
                drop_top(h, top);
                // Every nested marker needs one more begin marker below it before an alternative
                // can be taken.
                ++depth;
                break;
            default:
                // Not an entry of this stack: nothing below it can be trusted.
                rule_abort(ctx);
                return -1;
        }
    }
}

// The three entry points share one body and behave alike.
std::int32_t starttest(RuleContext* ctx, std::int16_t label) { return start_test(ctx, label); }
std::int32_t starttest_e(RuleContext* ctx, std::int16_t label) { return start_test(ctx, label); }
std::int32_t starttest_l(RuleContext* ctx, std::int16_t label) { return start_test(ctx, label); }

std::int32_t bspush_ca(RuleContext* ctx, std::int16_t label) {
    bs_push_alternative(ctx, kBsChoiceAlternative, label);
    return 0;
}

std::int32_t bspush_ca_scan(RuleContext* ctx, std::int16_t label) {
    bs_push_alternative(ctx, kBsChoiceAlternative, label);
    bs_push_scan(ctx);
    return 0;
}

// The marker lies beneath the group's first alternative, so unwinding reaches it only after the
// group's alternatives are used up.
std::int32_t bspush_ca_boa(RuleContext* ctx, std::int16_t label) {
    bs_push_marker(ctx, kBsBeginAlternatives);
    bs_push_alternative(ctx, kBsChoiceAlternative, label);
    return 0;
}

std::int32_t bspush_ca_scan_boa(RuleContext* ctx, std::int16_t label) {
    bs_push_marker(ctx, kBsBeginAlternatives);
    bs_push_alternative(ctx, kBsChoiceAlternative, label);
    bs_push_scan(ctx);
    return 0;
}

std::int32_t bspush_boa(RuleContext* ctx) {
    bs_push_marker(ctx, kBsBeginAlternatives);
    return 0;
}

// From the top, a nested marker, alternative 5, a begin marker and alternative 9 unwind from depth
// 0 to 9: the nested marker raises depth to 1, 5 is skipped, and the begin marker lowers it again.
std::int32_t bspush_nboa(RuleContext* ctx) {
    bs_push_marker(ctx, kBsNestedBegin);
    return 0;
}

// Pops the top entry whatever its kind and gives its address; null means there is no stack.
void* bspop_boa(RuleContext* ctx) {
    const std::uint32_t entry = bspop(ctx);
    return entry == 0 ? nullptr : region_address(entry);
}

std::int32_t bsclear(RuleContext* ctx) {
    bsreset_cf(ctx);
    return 0;
}

// Takes a pending alternative before bt_unwind can test the abort flag, and leaves *depth as it
// was in that case. After an unwind *depth is set to 0, whatever the result. A null `depth` counts
// as 0.
std::int32_t backtrack_function(RuleContext* ctx, std::int32_t* depth) {
    if (ctx->pending_alternative != 0) {
        const std::int32_t label = ctx->pending_alternative;
        ctx->pending_alternative = 0;
        return label;
    }
    const std::int32_t label = bt_unwind(ctx, depth != nullptr ? *depth : 0);
    if (depth != nullptr) *depth = 0;
    return label;
}

void bspush_cf(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    const std::uint32_t e = bs_push_raw(ctx, kBsChoiceFrame, h.entry_sizes[kBsSizeChoiceFrame]);
    if (e == 0) return;
    // Each frame stores the mark before it, so the frames form a chain that bspop_cf and bt_unwind
    // follow back. If the push fails, the mark keeps its old value.
    put_word(e, kBsPrevMarkAt, h.cf_mark);
    h.cf_mark = e;
}

void bspop_cf(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    if (h.bs_first == 0) return;
    // The previous mark has to be read before the pop. When the top is another kind of entry, it
    // is popped and the mark stays.
    if (bs_kind(h.bs_top) == kBsChoiceFrame) h.cf_mark = bs_word(h.bs_top, kBsPrevMarkAt);
    bspop(ctx);
}

std::uint32_t bs_cf_mark(RuleContext* ctx) { return ruvel_of(ctx).cf_mark; }

void bs_set_cf_mark(RuleContext* ctx, std::uint32_t mark) { ruvel_of(ctx).cf_mark = mark; }

void bsreset_push_ca(RuleContext* ctx, std::int32_t /*label*/) {
    bsreset_cf(ctx);
    bs_push_raw(ctx, kBsChoiceAlternative, ruvel_of(ctx).entry_sizes[kBsSizeAlternative]);
}

std::uint32_t bsreset_to_entry(RuleContext* ctx, std::uint32_t entry) {
    bsreset_to(ctx, entry);
    return entry;
}

// Fills operand 0 or 1 with a tag in byte 0 and a text buffer whose region value is in bytes 4 to
// 7. Returns 1 when every byte was stored and 0 otherwise; the tag is already written if the
// buffer then fails.
std::int32_t bytecode_operand_fill(RuleContext* ctx, std::int32_t which, std::uint8_t tag,
                                   const std::uint8_t* bytes, std::int32_t length) {
    if (which < 0 || which > 1 || length < 0) return 0;
    std::uint8_t* record = rule_state_of(ctx).bytecode_operands.operand[which];
    record[0] = tag;
    std::uint32_t buffer_value;
    std::memcpy(&buffer_value, record + 4, 4);
    auto* buffer = static_cast<TextBuffer*>(region_address(buffer_value));
    // The buffer is made on first use and kept in the record, so later calls clear and refill the
    // same one. A length of 0 leaves it empty and still returns 1.
    if (buffer == nullptr) {
        buffer = textbuf_create(length);
        if (buffer == nullptr) return 0;
        buffer_value = region_value(buffer);
        std::memcpy(record + 4, &buffer_value, 4);
    }
    textbuf_clear(buffer);
    for (std::int32_t i = 0; i < length; ++i) {
        if (textbuf_put_char(buffer, bytes[i], 0) == 0) return 0;
    }
    return 1;
}

}  // namespace lorvana
