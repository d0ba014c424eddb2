#include "rules/runtime/dispatch/body_protocol.h"

#include <cstring>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/dispatch/rule_abort.h"
#include "rules/runtime/dispatch/direct_symbol_call.h"

namespace lorvana {
namespace {

std::uint32_t ctx_value(RuleContext* ctx) { return region_value(ctx); }

// The frame's parts by their offsets from the frame's region value: they
// lie inside the frame, which lies inside the region.
std::uint32_t part_value(std::uint32_t frame_value, const ProcedureFrame* frame, const void* part) {
    return frame_value + static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(part) -
                                                    reinterpret_cast<const std::uint8_t*>(frame));
}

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
    std::uint32_t used = local_size + 8 + 4 * declared;
    if (used > frame_size) used = frame_size;
    std::memset(frame, 0, used);
    std::uint32_t* words = frame_argument_words(frame, local_size);
    const std::uint32_t given = count < 0 ? 0 : static_cast<std::uint32_t>(count);
    for (std::uint32_t i = 0; i < given && i < declared; ++i) {
        if (local_size + 8 + 4 * (i + 1) > frame_size) break;
        words[i] = args[i];
    }
    return frame;
}

LandingContext* body_landing_plant(ProcedureFrame* frame) { return landing_plant(frame_landing_key(frame)); }

std::int32_t body_enter(RuleContext* ctx, ProcedureFrame* frame) {
    const std::uint32_t at = region_value(frame);
    return static_cast<std::int32_t>(call_symbol_direct<&ventproc, kProtocolMaskVentproc>(
        kProtocolRowVentproc, ctx_value(ctx), at, part_value(at, frame, frame->fence_map),
        part_value(at, frame, frame->fence_list), part_value(at, frame, frame->pass_flags),
        part_value(at, frame, frame->landing_slot)));
}

std::int32_t body_refused(ProcedureFrame* frame) {
    frame_release(frame);
    return kProcedureFailed;
}

std::int32_t body_leave_succeeded(RuleContext* ctx, ProcedureFrame* frame) {
    call_symbol_direct<&lorvana::succeed, kProtocolMaskSucceed>(kProtocolRowSucceed, ctx_value(ctx));
    frame_release(frame);
    return kProcedureSucceeded;
}

std::int32_t body_leave_failed(RuleContext* ctx, ProcedureFrame* frame) {
    call_symbol_direct<&vretproc, kProtocolMaskVretproc>(kProtocolRowVretproc, ctx_value(ctx),
                                                          static_cast<std::uint32_t>(kProcedureFailed));
    frame_release(frame);
    return kProcedureFailed;
}

}  // namespace lorvana
