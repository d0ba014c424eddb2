// Every written rule body, run through the dispatcher on a fresh started
// context with nothing to work on: each argument an unset pointer cell, or
// a cell of the kind a parameter refuses it for. Whatever the body makes of
// that, it must answer success or failure (an abort lands as a failure),
// leave the runtime's stacks where they were, and not crash; the sanitizer
// builds run it too. The list follows the body table, so a body is covered
// as soon as it is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/threads/landing.h"
#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/body_table.h"
#include "rules/program/builtin_language.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/program/stream_layout.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "started_context.h"

namespace lorvana::test {
namespace {

std::vector<std::uint32_t> written_procedures() {
    std::vector<std::uint32_t> out;
    for (std::uint32_t n = 0; n < kProcedureCount; ++n) {
        if (body_written(n)) out.push_back(n);
    }
    return out;
}

// The procedure's name as a test name; the number is added only should
// two names come out the same.
std::string test_name(const testing::TestParamInfo<std::uint32_t>& info) {
    auto sanitised = [](std::uint32_t n) {
        std::string name = kProcedureTable[n].name;
        for (char& c : name) {
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            if (!ok) c = '_';
        }
        return name.empty() ? "procedure" : name;
    };
    const std::string name = sanitised(info.param);
    for (std::uint32_t n = 0; n < info.param; ++n) {
        if (body_written(n) && sanitised(n) == name) return name + "_" + std::to_string(info.param);
    }
    return name;
}

// Where the running rules stand: the frame stack, the backtracking stack,
// the pointer registry, the value stack, and the landings and nesting of
// the dispatcher.
struct RuleStacks {
    char* frame_top;
    std::uint32_t bs_top;
    std::int32_t bs_free;
    std::uint32_t cf_mark;
    std::uint32_t proc_entry;
    std::int32_t ptr_count;
    std::int32_t ptr_mark;
    std::int8_t value_stack_top;
    std::uint32_t landing;
    std::int32_t landing_depth;
    std::int32_t nesting;
    bool operator==(const RuleStacks&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RuleStacks& s) {
    return os << "{frame_top " << static_cast<const void*>(s.frame_top) << ", bs_top " << s.bs_top << ", bs_free "
              << s.bs_free << ", cf_mark " << s.cf_mark << ", proc_entry " << s.proc_entry << ", ptr_count "
              << s.ptr_count << ", ptr_mark " << s.ptr_mark << ", value_stack_top "
              << static_cast<int>(s.value_stack_top) << ", landing " << s.landing << ", landing_depth "
              << s.landing_depth << ", nesting " << s.nesting << "}";
}

class WrittenBodySmoke : public StartedContext, public testing::WithParamInterface<std::uint32_t> {
protected:
    void TearDown() override {
        for (void* c : cells_) region_free(c);
        resetRunState(ctx_);
        StartedContext::TearDown();
    }

    RuleStacks stacks() {
        const RuleState& st = rule_state_of(ctx_);
        const RuvelHeader& rv = ruvel_of(ctx_);
        return {static_cast<char*>(frame_alloc(0)),
                rv.bs_top,
                rv.bs_free,
                rv.cf_mark,
                st.proc_entry,
                st.ptr_count,
                st.ptr_mark,
                rv.value_stack_top,
                st.landing,
                landing_depth(),
                thread_runtime().dispatcher_nesting};
    }

    // A caller's pointer variable that holds no unit; freed with the test.
    std::uint32_t unset_pointer_cell() { return cell_of(kTypeUnitRef); }

    // A caller's variable of ValueType `type` holding 0 (a token: no field
    // selected); freed with the test.
    std::uint32_t cell_of(std::int16_t type) {
        const std::size_t bytes = type >= 0 ? 8 + kStreamLayouts[static_cast<std::size_t>(type)].unit_size : 8;
        auto* c = static_cast<std::uint8_t*>(region_calloc(1, bytes));
        cell_write16(c, type);
        if (type >= 0) cell_write16(c + kCellShortAt, kWholeToken);
        cells_.push_back(c);
        return region_value(c);
    }

    std::vector<void*> cells_;
};

TEST_P(WrittenBodySmoke, AnswersAndLeavesTheStacksAsTheyWere) {
    const ProcedureRecord& record = kProcedureTable[GetParam()];
    std::vector<std::uint32_t> args{region_value(ctx_)};
    for (std::uint32_t k = 1; k < record.argument_count; ++k) args.push_back(unset_pointer_cell());
    ASSERT_EQ(get_abort_flag(ctx_), 0);

    const RuleStacks before = stacks();
    std::int32_t answer = dispatch_procedure(ctx_, &record, args.data(), static_cast<std::int32_t>(args.size()));
    // A parameter that is not a pointer refuses the unset pointer: give it
    // a cell of its kind and run the body again, so that its steps run.
    for (std::uint32_t tries = 1; tries < record.argument_count; ++tries) {
        const RefusedBinding refused = last_refused_binding();
        clear_refused_binding();
        if (get_abort_flag(ctx_) == 0 || refused.argument == 0 || refused.procedure != GetParam()) break;
        EXPECT_EQ(stacks(), before);
        args[refused.argument] = cell_of(refused.wanted);
        resetRunState(ctx_);
        answer = dispatch_procedure(ctx_, &record, args.data(), static_cast<std::int32_t>(args.size()));
    }
    const bool aborted = get_abort_flag(ctx_) != 0;
    const char* outcome = aborted                         ? "aborted"
                          : answer == kProcedureSucceeded ? "succeeded"
                          : answer == kProcedureFailed    ? "failed"
                                                          : "answered something else";
    RecordProperty("outcome", outcome);
    SCOPED_TRACE(std::string(record.name) + " " + outcome);

    if (aborted) {
        EXPECT_EQ(answer, kProcedureFailed) << "an abort must land as a failure";
    } else {
        EXPECT_TRUE(answer == kProcedureSucceeded || answer == kProcedureFailed) << "answered " << answer;
    }
    EXPECT_EQ(stacks(), before);
}

INSTANTIATE_TEST_SUITE_P(BodyTable, WrittenBodySmoke, testing::ValuesIn(written_procedures()), test_name);

TEST(WrittenBodySmokeList, TheBodyTableHasWrittenBodies) { EXPECT_FALSE(written_procedures().empty()); }

}  // namespace
}  // namespace lorvana::test
