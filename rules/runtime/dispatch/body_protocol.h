// The frame of a compiled rule body: what every body does around its
// statements, in one place.
//
//     std::int32_t body(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
//         ProcedureFrame* f = body_frame_take(ctx, args, count, kArgs, kLocalSize);
//         if (f == nullptr) return kProcedureFailed;
//         if (landing_save(body_landing_plant(f)) != 0) return body_leave_failed(ctx, f);
//         if (body_enter(ctx, f) != 0) return body_refused(f);
//         ... get_parm, push_ptr_init, fence, statements ...
//         return body_leave_succeeded(ctx, f);      // or body_leave_failed
//     }
//
// landing_save must stay in the body itself (the landing lives as long as
// the body's own call). Nothing with a destructor lives in a body.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "platform/region/region.h"
#include "platform/threads/landing.h"
#include "rules/runtime/dispatch/direct_symbol_call.h"
#include "rules/runtime/dispatch/procedure_frame.h"

namespace lorvana {

// Steps 1 and 2: takes the frame, zeroes its first local_size + 8 + 4 x
// declared bytes and copies the argument words given (at most `declared`).
// No room on the frame stack aborts the running rules (a procedure that
// never ran must not count as succeeded); null when the abort returns.
ProcedureFrame* body_frame_take(RuleContext* ctx, const std::uint32_t* args, std::int32_t count,
                                std::uint32_t declared, std::uint32_t local_size);
// Step 3: plants the procedure's landing; the body saves it.
inline LandingContext* body_landing_plant(ProcedureFrame* frame) { return landing_plant(frame_landing_key(frame)); }
// Step 4: ventproc through its symbol. 0 entered.
std::int32_t body_enter(RuleContext* ctx, ProcedureFrame* frame);
// The protocol's rows and their pointer masks in the built-in language (the
// context, then the frame's parts or the slot and the argument cell): the
// direct calls below take the table's slower path for any other, so the
// program's symbol rows are checked against these when it is compiled.
inline constexpr std::uint32_t kProtocolRowVentproc = 1;
inline constexpr std::uint32_t kProtocolRowGetParm = 2;
inline constexpr std::uint32_t kProtocolRowVretproc = 9;
inline constexpr std::uint32_t kProtocolRowSucceed = 10;
inline constexpr std::uint32_t kProtocolMaskVentproc = 0x3f;
inline constexpr std::uint32_t kProtocolMaskGetParm = 0x7;
inline constexpr std::uint32_t kProtocolMaskVretproc = 0x1;
inline constexpr std::uint32_t kProtocolMaskSucceed = 0x1;

// Step 5: get_parm through its symbol, binding the variable cell `slot` (in
// the frame) to argument word `argument` (a cell's region value) as `type`;
// `context_word` is the context's region value. Inline: a body binds each
// of its parameters, and the built-in row takes the slot as it is.
inline std::int32_t body_bind_parameter(RuleContext* ctx, std::uint32_t context_word, void* slot,
                                        std::uint32_t argument, std::int16_t type) {
    if (row_holds_direct<&get_parm, kProtocolMaskGetParm>(kProtocolRowGetParm)) [[likely]] {
        return get_parm(ctx, slot, static_cast<void*>(region_address(argument)), type);
    }
    return static_cast<std::int32_t>(call_symbol_through_table(
        kProtocolRowGetParm, context_word, region_value(slot), argument,
        static_cast<std::uint32_t>(static_cast<std::int32_t>(type))));
}
inline std::int32_t body_bind_parameter(RuleContext* ctx, void* slot, std::uint32_t argument, std::int16_t type) {
    return body_bind_parameter(ctx, region_value(ctx), slot, argument, type);
}
// Entry refused: nothing was entered, so nothing of the caller's state is
// restored; the frame is released and the procedure fails.
std::int32_t body_refused(ProcedureFrame* frame);
// Step 8: succeed, release, 0.
std::int32_t body_leave_succeeded(RuleContext* ctx, ProcedureFrame* frame);
// Step 9: vretproc(94) (which re-raises an abort of an inner procedure),
// release, 94.
std::int32_t body_leave_failed(RuleContext* ctx, ProcedureFrame* frame);

}  // namespace lorvana
