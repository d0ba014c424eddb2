/*
 * Does the work around a compiled rule body's statements: takes and fills its frame, enters the
 * procedure, and leaves it with success or failure. Entering and leaving call the runtime function
 * directly while the symbol row still holds the built-in one, and go through the symbol table
 * otherwise. The leaving functions and body_refused give the frame back, so a body must not use it
 * after them.
 */
#include "rules/runtime/dispatch/body_protocol.h"

#include <cstring>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/dispatch/direct_symbol_call.h"

namespace lorvana {
namespace {

std::uint32_t ctx_value(RuleContext* ctx) { return region_value(ctx); }

}  // namespace

ProcedureFrame* body_frame_take(RuleContext* ctx, const std::uint32_t* args, std::int32_t count,
                                std::uint32_t declared, std::uint32_t local_size) {
    const std::uint32_t frame_size = required_language().frame_size;
    void* memory = frame_alloc(frame_size);
    if (memory == nullptr) {
        rule_abort(ctx);
        return nullptr;
    }
    auto* frame = static_cast<ProcedureFrame*>(memory);
    // Only the part in use is zeroed, cut to the frame's size. With local_size 40 and 3 declared
    // words that is 60 bytes; if only 2 words are given, the third stays 0.
    std::uint32_t used = local_size + 8 + 4 * declared;
    if (used > frame_size) used = frame_size;
    std::memset(frame, 0, used);
    // The words given, at most those declared, and only whole words that
    // fit in the frame.
    std::uint32_t copied = count < 0 ? 0 : static_cast<std::uint32_t>(count);
    if (copied > declared) copied = declared;
    // The subtraction is unsigned and would wrap round for a frame too small, hence the test
    // first. A frame of 100 bytes with local_size 80 has room for 3 words.
    const std::uint32_t room = frame_size < local_size + 8 ? 0 : (frame_size - local_size - 8) / 4;
    if (copied > room) copied = room;
    if (copied != 0) std::memcpy(frame_argument_words(frame, local_size), args, 4 * std::size_t{copied});
    return frame;
}

std::int32_t body_enter(RuleContext* ctx, ProcedureFrame* frame) {
    const std::uint32_t at = region_value(frame);
    if (row_holds_direct<&ventproc, kProtocolMaskVentproc>(kProtocolRowVentproc)) [[likely]] {
        return ventproc_own_parts(ctx, frame, at);
    }
    // The table takes 32-bit words, so the context and the frame's parts go as region values, in
    // ventproc's argument order.
    return static_cast<std::int32_t>(call_symbol_through_table(
        kProtocolRowVentproc, ctx_value(ctx), at, frame_part_value(at, frame, frame->fence_map),
        frame_part_value(at, frame, frame->fence_list), frame_part_value(at, frame, frame->pass_flags),
        frame_part_value(at, frame, frame->landing_slot)));
}

std::int32_t body_refused(ProcedureFrame* frame) {
    frame_release(frame);
    return kProcedureFailed;
}

std::int32_t body_leave_succeeded(RuleContext* ctx, ProcedureFrame* frame) {
    if (row_holds_direct<&lorvana::succeed, kProtocolMaskSucceed>(kProtocolRowSucceed)) [[likely]] {
        lorvana::succeed(ctx);
    } else {
        call_symbol_through_table(kProtocolRowSucceed, ctx_value(ctx));
    }
    frame_release(frame);
    return kProcedureSucceeded;
}

std::int32_t body_leave_failed(RuleContext* ctx, ProcedureFrame* frame) {
    // The failure code given to vretproc is the same one the body returns. The frame is released
    // only once vretproc has returned.
    if (row_holds_direct<&vretproc, kProtocolMaskVretproc>(kProtocolRowVretproc)) [[likely]] {
        vretproc(ctx, kProcedureFailed);
    } else {
        call_symbol_through_table(kProtocolRowVretproc, ctx_value(ctx), static_cast<std::uint32_t>(kProcedureFailed));
    }
    frame_release(frame);
    return kProcedureFailed;
}

}  // namespace lorvana
