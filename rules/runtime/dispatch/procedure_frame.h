// The activation record of a rule procedure (ProcedureFrame, 504 bytes from
// the thread's frame stack) and the runtime's side of the procedure
// protocol: ventproc on entry, get_parm per parameter, succeed or vretproc
// on leaving.
//
// A frame: the save record (the caller's state, restored on leaving), the
// landing slot (its region value is the procedure's landing key), the
// procedure's fence arrays, then its locals from kFrameLocalsStart, and
// its argument words from 8 bytes past its local size.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/region/region.h"
#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/pointers/pointer_registry.h"
#include "rules/runtime/values/resolve_ref.h"

namespace lorvana {

inline constexpr std::uint32_t kProcedureFrameBytes = 504;
inline constexpr std::uint32_t kFrameLocalsStart = 188;
inline constexpr std::uint32_t kFenceArrayBytes = 12;
inline constexpr std::int32_t kProcedureFailed = 94;
inline constexpr std::int32_t kProcedureSucceeded = 0;

struct SavedScanPosition {
    std::uint32_t scan_unit;
    std::uint8_t scan_stream;
    std::uint8_t scan_right;
    std::uint8_t scan_origin;
    std::uint8_t spare;
};
static_assert(sizeof(SavedScanPosition) == 8);

// The caller's state, in the order ventproc saves it.
struct ProcedureSaveRecord {
    std::int32_t bytecode_proc;
    std::int32_t loop_bound;
    std::int32_t test_label;
    std::uint8_t undo_saving;
    std::uint32_t proc_entry;       // the caller's frame entry (or the base)
    std::uint32_t stack_top;        // backtracking-stack top before this entry
    std::uint32_t cf_mark;          // the caller's choice-frame mark
    std::uint8_t fence_count;
    std::uint32_t landing;          // the caller's landing key
    SavedScanPosition scan;
    Pta lpta;
    Pta rpta;
    std::int8_t cmp_result;
    std::int8_t value_stack_top;
};

struct ProcedureFrame {
    ProcedureSaveRecord save;
    std::uint8_t landing_slot[64];            // nothing stored; its address is the key
    std::uint8_t pass_flags[kFenceArrayBytes];
    std::uint8_t fence_list[kFenceArrayBytes];
    std::uint8_t fence_map[kFenceArrayBytes];
    std::int32_t backtrack_depth;             // the body's depth word for backtrack_function
    std::uint8_t reserved[kFrameLocalsStart - 80 - 64 - 3 * kFenceArrayBytes - 4];
    std::uint8_t locals[kProcedureFrameBytes - kFrameLocalsStart];  // locals, then argument words
};
static_assert(sizeof(ProcedureSaveRecord) == 80);
static_assert(offsetof(ProcedureFrame, landing_slot) == 80);
static_assert(offsetof(ProcedureFrame, locals) == kFrameLocalsStart);
static_assert(sizeof(ProcedureFrame) == kProcedureFrameBytes);
static_assert(std::is_trivially_destructible_v<ProcedureFrame>);

// The procedure's landing key: the region value of its landing slot.
inline std::uint32_t frame_landing_key(ProcedureFrame* frame) { return region_value(frame->landing_slot); }
// The region value of a part of a frame (`frame_value` the frame's own): by
// its offset, since a frame lies in the region.
inline std::uint32_t frame_part_value(std::uint32_t frame_value, const ProcedureFrame* frame, const void* part) {
    return frame_value + static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(part) -
                                                    reinterpret_cast<const std::uint8_t*>(frame));
}
// Argument word i of a frame whose procedure has local size `local_size`.
inline std::uint32_t* frame_argument_words(ProcedureFrame* frame, std::uint32_t local_size) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(frame) + local_size + 8);
}

// Symbol 1: enters the procedure whose frame is `frame` (the other four
// arguments are that frame's own fields). 0 entered; 1 refused (null frame
// or the pointer registry full), with nothing changed but the pending
// alternative, which is cleared either way.
std::int32_t ventproc(RuleContext* ctx, ProcedureFrame* frame, std::uint8_t* fence_map,
                      std::uint8_t* fence_list, std::uint8_t* pass_flags, void* landing_slot);

// ventproc(ctx, frame, and the frame's own fence map, fence list, pass
// flags and landing slot), `frame_value` being the frame's region value:
// the same entry, with the parts' region values taken from their offsets.
std::int32_t ventproc_own_parts(RuleContext* ctx, ProcedureFrame* frame, std::uint32_t frame_value);

// get_parm's conversions and refusals: an argument whose type is not the
// parameter's, a slot or argument missing, a type get_parm does not take.
// Unit references with both cells there are get_parm's own.
std::int32_t get_parm_converting(RuleContext* ctx, void* slot, void* argument, std::int16_t type);

// Symbol 2: binds parameter slot `slot` (a variable cell) to the argument
// cell `argument` with conversion to `type` (-3, -4, -5 or -6; a -6
// parameter is also registered). 0 bound, 1 not. Inline for the bindings
// that need no conversion, which nearly every call binds.
inline std::int32_t get_parm(RuleContext* ctx, void* slot, void* argument, std::int16_t type) {
    if (slot != nullptr && argument != nullptr) [[likely]] {
        auto* to = static_cast<std::uint8_t*>(slot);
        const auto* from = static_cast<const std::uint8_t*>(argument);
        if (type == kTypeUnitRef) {
            std::memcpy(to, &type, 2);
            std::memcpy(to + kCellValueAt, from + kCellValueAt, 4);
            return ptrreg_push(ctx, region_value(slot)) != 0 ? 0 : 1;
        }
        if (cell_type(argument) == type) {
            if (type == kTypeInt32 || type == kTypeFixed) {
                std::memcpy(to, &type, 2);
                std::memcpy(to + kCellValueAt, from + kCellValueAt, 4);
                return 0;
            }
            if (type == kTypeInt16) {
                std::memcpy(to, &type, 2);
                std::memcpy(to + kCellShortAt, from + kCellShortAt, 2);
                return 0;
            }
        }
    }
    return get_parm_converting(ctx, slot, argument, type);
}

// Symbol 9: leaves the running procedure, restoring its caller's state.
// The outermost procedure writes 234 into the status record and answers
// the abort flag; an inner one re-raises a pending abort to its caller's
// landing (and does not return). `result` is not used.
std::int32_t vretproc(RuleContext* ctx, std::int32_t result);
// Symbol 10: vretproc with result 1.
std::int32_t succeed(RuleContext* ctx);

}  // namespace lorvana
