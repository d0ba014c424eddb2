// The procedure protocol end to end: small synthetic procedures, written
// the way compiled bodies are, run through the real dispatcher on a context
// of the test language, with the built-in symbol table's primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "platform/threads/landing.h"
#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/dispatch/body_protocol.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/pointers/pointer_registry.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/rerun_child.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/dispatch/symbol_call.h"
#include "rules/runtime/test_language.h"

namespace lorvana {
namespace {

inline constexpr std::uint32_t kLocalSize = 220;
inline constexpr int kLevels = 3;
inline constexpr std::uint32_t kFillProcedure = 3;

// outer calls middle (another module), which calls inner (the same module
// as middle); "fill" pushes alternatives until the stack is full.
const ProcedureRecord kProcedures[] = {
    {"outer", "t_a.obj", 0, 0, kLocalSize, 8, 2, 0},
    {"middle", "t_b.obj", 0, 0, kLocalSize, 8, 2, 0},
    {"inner", "t_b.obj", 0, 0, kLocalSize, 8, 2, 0},
    {"fill", "t_c.obj", 0, 0, kLocalSize, 8, 2, 0},
};
inline constexpr std::uint32_t kProcedureTotal = 4;

// What the synthetic procedures are asked to do, and what they saw.
struct Plan {
    int depth;                   // levels that run: 1 to 3
    bool abort_innermost;        // the innermost level aborts the rules
    bool fail[kLevels];          // the level fails instead of succeeding
    bool backtrack_innermost;    // the innermost level asks for an alternative
    std::int32_t landed[kLevels];
    std::int32_t refused[kLevels];
    std::int32_t ran[kLevels];
    std::int32_t callee_answer[kLevels];
    bool caller_state_kept[kLevels];  // lpta, rpta, scan and comparison as before the call
    bool param_registered[kLevels];
    // Each level's view just after it entered and bound its parameter: the
    // frame's save record, its entry on the backtracking stack, the
    // context's fence words, the running procedure's landing and the
    // parameter cell.
    std::array<std::int64_t, 24> saved[kLevels];  // the save record's fields (its padding is not state)
    std::array<std::uint8_t, 64> entry[kLevels];
    std::array<std::uint32_t, 4> entered_words[kLevels];
    std::array<std::uint8_t, 8> bound[kLevels];
    std::uint32_t argument_word1[kLevels];
    std::int32_t landing_depth[kLevels];
};
Plan g_plan;

// Field by field: the bytes between fields are not state, and a record
// copied one way may hold other bytes there than one copied another.
std::array<std::int64_t, 24> save_record_fields(const ProcedureSaveRecord& r) {
    const auto pta = [](const Pta& p) { return std::array<std::int64_t, 4>{p.unit, p.stream, p.move, p.state}; };
    const auto l = pta(r.lpta);
    const auto rp = pta(r.rpta);
    return {r.bytecode_proc, r.loop_bound, r.test_label, r.undo_saving, r.proc_entry, r.stack_top, r.cf_mark,
            r.fence_count, r.landing, r.scan.scan_unit, r.scan.scan_stream, r.scan.scan_right, r.scan.scan_origin,
            r.scan.spare, l[0], l[1], l[2], l[3], rp[0], rp[1], rp[2], rp[3], r.cmp_result, r.value_stack_top};
}

bool same_pta(const Pta& a, const Pta& b) {
    return a.unit == b.unit && a.stream == b.stream && a.move == b.move && a.state == b.state;
}

template <int L>
std::int32_t level_body(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    g_plan.landing_depth[L] = landing_depth();
    ProcedureFrame* f = body_frame_take(ctx, args, count, kProcedures[L].argument_count, kLocalSize);
    if (f == nullptr) return kProcedureFailed;
    if (landing_save(body_landing_plant(f)) != 0) {
        ++g_plan.landed[L];
        return body_leave_failed(ctx, f);
    }
    if (body_enter(ctx, f) != 0) {
        ++g_plan.refused[L];
        return body_refused(f);
    }
    ++g_plan.ran[L];
    std::uint8_t* locals = reinterpret_cast<std::uint8_t*>(f) + kFrameLocalsStart;
    void* param = locals;
    void* pointer_local = locals + 8;
    g_plan.argument_word1[L] = frame_argument_words(f, kLocalSize)[1];
    body_bind_parameter(ctx, param, frame_argument_words(f, kLocalSize)[1], kTypeUnitRef);
    g_plan.saved[L] = save_record_fields(f->save);
    const std::uint32_t entry = rule_state_of(ctx).proc_entry;
    std::memcpy(g_plan.entry[L].data(), region_address(entry),
                static_cast<std::size_t>(ruvel_of(ctx).entry_sizes[kBsSizeProcedureFrame]));
    g_plan.entered_words[L] = {ctx->fence_map, ctx->fence_list, ctx->pass_flags, rule_state_of(ctx).landing};
    std::memcpy(g_plan.bound[L].data(), param, 8);
    push_ptr_init(ctx, pointer_local);
    g_plan.param_registered[L] = ptrreg_holds(ctx, region_value(param));

    // State of this level that its callee must not disturb.
    bspush_ca(ctx, static_cast<std::int16_t>(10 + L));
    RuleState& state = rule_state_of(ctx);
    ctx->lpta = Pta{ruvel_of(ctx).begin_sync, static_cast<std::uint8_t>(L), 3 * L, kPtaPending};
    ctx->rpta = Pta{ruvel_of(ctx).end_sync, static_cast<std::uint8_t>(L + 1), 0, kPtaResolved};
    state.scan_unit = ruvel_of(ctx).begin_sync;
    state.scan_stream = static_cast<std::uint8_t>(L);
    state.scan_right = 1;
    state.cmp_result = static_cast<std::int8_t>(L - 1);
    const Pta lpta = ctx->lpta;
    const Pta rpta = ctx->rpta;

    if (L + 1 < g_plan.depth) {
        const std::uint32_t call[2] = {region_value(ctx), region_value(param)};
        g_plan.callee_answer[L] = dispatch_procedure(ctx, &kProcedures[L + 1], call, 2);
        g_plan.caller_state_kept[L] = same_pta(ctx->lpta, lpta) && same_pta(ctx->rpta, rpta) &&
                                      state.scan_unit == ruvel_of(ctx).begin_sync &&
                                      state.scan_stream == L && state.cmp_result == L - 1;
    } else {
        if (g_plan.backtrack_innermost) {
            // The depth word lives in the frame, as in a compiled body.
            const std::uint32_t values[2] = {region_value(locals + 16), region_value(ctx)};
            call_symbol2(7, values, 2);  // backtrack_function
        }
        if (g_plan.abort_innermost) rule_abort(ctx);
    }
    if (g_plan.fail[L]) return body_leave_failed(ctx, f);
    return body_leave_succeeded(ctx, f);
}

std::int32_t fill_body(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    ProcedureFrame* f = body_frame_take(ctx, args, count, 2, kLocalSize);
    if (f == nullptr) return kProcedureFailed;
    if (landing_save(body_landing_plant(f)) != 0) {
        ++g_plan.landed[0];
        return body_leave_failed(ctx, f);
    }
    if (body_enter(ctx, f) != 0) return body_refused(f);
    for (int i = 0; i < 2000; ++i) bspush_ca(ctx, 1);  // 16000 bytes, twice the stack
    return body_leave_succeeded(ctx, f);
}

const BodySlot kBucket[] = {
    {0, &level_body<0>}, {1, &level_body<1>}, {2, &level_body<2>}, {kFillProcedure, &fill_body}, {0xFFFFFFFFu, nullptr}};
const BodySlot* const kBuckets[] = {kBucket, nullptr};
BodyFunction* g_body_cache = nullptr;

// The symbol table of the built-in language, but row 0 (which has no
// function there) is a recorder with a mask of its own.
std::array<SymbolFunction, kSymbolCount> g_functions;
std::array<std::uint32_t, kSymbolCount> g_masks;
std::uint64_t g_recorded[8];
std::uint64_t record_arguments(const std::uint64_t* args) {
    for (int i = 0; i < 3; ++i) g_recorded[i] = args[i];
    return args[0];
}

LanguageRecord make_language() {
    LanguageRecord r = test::test_language();
    for (std::uint32_t s = 0; s < kSymbolCount; ++s) {
        g_functions[s] = kSymbolArrays.functions[s];
        g_masks[s] = kSymbolArrays.program_image[s];
    }
    g_functions[0] = &record_arguments;
    g_masks[0] = 0x80000005u;  // arguments 0 and 2 are pointers, and the answer
    r.symbol_functions = g_functions.data();
    r.program_image = g_masks.data();
    r.symbol_names = kSymbolArrays.names;
    r.procedures = kProcedures;
    r.procedure_count = kProcedureTotal;
    r.frame_size = 504;
    r.body_buckets = kBuckets;
    r.body_cache = &g_body_cache;
    return r;
}
// Made at first use: the test language's record is itself made at start-up.
const LanguageRecord& protocol_language() {
    static const LanguageRecord language = make_language();
    return language;
}

// A context of the protocol language with its structure, and a pointer
// variable cell to pass as the outermost argument.
class Protocol : public testing::Test {
protected:
    void SetUp() override {
        previous_ = language_in_force();
        sc.create();
        (reinterpret_cast<ContextBlockHeader*>(sc.ctx) - 1)->language = &protocol_language();
        set_language_in_force(&protocol_language());
        rule_state_of(sc.ctx).proc_entry = ruvel_of(sc.ctx).bs_top;
        cell_ = static_cast<std::uint8_t*>(region_calloc(1, 8));
        const std::int16_t type = kTypeUnitRef;
        std::memcpy(cell_, &type, 2);
        const std::uint32_t unit = ruvel_of(sc.ctx).begin_sync;
        std::memcpy(cell_ + 4, &unit, 4);
        g_plan = Plan{};
    }
    void TearDown() override {
        region_free(cell_);
        sc.destroy();
        set_language_in_force(previous_);
    }

    RuleContext* ctx() { return sc.ctx; }
    std::int32_t run(std::uint32_t procedure, std::int32_t count = 2) {
        const std::uint32_t args[2] = {region_value(sc.ctx), region_value(cell_)};
        return dispatch_procedure(sc.ctx, &kProcedures[procedure], args, count);
    }

    test::StructureContext sc;
    std::uint8_t* cell_ = nullptr;

private:
    const LanguageRecord* previous_ = nullptr;
};

TEST_F(Protocol, OutermostSuccessLeavesEverythingAsBefore) {
    g_plan.depth = 3;
    RuleState& state = rule_state_of(ctx());
    const std::uint32_t top = ruvel_of(ctx()).bs_top;
    const std::int32_t free = ruvel_of(ctx()).bs_free;
    const Pta lpta{7, 1, 2, kPtaPending};
    ctx()->lpta = lpta;
    ctx()->fence_list = 11;
    ctx()->fence_map = 12;
    ctx()->pass_flags = 13;
    void* frame_top = frame_alloc(0);
    const std::int32_t depth = landing_depth();

    EXPECT_EQ(run(0), 0);
    for (int l = 0; l < kLevels; ++l) {
        EXPECT_EQ(g_plan.ran[l], 1) << l;
        EXPECT_TRUE(g_plan.param_registered[l]) << l;
    }
    EXPECT_EQ(g_plan.callee_answer[0], 0);
    EXPECT_EQ(g_plan.callee_answer[1], 0);
    EXPECT_EQ(ruvel_of(ctx()).bs_top, top);
    EXPECT_EQ(ruvel_of(ctx()).bs_free, free);
    EXPECT_EQ(bs_kind(top), kBsBase);
    EXPECT_EQ(state.proc_entry, top);
    EXPECT_EQ(state.ptr_count, 0);
    EXPECT_EQ(state.ptr_mark, 0);
    EXPECT_EQ(state.landing, 0u);
    EXPECT_TRUE(same_pta(ctx()->lpta, lpta));
    EXPECT_EQ(ctx()->fence_list, 11u);
    EXPECT_EQ(ctx()->fence_map, 12u);
    EXPECT_EQ(ctx()->pass_flags, 13u);
    EXPECT_EQ(status_of(ctx()).abort_code, 234);
    EXPECT_EQ(frame_alloc(0), frame_top);
    EXPECT_EQ(thread_runtime().dispatcher_nesting, 0);
    EXPECT_EQ(running_procedure(), nullptr);
    EXPECT_EQ(language_in_force(), &protocol_language());
    // The outermost dispatch plants a landing, a nested one does not; each
    // body plants its own.
    EXPECT_EQ(g_plan.landing_depth[0], depth + 1);
    EXPECT_EQ(g_plan.landing_depth[1], depth + 2);
    EXPECT_EQ(g_plan.landing_depth[2], depth + 3);
    EXPECT_EQ(landing_depth(), depth);
    EXPECT_FALSE(ptrreg_holds(ctx(), region_value(cell_)));
}

// The protocol's rows called through the table: each does what the
// built-in row does, and counts.
std::int32_t g_through_table = 0;
template <std::uint32_t Row>
std::uint64_t via_table(const std::uint64_t* args) {
    ++g_through_table;
    return kSymbolArrays.functions[Row](args);
}

TEST_F(Protocol, TheTablesPathEntersBindsAndLeavesAsTheDirectOne) {
    // Three levels, the middle one failing, once with the built-in rows
    // (called directly) and once with the protocol's rows replaced by
    // wrappers (called through the table).
    const auto run_three = [&] {
        g_plan = Plan{};
        g_plan.depth = 3;
        g_plan.fail[1] = true;
        EXPECT_EQ(run(0), 0);
        return g_plan;
    };
    const Plan direct = run_three();
    constexpr std::uint32_t kRows[] = {kProtocolRowVentproc, kProtocolRowGetParm, kProtocolRowVretproc,
                                       kProtocolRowSucceed};
    g_functions[kProtocolRowVentproc] = &via_table<kProtocolRowVentproc>;
    g_functions[kProtocolRowGetParm] = &via_table<kProtocolRowGetParm>;
    g_functions[kProtocolRowVretproc] = &via_table<kProtocolRowVretproc>;
    g_functions[kProtocolRowSucceed] = &via_table<kProtocolRowSucceed>;
    g_through_table = 0;
    const Plan table = run_three();
    for (std::uint32_t row : kRows) g_functions[row] = kSymbolArrays.functions[row];

    // Each level enters, binds and leaves once: 3 x 3 calls.
    EXPECT_EQ(g_through_table, 9);
    EXPECT_EQ(table.callee_answer[0], direct.callee_answer[0]);
    EXPECT_EQ(table.callee_answer[1], direct.callee_answer[1]);
    for (int l = 0; l < kLevels; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(table.ran[l], 1);
        EXPECT_EQ(table.saved[l], direct.saved[l]);
        EXPECT_EQ(table.entry[l], direct.entry[l]);
        EXPECT_EQ(table.entered_words[l], direct.entered_words[l]);
        EXPECT_EQ(table.bound[l], direct.bound[l]);
        EXPECT_EQ(table.param_registered[l], direct.param_registered[l]);
        EXPECT_EQ(table.caller_state_kept[l], direct.caller_state_kept[l]);
    }
}

TEST_F(Protocol, AFrameTakesTheWordsGivenUpToThoseDeclaredThatFit) {
    // Frame sizes of the language, the last two too small for every
    // declared word; the bytes past the cleared part are left alone.
    constexpr std::uint32_t kLocal = 196;
    const std::uint32_t args[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    const LanguageRecord* previous = language_in_force();
    for (std::uint32_t frame_size : {504u, 216u, 210u, 200u}) {
        LanguageRecord language = protocol_language();
        language.frame_size = frame_size;
        set_language_in_force(&language);
        for (std::uint32_t declared = 0; declared <= 5; ++declared) {
            for (std::int32_t count = -1; count <= 6; ++count) {
                SCOPED_TRACE(testing::Message() << "frame " << frame_size << ", declared " << declared
                                                << ", given " << count);
                auto* top = static_cast<std::uint8_t*>(frame_alloc(0));
                std::memset(top, 0xAA, kProcedureFrameBytes);
                ProcedureFrame* f = body_frame_take(ctx(), args, count, declared, kLocal);
                ASSERT_EQ(static_cast<void*>(f), static_cast<void*>(top));
                const std::uint32_t used = std::min(kLocal + 8 + 4 * declared, frame_size);
                std::uint32_t copied = std::min<std::uint32_t>(count < 0 ? 0 : count, declared);
                while (copied > 0 && kLocal + 8 + 4 * copied > frame_size) --copied;
                for (std::uint32_t at = 0; at < kProcedureFrameBytes; ++at) {
                    const std::uint32_t word = (at - kLocal - 8) / 4;
                    std::uint8_t want = at < used ? 0 : 0xAA;
                    if (at >= kLocal + 8 && word < copied) want = at % 4 == 0 ? static_cast<std::uint8_t>(args[word]) : 0;
                    ASSERT_EQ(top[at], want) << "byte " << at;
                }
                frame_release(f);
            }
        }
    }
    set_language_in_force(previous);
}

TEST_F(Protocol, AFailedCallLeavesTheCallersStateAsAtTheCall) {
    g_plan.depth = 3;
    g_plan.fail[1] = true;
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(g_plan.callee_answer[0], 94);
    EXPECT_EQ(g_plan.callee_answer[1], 0);
    EXPECT_TRUE(g_plan.caller_state_kept[0]);
    EXPECT_TRUE(g_plan.caller_state_kept[1]);
    EXPECT_EQ(g_plan.landed[1], 0);
}

TEST_F(Protocol, AnAbortThreeDeepUnwindsEveryLevel) {
    g_plan.depth = 3;
    g_plan.abort_innermost = true;
    RuleState& state = rule_state_of(ctx());
    const std::uint32_t top = ruvel_of(ctx()).bs_top;
    void* frame_top = frame_alloc(0);
    const std::int32_t depth = landing_depth();

    EXPECT_EQ(run(0), 94);
    for (int l = 0; l < kLevels; ++l) {
        EXPECT_EQ(g_plan.ran[l], 1) << l;
        EXPECT_EQ(g_plan.landed[l], 1) << l;  // each level went out through its landing
    }
    EXPECT_EQ(ruvel_of(ctx()).bs_top, top);
    EXPECT_EQ(bs_kind(top), kBsBase);
    EXPECT_EQ(state.proc_entry, top);
    EXPECT_EQ(state.ptr_count, 0);
    EXPECT_EQ(state.ptr_mark, 0);
    EXPECT_EQ(state.landing, 0u);
    EXPECT_EQ(status_of(ctx()).abort_code, 234);
    EXPECT_EQ(get_abort_flag(ctx()), 1);  // until the engine clears it
    EXPECT_EQ(frame_alloc(0), frame_top);
    EXPECT_EQ(landing_depth(), depth);
    EXPECT_EQ(thread_runtime().dispatcher_nesting, 0);
    EXPECT_EQ(running_procedure(), nullptr);
    EXPECT_EQ(language_in_force(), &protocol_language());

    // While the flag stays set, a later procedure fails at its exit.
    g_plan = Plan{};
    g_plan.depth = 1;
    EXPECT_EQ(bt_unwind(ctx(), 0), -1);
    rule_state_of(ctx()).abort_flag.store(0);
    EXPECT_EQ(run(0), 0);
}

TEST_F(Protocol, ARefusedEntryFailsWithoutTouchingTheCaller) {
    RuleState& state = rule_state_of(ctx());
    state.ptr_count = kPtrRegistryLimit;
    state.ptr_mark = 5;
    const std::uint32_t top = ruvel_of(ctx()).bs_top;
    g_plan.depth = 1;
    EXPECT_EQ(run(0), 94);
    EXPECT_EQ(g_plan.refused[0], 1);
    EXPECT_EQ(g_plan.ran[0], 0);
    EXPECT_EQ(state.ptr_count, kPtrRegistryLimit);
    EXPECT_EQ(state.ptr_mark, 5);
    EXPECT_EQ(ruvel_of(ctx()).bs_top, top);
    EXPECT_EQ(state.proc_entry, top);
    EXPECT_EQ(get_abort_flag(ctx()), 0);

    // With 998 in use the marker takes the last slot; the procedure runs,
    // its pointers unregistered.
    state.ptr_count = kPtrRegistryLimit - 1;
    state.ptr_mark = 0;
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(g_plan.ran[0], 1);
    EXPECT_FALSE(g_plan.param_registered[0]);
    EXPECT_EQ(state.ptr_count, kPtrRegistryLimit - 1);
}

TEST_F(Protocol, AFullBacktrackingStackAbortsCleanly) {
    const std::uint32_t top = ruvel_of(ctx()).bs_top;
    const std::int32_t free = ruvel_of(ctx()).bs_free;
    EXPECT_EQ(run(kFillProcedure), 94);
    EXPECT_EQ(g_plan.landed[0], 1);
    EXPECT_EQ(get_abort_flag(ctx()), 1);
    EXPECT_EQ(ruvel_of(ctx()).bs_top, top);
    EXPECT_EQ(ruvel_of(ctx()).bs_free, free);
    EXPECT_EQ(thread_runtime().dispatcher_nesting, 0);
}

TEST_F(Protocol, NoFrameRoomAbortsInsteadOfSucceeding) {
    ThreadRuntime& rt = thread_runtime();
    ASSERT_NE(frame_alloc(0), nullptr);
    const auto room = static_cast<std::size_t>(rt.frame_limit - rt.frame_top);
    void* hog = frame_alloc(room - 256);
    ASSERT_NE(hog, nullptr);
    g_plan.depth = 1;
    EXPECT_EQ(run(0), 94);
    EXPECT_EQ(g_plan.ran[0], 0);
    EXPECT_EQ(get_abort_flag(ctx()), 1);
    EXPECT_EQ(rt.dispatcher_nesting, 0);
    EXPECT_EQ(language_in_force(), &protocol_language());
    frame_release(hog);
}

TEST_F(Protocol, MissingArgumentWordsAreZero) {
    g_plan.depth = 1;
    EXPECT_EQ(run(0, 1), 0);
    EXPECT_EQ(g_plan.argument_word1[0], 0u);
    EXPECT_EQ(run(0, 2), 0);
    EXPECT_EQ(g_plan.argument_word1[0], region_value(cell_));
}

TEST_F(Protocol, FindProcedureSearchesTheLanguageInForce) {
    EXPECT_EQ(find_procedure("middle"), &kProcedures[1]);
    EXPECT_EQ(find_procedure("fill"), &kProcedures[3]);
    EXPECT_EQ(find_procedure("absent"), nullptr);
}

TEST_F(Protocol, SymbolCallsConvertByTheMask) {
    // call_symbol3 with two values: argument 2 is 0, a null pointer.
    const std::uint32_t values[2] = {0x1234, region_value(cell_)};  // last argument first
    EXPECT_EQ(call_symbol3(0, values, 2), region_value(cell_));   // the answer back to a region value
    EXPECT_EQ(g_recorded[0], reinterpret_cast<std::uintptr_t>(cell_));
    EXPECT_EQ(g_recorded[1], 0x1234u);
    EXPECT_EQ(g_recorded[2], 0u);
    const std::uint32_t three[3] = {0, 7, region_value(cell_)};
    call_symbol3(0, three, 3);
    EXPECT_EQ(g_recorded[1], 7u);
    EXPECT_EQ(g_recorded[2], 0u);  // region value 0 through a pointer bit: null
    EXPECT_EQ(call_symbol_r3(0, region_value(cell_), 9, region_value(cell_)), region_value(cell_));
    EXPECT_EQ(g_recorded[1], 9u);
    EXPECT_EQ(g_recorded[2], reinterpret_cast<std::uintptr_t>(cell_));
    // Given all of its own values, a call whose row's function reads more
    // words passes zeros past them, not what an earlier call left.
    const std::uint32_t earlier[3] = {region_value(cell_), 0x5555, region_value(cell_)};
    call_symbol3(0, earlier, 3);
    const std::uint32_t one[1] = {region_value(cell_)};
    EXPECT_EQ(call_symbol1(0, one, 1), region_value(cell_));
    EXPECT_EQ(g_recorded[1], 0u);
    EXPECT_EQ(g_recorded[2], 0u);

    // bspop_boa answers the popped entry as a region value.
    bspush_boa(ctx());
    const std::uint32_t entry = ruvel_of(ctx()).bs_top;
    const std::uint32_t ctx_word[1] = {region_value(ctx())};
    EXPECT_EQ(call_symbol1(8, ctx_word, 1), entry);
    EXPECT_EQ(bs_kind(ruvel_of(ctx()).bs_top), kBsBase);
}

// get_parm by parameter type and argument type.
struct ParmCase {
    std::int16_t parameter;
    std::int16_t argument;
    std::int32_t value;       // the argument's value (short or 32-bit)
    std::int32_t answer;
    std::int32_t expected;    // the slot's value, read with the parameter's width
};

TEST_F(Protocol, GetParmConvertsByType) {
    const ParmCase kCases[] = {
        {kTypeFixed, kTypeInt32, 7, 0, 70000},
        {kTypeInt32, kTypeFixed, -25000, 0, -2},
        {kTypeInt16, kTypeInt32, 70000, 0, 4464},
        {kTypeInt32, kTypeInt16, -3, 0, -3},
        {kTypeInt16, kTypeFixed, 1234567, 0, 123},
        {kTypeFixed, kTypeInt16, -2, 0, -20000},
        {kTypeFixed, kTypeFixed, 15, 0, 15},
        {kTypeInt32, kTypeInt32, -70000, 0, -70000},
        {kTypeInt16, kTypeInt16, -300, 0, -300},
        {kTypeInt32, kTypeUnitRef, 99, 1, 0},
        {kTypeInt16, kTypeByteEnum, 1, 1, 0},
        {-7, kTypeInt32, 1, 1, 0},
    };
    for (const ParmCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.parameter << " from " << c.argument << " " << c.value);
        std::uint8_t argument[8] = {};
        std::uint8_t slot[8] = {};
        std::memcpy(argument, &c.argument, 2);
        if (c.argument == kTypeInt16) {
            const auto v = static_cast<std::int16_t>(c.value);
            std::memcpy(argument + 2, &v, 2);
        } else {
            std::memcpy(argument + 4, &c.value, 4);
        }
        EXPECT_EQ(get_parm(ctx(), slot, argument, c.parameter), c.answer);
        std::int16_t type;
        std::memcpy(&type, slot, 2);
        EXPECT_EQ(type, c.parameter);
        std::int32_t got;
        if (c.parameter == kTypeInt16) {
            std::int16_t v;
            std::memcpy(&v, slot + 2, 2);
            got = v;
        } else {
            std::memcpy(&got, slot + 4, 4);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(Protocol, GetParmReadsATokenFieldAndResetsTheSelector) {
    // A token variable of Ms: {stream, selector 0, unit data: name 16-bit}.
    std::uint8_t token[8] = {};
    const std::int16_t stream = kStreamMs, selector = 0, name = 321;
    std::memcpy(token, &stream, 2);
    std::memcpy(token + 2, &selector, 2);
    std::memcpy(token + 4, &name, 2);
    std::uint8_t slot[8] = {};
    EXPECT_EQ(get_parm(ctx(), slot, token, kTypeFixed), 0);
    std::int32_t got;
    std::memcpy(&got, slot + 4, 4);
    EXPECT_EQ(got, 3210000);
    std::int16_t after;
    std::memcpy(&after, token + 2, 2);
    EXPECT_EQ(after, -1);
}

TEST_F(Protocol, APointerParameterIsRegisteredAndRefusedWhenFull) {
    std::uint8_t argument[8] = {};
    const std::int16_t type = kTypeInt32;  // any argument type is copied
    const std::uint32_t unit = 0xABCDE0;
    std::memcpy(argument, &type, 2);
    std::memcpy(argument + 4, &unit, 4);
    auto* slot = static_cast<std::uint8_t*>(region_calloc(1, 8));
    EXPECT_EQ(get_parm(ctx(), slot, argument, kTypeUnitRef), 0);
    std::uint32_t got;
    std::memcpy(&got, slot + 4, 4);
    EXPECT_EQ(got, unit);
    EXPECT_TRUE(ptrreg_holds(ctx(), region_value(slot)));
    rule_state_of(ctx()).ptr_count = kPtrRegistryLimit;
    EXPECT_EQ(get_parm(ctx(), slot, argument, kTypeUnitRef), 1);
    region_free(slot);
}

// In the child: the three levels once, the innermost asking for an
// alternative, and one call in argument order; the context's and the
// cell's region values first, for the parent to match.
TEST_F(Protocol, ChildTrace) {
    if (!test::in_rerun()) GTEST_SKIP();
    std::fprintf(stderr, "ctx=%08x cell=%08x\n", region_value(ctx()), region_value(cell_));
    g_plan.depth = 3;
    g_plan.backtrack_innermost = true;
    EXPECT_EQ(run(0), 0);
    call_symbol_r3(0, region_value(cell_), 9, 0);
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

struct TraceCase {
    const char* value;   // RUVEL_RULE_TRACE, null for unset
    int level;
};

TEST(RuleTrace, LinesAtEachLevel) {
    const TraceCase kCases[] = {{nullptr, 0}, {"", 1}, {"7", 1}, {"100000", 1}, {"100001", 2}};
    for (const TraceCase& c : kCases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        std::string text = test::rerun_alone("Protocol.ChildTrace", c.value);
        ASSERT_EQ(text.find("<child failed>"), std::string::npos) << text;
        const std::size_t eol = text.find('\n');
        ASSERT_NE(eol, std::string::npos);
        const std::string ctx = text.substr(4, 8);
        const std::string cell = text.substr(18, 8);
        text.erase(0, eol + 1);
        if (c.level == 0) {
            EXPECT_EQ(text, "");
            continue;
        }
        // Level 2 also writes one line per symbol call; level 1 only the
        // dispatches.
        std::string dispatches;
        std::string calls;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at + 1);
            (line.rfind("  ", 0) == 0 ? calls : dispatches) += line;
            at = end + 1;
        }
        const std::regex expected("rule 1: outer\\(" + ctx + ", " + cell + "\\)\n"
                                  "rule 2: middle\\(" + ctx + ", [0-9a-f]{8}\\)\n"
                                  "# inner\n"
                                  "# inner dispatches\n"
                                  "# inner left with 00000000\n"
                                  "# middle left with 00000000\n"
                                  "# outer left with 00000000\n"
                                  "rules run: 2, steps: 0\n");
        EXPECT_TRUE(std::regex_match(dispatches, expected)) << dispatches;
        if (c.level == 1) {
            EXPECT_EQ(calls, "");
            continue;
        }
        const std::string h = "[0-9a-f]{8}";
        const std::regex ventproc("  ventproc\\(@" + ctx + ", @" + h + ", @" + h + ", @" + h + ", @" + h + ", @" + h + "\\)\n");
        const std::regex get_parm("  get_parm\\(@" + ctx + ", @" + h + ", @" + h + ", fffffffa\\)\n");
        const std::regex backtrack("  backtrack_function\\(@" + ctx + ", @" + h + "\\)\n");
        const std::regex succeed("  succeed\\(@" + ctx + "\\)\n");
        const auto count = [&](const std::regex& r) {
            return std::distance(std::sregex_iterator(calls.begin(), calls.end(), r), std::sregex_iterator());
        };
        EXPECT_EQ(count(ventproc), 3);
        EXPECT_EQ(count(get_parm), 3);
        EXPECT_EQ(count(backtrack), 1);
        EXPECT_EQ(count(succeed), 3);
        EXPECT_NE(calls.find("  setjmp3(@" + cell + ", 00000009, @00000000)\n"), std::string::npos) << calls;
    }
}

}  // namespace
}  // namespace lorvana
