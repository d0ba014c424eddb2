/*
 * Enters and leaves a rule procedure on the context's backtracking stack. ventproc and
 * ventproc_own_parts differ only in how they get the region values of the frame's parts; both run
 * enter_procedure, which saves the caller's state in the frame, pushes a stack entry that leads
 * back to it, and puts the new procedure's values in force. get_parm_converting fills a parameter
 * slot while the procedure runs. vretproc goes from state.proc_entry to the stack entry and from
 * there to the save record, so the frame must stay in place until it has run.
 */
#include "rules/runtime/dispatch/procedure_frame.h"

#include <cstring>

#include "platform/region/region.h"
#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/pointers/pointer_registry.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {
namespace {

// These four helpers copy bytes rather than cast the pointer, so `at` need not be aligned for the
// type read or written.
std::int32_t read_i32(const void* cell, std::uint32_t at) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(cell) + at, 4);
    return v;
}
std::int16_t read_i16(const void* cell, std::uint32_t at) {
    std::int16_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(cell) + at, 2);
    return v;
}
void write_i32(void* cell, std::uint32_t at, std::int32_t v) {
    std::memcpy(static_cast<std::uint8_t*>(cell) + at, &v, 4);
}
void write_i16(void* cell, std::uint32_t at, std::int16_t v) {
    std::memcpy(static_cast<std::uint8_t*>(cell) + at, &v, 2);
}

// x * 10000 kept to 32 bits, wrapping as the rule program's numbers do.
std::int32_t times_10000(std::int32_t x) {
    // The product is formed in 64 bits and then cut to its low 32: 300000 gives 3000000000, which
    // comes out as -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(x) * 10000));
}

// The argument's value as the parameter type `t` (-3, -4 or -5) wants it,
// or false when the argument's type cannot be converted.
bool numeric_argument(void* argument, std::int16_t t, std::int32_t* out) {
    const std::int16_t s = cell_type(argument);
    if (s == kTypeInt32) {
        const std::int32_t v = read_i32(argument, kCellValueAt);
        *out = t == kTypeFixed ? times_10000(v) : v;
        return true;
    }
    // A type of 0 or more is a reference to a field; its two bytes are read as a 16-bit number, so
    // it then converts just as a plain short does.
    if (s == kTypeInt16 || s >= 0) {
        std::int16_t v;
        if (s == kTypeInt16) {
            v = read_i16(argument, kCellShortAt);
        } else {
            const TypedValue field = resolve_ref(argument);
            // Comes before the null test, so the argument's selector is reset even when the field
            // does not resolve and the binding fails.
            reset_field_selector(argument);
            if (field.data == nullptr) return false;
            std::memcpy(&v, field.data, 2);
        }
        *out = t == kTypeFixed ? times_10000(v) : v;
        return true;
    }
    // A fixed value is held as 10000 times its number. Turning it into an integer drops the
    // fraction toward zero: 25000 gives 2 and -25000 gives -2.
    if (s == kTypeFixed) {
        const std::int32_t v = read_i32(argument, kCellValueAt);
        *out = t == kTypeFixed ? v : v / 10000;
        return true;
    }
    return false;
}

}  // namespace

namespace {

// The region values of a frame and of the parts ventproc installs.
struct EntryParts {
    // The save record is the frame's first member, so its region value is also the frame's.
    std::uint32_t frame;
    std::uint32_t fence_map;
    std::uint32_t fence_list;
    std::uint32_t pass_flags;
    std::uint32_t landing;
};

// The procedure-frame entry of the program's own contexts: 49 bytes,
// rounded up to even.
constexpr std::int32_t kUsualFrameEntryBytes = 50;

// ventproc's steps; `parts` gives the region values once the entry is
// granted (a refused entry translates nothing).
template <typename Parts>
std::int32_t enter_procedure(RuleContext* ctx, ProcedureFrame* frame, Parts parts) {
    ctx->pending_alternative = 0;
    if (frame == nullptr) return 1;
    RuleState& state = rule_state_of(ctx);
    RuvelHeader& h = ruvel_of(ctx);
    // The size comes from the header's table, so the room test and the claim below both follow
    // that table; the 50-byte constant only picks the faster way to clear.
    const std::int32_t space = h.entry_sizes[kBsSizeProcedureFrame];
    if (h.bs_first == 0 || space > h.bs_free) {
        // No room for the entry: the running rules are abandoned before
        // anything of this procedure exists.
        rule_abort(ctx);
        return 1;
    }
    // Marked only once the entry is known to fit, so the abort above leaves no mark behind.
    // ptrreg_close in vretproc is the counterpart.
    if (ptrreg_mark(state) == 0) return 1;

    ProcedureSaveRecord& save = frame->save;
    save.bytecode_proc = state.bytecode_proc;
    save.loop_bound = state.loop_bound;
    save.test_label = state.test_label;
    save.undo_saving = state.undo_saving;
    save.proc_entry = state.proc_entry;
    // Read before the entry is claimed, so that resetting to this top in vretproc drops the entry
    // itself along with whatever was pushed above it.
    save.stack_top = h.bs_top;
    save.cf_mark = h.cf_mark;
    save.fence_count = state.fence_count;
    save.landing = state.landing;
    save.scan = SavedScanPosition{state.scan_unit, state.scan_stream, state.scan_right, state.scan_origin, 0};
    save.lpta = ctx->lpta;
    save.rpta = ctx->rpta;
    save.cmp_result = state.cmp_result;
    save.value_stack_top = h.value_stack_top;

    std::uint32_t entry;
    if (space == kUsualFrameEntryBytes) {
        // The usual size cleared by stores the compiler lays out, not by a
        // call.
        entry = bs_claim(ctx, h, space);
        if (entry != 0) {
            std::memset(region_address(entry), 0, kUsualFrameEntryBytes);
            *static_cast<std::uint8_t*>(region_address(entry)) = kBsProcedureFrame;
        }
    } else {
        entry = bs_push_raw(ctx, h, kBsProcedureFrame, space);
    }
    auto* bytes = static_cast<std::uint8_t*>(region_address(entry));
    // The caller's fence map, fence list and pass flags are kept in the stack entry, not in the
    // save record. They must be copied there before the assignments below replace them in the
    // context.
    const EntryParts values = parts();
    // The save record is the frame's first part.
    const std::uint32_t words[4] = {values.frame, ctx->fence_map, ctx->fence_list, ctx->pass_flags};
    std::memcpy(bytes + kBsSaveRecordAt, words, sizeof words);

    ctx->fence_map = values.fence_map;
    ctx->fence_list = values.fence_list;
    ctx->pass_flags = values.pass_flags;
    // Each entry is reached from here, while the caller's entry sits in save.proc_entry; nested
    // procedures thus form a chain that vretproc unwinds one link at a time.
    state.proc_entry = entry;
    state.landing = values.landing;
    return 0;
}

}  // namespace

std::int32_t ventproc(RuleContext* ctx, ProcedureFrame* frame, std::uint8_t* fence_map,
                      std::uint8_t* fence_list, std::uint8_t* pass_flags, void* landing_slot) {
    return enter_procedure(ctx, frame, [&] {
        return EntryParts{region_value(&frame->save), region_value(fence_map), region_value(fence_list),
                          region_value(pass_flags), region_value(landing_slot)};
    });
}

std::int32_t ventproc_own_parts(RuleContext* ctx, ProcedureFrame* frame, std::uint32_t frame_value) {
    return enter_procedure(ctx, frame, [&] {
        // With the frame at value v, the landing slot is v + 80, the pass flags v + 144, the fence
        // list v + 156 and the fence map v + 168.
        return EntryParts{frame_value, frame_part_value(frame_value, frame, frame->fence_map),
                          frame_part_value(frame_value, frame, frame->fence_list),
                          frame_part_value(frame_value, frame, frame->pass_flags),
                          frame_part_value(frame_value, frame, frame->landing_slot)};
    });
}

std::int32_t get_parm_converting(RuleContext* /*ctx*/, void* slot, void* argument, std::int16_t type) {
    if (slot == nullptr) return 1;
    // The slot gets its type before the argument is looked at, so a failed binding leaves a typed
    // slot whose value was not written.
    std::memcpy(slot, &type, 2);
    if (argument == nullptr) return 1;
    if (type != kTypeInt32 && type != kTypeInt16 && type != kTypeFixed) return 1;
    std::int32_t value;
    if (!numeric_argument(argument, type, &value)) return 1;
    if (type == kTypeInt16) {
        // Only the low 16 bits are kept: an argument of 70000 is bound as 4464.
        write_i16(slot, kCellShortAt, static_cast<std::int16_t>(value));
    } else {
        write_i32(slot, kCellValueAt, value);
    }
    return 0;
}

std::int32_t vretproc(RuleContext* ctx, std::int32_t /*result*/) {
    RuleState& state = rule_state_of(ctx);
    RuvelHeader& h = ruvel_of(ctx);
    const std::uint32_t entry = state.proc_entry;
    // Refuses with nothing restored when there is no stack, no procedure is entered, or the entry
    // is of another kind.
    if (h.bs_first == 0 || entry == 0 || bs_kind(entry) != kBsProcedureFrame) return 1;

    // A failed close only turns the answer into 1; the caller's state is still restored in full.
    const std::int32_t answer = ptrreg_close(state) != 0 ? 0 : 1;
    // Asked while the entry is still on the stack, because the restore below replaces proc_entry
    // and moves the top.
    const bool outermost = is_outermost_entry(h, entry) != 0;

    // The frame entry's words, read once. Resetting the stack to the entry
    // first would change nothing: the reset to the caller's top below
    // decides the top and the free count.
    std::uint32_t words[4];
    std::memcpy(words, static_cast<const std::uint8_t*>(region_address(entry)) + kBsSaveRecordAt, sizeof words);
    static_assert(kBsFenceMapAt == kBsSaveRecordAt + 4 && kBsFenceListAt == kBsSaveRecordAt + 8 &&
                  kBsPassFlagsAt == kBsSaveRecordAt + 12);
    ctx->fence_map = words[1];
    ctx->fence_list = words[2];
    ctx->pass_flags = words[3];

    // words[0] is the region value enter_procedure stored for the frame, so the record is found
    // without the frame being passed in.
    const auto& save = *static_cast<const ProcedureSaveRecord*>(region_address(words[0]));
    state.bytecode_proc = save.bytecode_proc;
    state.loop_bound = save.loop_bound;
    state.test_label = save.test_label;
    state.undo_saving = save.undo_saving;
    state.proc_entry = save.proc_entry;
    bsreset_to(h, save.stack_top);
    h.cf_mark = save.cf_mark;
    state.fence_count = save.fence_count;
    state.landing = save.landing;
    state.scan_unit = save.scan.scan_unit;
    state.scan_stream = save.scan.scan_stream;
    state.scan_right = save.scan.scan_right;
    state.scan_origin = save.scan.scan_origin;
    ctx->lpta = save.lpta;
    ctx->rpta = save.rpta;
    state.cmp_result = save.cmp_result;
    h.value_stack_top = save.value_stack_top;
    state.proc_flag = 0;

    // The outermost procedure has no caller to land in, so a pending abort is handed back as the
    // return value instead of being raised again.
    if (outermost) {
        status_of(ctx).abort_code = kOutermostExitCode;
        return state.abort_flag.load();
    }
    // Must follow the restore: state.landing now holds the caller's key, so the abort goes to the
    // caller rather than to the procedure being left.
    if (state.abort_flag.load() != 0) rule_abort(ctx);
    return answer;
}

// The 1 has no effect, since vretproc ignores its result parameter.
std::int32_t succeed(RuleContext* ctx) { return vretproc(ctx, 1); }

}  // namespace lorvana
