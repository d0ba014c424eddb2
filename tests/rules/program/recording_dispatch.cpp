/*
 * Keeps one process-wide record: each dispatch overwrites the last, except for the running
 * `calls`, until reset_recordings zeroes everything, the chosen answer included.
 */
#include "recording_dispatch.h"

#include "rules/runtime/procedure_dispatch.h"

namespace lorvana {
namespace {
RecordedDispatch g_dispatch{};
}  // namespace

RecordedDispatch& recorded_dispatch() { return g_dispatch; }
void reset_recordings() {
    g_dispatch = RecordedDispatch{};
}

std::int32_t dispatch_procedure(RuleContext* ctx, const ProcedureRecord* record,
                                const std::uint32_t* args, std::int32_t count) {
    ++g_dispatch.calls;
    g_dispatch.ctx = ctx;
    g_dispatch.record = record;
    g_dispatch.count = count;
    // Arguments past the sixteenth are dropped, though `count` still reports them.
    for (std::int32_t i = 0; i < count && i < 16; ++i) g_dispatch.args[i] = args[i];
    return g_dispatch.answer;
}

}  // namespace lorvana
