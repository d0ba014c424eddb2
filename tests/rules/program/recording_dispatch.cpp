#include "recording_dispatch.h"

#include "rules/runtime/procedure_dispatch.h"
#include "rules/runtime/rule_placeholders.h"

namespace lorvana {
namespace {
RecordedDispatch g_dispatch{};
RecordedAbort g_abort{};
}  // namespace

RecordedDispatch& recorded_dispatch() { return g_dispatch; }
RecordedAbort& recorded_abort() { return g_abort; }
void reset_recordings() {
    g_dispatch = RecordedDispatch{};
    g_abort = RecordedAbort{};
}

std::int32_t dispatch_procedure(RuleContext* ctx, const ProcedureRecord* record,
                                const std::uint32_t* args, std::int32_t count) {
    ++g_dispatch.calls;
    g_dispatch.ctx = ctx;
    g_dispatch.record = record;
    g_dispatch.count = count;
    for (std::int32_t i = 0; i < count && i < 16; ++i) g_dispatch.args[i] = args[i];
    return g_dispatch.answer;
}

void rule_abort(RuleContext* ctx) {
    ++g_abort.calls;
    g_abort.ctx = ctx;
}

}  // namespace lorvana
