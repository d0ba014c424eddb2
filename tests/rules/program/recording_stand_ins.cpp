#include "recording_stand_ins.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/threads/landing.h"
#include "platform/region/region.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/dispatch/body_protocol.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana::test {
namespace {

// What each procedure's stand-in answers.
std::array<std::int32_t, kProcedureCount>& answers() {
    static std::array<std::int32_t, kProcedureCount> a{};
    return a;
}

RecordedArgument read_argument(std::uint32_t word) {
    RecordedArgument a;
    const void* c = region_address(word);
    if (c == nullptr) return a;
    const std::int16_t type = cell_type(c);
    if (type == kTypeUnitRef) {
        a.kind = RecordedArgument::Kind::place;
        a.unit = pointer_cell_unit(c);
    } else if (type == kTypeInt16) {
        a.kind = RecordedArgument::Kind::number;
        a.number = cell_read16(static_cast<const std::uint8_t*>(c) + kCellShortAt);
    } else if (type == kTypeInt32 || type == kTypeFixed) {
        a.kind = type == kTypeInt32 ? RecordedArgument::Kind::number : RecordedArgument::Kind::fixed;
        a.number = cell_read32(static_cast<const std::uint8_t*>(c) + kCellValueAt);
    } else if (type >= 0 && type < kStreamCount) {
        // A token variable: its unit's value, or the field it names.
        const auto* bytes = static_cast<const std::uint8_t*>(c);
        const std::int16_t selector = cell_read16(bytes + kCellShortAt);
        const int k = selector < 0 ? 0 : selector;
        const char* field = field_name(type, k);
        a.kind = RecordedArgument::Kind::token;
        a.text = stream_name(type);
        if (selector >= 0) a.text += std::string(".") + (field != nullptr ? field : "?");
        a.text += std::string("=") + record_value_text(type, bytes + kCellUnitDataAt, k);
    }
    return a;
}

void log_call(std::uint32_t number, const std::uint32_t* args, std::int32_t count) {
    RecordedCall call{number, {}};
    for (std::int32_t i = 1; i < count; ++i) call.arguments.push_back(read_argument(args[i]));
    recorded_calls().push_back(std::move(call));
}

// The protocol of a body with no locals: the frame, the landing (an abort
// of the rules while the stand-in runs lands here and fails it), entry,
// then the chosen answer. The log is written before the landing is
// planted: nothing with a destructor lives across it.
std::int32_t recorded_body(std::uint32_t number, RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    log_call(number, args, count);
    ProcedureFrame* f = body_frame_take(ctx, args, count, kProcedureTable[number].argument_count, kFrameLocalsStart);
    if (f == nullptr) return kProcedureFailed;
    if (landing_save(body_landing_plant(f)) != 0) return body_leave_failed(ctx, f);
    if (body_enter(ctx, f) != 0) return body_refused(f);
    return answers()[number] == kProcedureSucceeded ? body_leave_succeeded(ctx, f) : body_leave_failed(ctx, f);
}

// A body knows nothing of the procedure it stands for: one per number.
template <std::uint32_t P>
std::int32_t stand_in_of(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    return recorded_body(P, ctx, args, count);
}

template <std::size_t... P>
constexpr std::array<BodyFunction, kProcedureCount> make_stand_ins(std::index_sequence<P...>) {
    return {{&stand_in_of<P>...}};
}

constexpr std::array<BodyFunction, kProcedureCount> kStandIns =
    make_stand_ins(std::make_index_sequence<kProcedureCount>{});

}  // namespace

std::vector<RecordedCall>& recorded_calls() {
    static std::vector<RecordedCall> calls;
    return calls;
}

BodyFunction recording_stand_in(std::uint32_t number, std::int32_t answer) {
    if (number >= kProcedureCount) return nullptr;
    answers()[number] = answer;
    return kStandIns[number];
}

}  // namespace lorvana::test
