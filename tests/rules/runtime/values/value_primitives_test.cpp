// The value and variable primitives: pushes, pops, the stack and variable
// tests with their operand order, the assignments and undo saving, and
// the loop tests of for loops.
#include <gtest/gtest.h>

#include <cstring>

#include "rules/program/builtin_language.h"
#include "rules/program/symbol_table.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/scans/loop_primitives.h"
#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/unit_record.h"
#include "rules/runtime/values/value_primitives.h"
#include "rules/runtime/values/value_stack.h"

namespace lorvana {
namespace {

class ValuePrimitives : public test::PrimitiveTest {};

TEST_F(ValuePrimitives, MovesConvertByTheCellsType) {
    std::uint8_t* i32 = cell(kTypeInt32, 99);
    // As a plain number 1 is 0.0001, which is truncated to 0. The next moves follow the same rule:
    // -25000 gives -2 and 35000 gives 3.
    EXPECT_EQ(move_f(ctx(), i32, 1), 0);  // the fixed-point undefined 1 is not translated
    EXPECT_EQ(value32(i32), 0);
    EXPECT_EQ(move_f(ctx(), i32, -25000), 0);
    EXPECT_EQ(value32(i32), -2);
    std::uint8_t* i16 = cell(kTypeInt16, 0);
    EXPECT_EQ(move_f(ctx(), i16, 35000), 0);
    EXPECT_EQ(value16(i16), 3);
    std::uint8_t* fx = cell(kTypeFixed, 0);
    EXPECT_EQ(move_i(ctx(), fx, -32767), 0);  // the 16-bit undefined is not translated in a cell
    // -32767 x 10000: scaled like an ordinary number.
    EXPECT_EQ(value32(fx), -327670000);
    EXPECT_EQ(move_i(ctx(), i16, -4), 0);
    EXPECT_EQ(value16(i16), -4);
    EXPECT_FALSE(aborted());

    // A cell of an unsupported type raises the abort. It is cleared in between, so the second move
    // must raise its own.
    std::uint8_t* bad = cell(kTypeByteEnum, 0);
    move_i(ctx(), bad, 1);
    EXPECT_TRUE(aborted());
    clear_abort();
    move_f(ctx(), cell(-7, 0), 1);
    EXPECT_TRUE(aborted());
}

TEST_F(ValuePrimitives, MoveIntoAFixedPointTokenFieldTranslatesTheUndefined) {
    // A token field goes through the typed assignment: -32767 becomes 1.
    static const FieldDescriptor kField[1] = {{"f", "%g", nullptr, 0, 0, kTypeFixed, 1, 0}};
    static const FieldGetter kGet[1] = {[](void* r) -> void* { return r; }};
    LanguageRecord record = *language_in_force();
    // The descriptors are copied so that the klatt entry can change without touching the shared
    // table. Both copies live on this function's stack, so the previous language must be back in
    // force before the return.
    StreamDescriptor streams[kStreamCount];
    std::memcpy(streams, record.streams, sizeof streams);
    streams[kStreamKlatt].fields = kField;
    streams[kStreamKlatt].getters = kGet;
    record.streams = streams;
    const LanguageRecord* previous = language_in_force();
    set_language_in_force(&record);
    std::uint8_t* t = token_cell(kStreamKlatt);
    const std::int16_t field0 = 0;
    // The selector is the 16-bit word at offset 2 of a token cell and names the field that the
    // next access works on.
    std::memcpy(t + 2, &field0, 2);
    move_i(ctx(), t, -32767);
    EXPECT_EQ(value32(t), 1);
    EXPECT_EQ(selector(t), -1);
    // The move before this has reset the selector to -1, so it must be set again to reach the
    // field once more.
    std::memcpy(t + 2, &field0, 2);
    move_i(ctx(), t, 3);
    EXPECT_EQ(value32(t), 30000);
    set_language_in_force(previous);
}

// The operands are the reverse of what the argument order suggests: the test for less asks whether
// k < x. An answer of 0 means that it holds, so x = 80 and k = 75 give 0, and x = 70 gives 1.
TEST_F(ValuePrimitives, VariableTestsTakeTheIntegerAsLeftOperand) {
    struct Case {
        std::int32_t (*test)(RuleContext*, void*, std::int16_t);
        std::int16_t x;
        std::int16_t k;
        std::int32_t answer;
    };
    const Case cases[] = {
        {&if_testlt_v_i, 80, 75, 0},  // 75 < 80
        {&if_testlt_v_i, 70, 75, 1},
        {&if_testlt_v_i, 75, 75, 1},
        {&if_testgt_v_i, 70, 75, 0},
        {&if_testge_v_i, 75, 75, 0},
        {&if_testle_v_i, 70, 75, 1},
        {&if_testeq_v_i, 75, 75, 0},
        {&if_testneq_v_i, 75, 75, 1},
    };
    for (const Case& c : cases) {
        std::uint8_t* x = cell(kTypeInt16, c.x);
        EXPECT_EQ(c.test(ctx(), x, c.k), c.answer) << c.x << " " << c.k;
    }
    // A 32-bit variable against the 16-bit integer, and the 32-bit twin.
    EXPECT_EQ(if_testlt_v_i(ctx(), cell(kTypeInt32, 100000), 75), 0);
    EXPECT_EQ(if_testgt_v_l(ctx(), cell(kTypeInt32, 100000), 100001), 0);
    // The tests leave nothing behind on the value stack.
    EXPECT_EQ(ruvel_of(ctx()).value_stack_top, -1);
}

TEST_F(ValuePrimitives, StackTestsTakeTheLastPushedAsLeftOperand) {
    std::uint8_t* x = cell(kTypeInt16, 2);
    // After npush_v(x), npush_i(3): if_testgt holds when 3 > x.
    npush_v(ctx(), x);
    npush_i(ctx(), 3);
    EXPECT_EQ(if_testgt(ctx()), 0);
    npush_v(ctx(), x);
    npush_i(ctx(), 3);
    EXPECT_EQ(if_testlt(ctx()), 1);
    npush_lng(ctx(), 5);
    // The fixed-point value must be pushed last. It is then the left operand, and the integer 5 is
    // scaled to 50000 to match it; with the integer on the left the two would not be converted.
    npush_f(ctx(), 50000);  // fixed point 5 against the integer 5
    EXPECT_EQ(if_testeq(ctx()), 0);
    npush_s(ctx(), 4);
    npush_s(ctx(), 4);
    EXPECT_EQ(if_testneq(ctx()), 1);
    EXPECT_EQ(ruvel_of(ctx()).value_stack_top, -1);
}

// The type on the stack also decides the direction of the comparison: a byte is compared with the
// constant, while for another type the constant is compared with the low byte of the value. 261 is
// 256 + 5, so its low byte equals 5.
TEST_F(ValuePrimitives, NcompareSReadsTheFirstByte) {
    struct Case {
        void (*push)(RuleContext*);
        std::int8_t expected;
    };
    const Case cases[] = {
        {[](RuleContext* c) { npush_s(c, 7); }, 1},    // a byte 7 against 5: 7 - 5
        {[](RuleContext* c) { npush_i(c, 7); }, -1},   // any other type: 5 - 7
        {[](RuleContext* c) { npush_i(c, 261); }, 0},  // the low byte 5
    };
    for (const Case& c : cases) {
        c.push(ctx());
        state().cmp_result = 42;
        EXPECT_EQ(ncompare_s(ctx(), 5), 0);
        EXPECT_EQ(state().cmp_result, c.expected);
    }
}

// Both primitives convert to the type of the destination cell: 7 becomes 70000 in fixed point and
// 7 again in the 32-bit cell. A unit reference keeps its bits.
TEST_F(ValuePrimitives, NpopAssignsAndCopyvarConverts) {
    std::uint8_t* fx = cell(kTypeFixed, 0);
    npush_lng(ctx(), 7);
    npop(ctx(), fx);
    EXPECT_EQ(value32(fx), 70000);
    std::uint8_t* i32 = cell(kTypeInt32, 0);
    copyvar(ctx(), i32, fx);
    EXPECT_EQ(value32(i32), 7);
    std::uint8_t* p = cell(kTypeUnitRef, 0);
    copyvar(ctx(), p, cell(kTypeUnitRef, static_cast<std::int32_t>(begin())));
    EXPECT_EQ(static_cast<std::uint32_t>(value32(p)), begin());
}

TEST_F(ValuePrimitives, AssignmentsAreUndoneWhileUndoSavingIsOn) {
    std::uint8_t* x = cell(kTypeInt16, 10);
    std::uint8_t* y = cell(kTypeInt32, 20);
    starttest(ctx(), 7);  // a choice alternative with label 7; undo saving on
    ASSERT_EQ(state().undo_saving, 1);
    move_i(ctx(), x, 11);
    npush_lng(ctx(), 21);
    npop(ctx(), y);
    c_assvar(ctx(), x);
    EXPECT_EQ(value16(x), 11);
    EXPECT_EQ(value32(y), 21);
    std::int32_t depth = 0;
    // Going back answers the label of the alternative that starttest set, and restores both
    // variables to their values from before the choice.
    EXPECT_EQ(backtrack_function(ctx(), &depth), 7);
    EXPECT_EQ(value16(x), 10);
    EXPECT_EQ(value32(y), 20);
    // Undo saving off: nothing is saved.
    state().undo_saving = 0;
    bsclear(ctx());
    // Read after the clear, so that a difference could come only from the move that follows.
    const std::uint32_t top = ruvel_of(ctx()).bs_top;
    move_i(ctx(), x, 12);
    EXPECT_EQ(ruvel_of(ctx()).bs_top, top);
}

TEST_F(ValuePrimitives, ATokenFieldIsPushedAndItsSelectorReset) {
    // The built-in language's word stream has several fields.
    const LanguageRecord* previous = language_in_force();
    set_language_in_force(&builtin_language());
    const StreamDescriptor& word = stream_descriptor(kStreamWord);
    ASSERT_GT(word.field_count, 2u);
    std::uint8_t* t = token_cell(kStreamWord);
    make_unit_record(word, t + 4, 3);
    // Kept to show later that pushing the field does not alter the token.
    const std::int64_t field2 = read_field_value(word, 2, t + 4);
    const std::int16_t two = 2;
    std::memcpy(t + 2, &two, 2);
    npush_v(ctx(), t);
    EXPECT_EQ(selector(t), -1);
    const std::int16_t type = word.fields[2].type;
    const ValueSlot* slots = static_cast<const ValueSlot*>(region_address(ruvel_of(ctx()).value_stack));
    // The slot carries the type of the field and not that of the stream, so the field was pushed
    // and not the whole token.
    EXPECT_EQ(slots[0].type, type);
    EXPECT_EQ(read_field_value(word, 2, t + 4), field2);
    // A whole token: settvar_i rebuilds it from a name.
    settvar_i(ctx(), t, 5);
    std::uint8_t expected[64];
    make_unit_record(word, expected, 5);
    EXPECT_EQ(std::memcmp(t + 4, expected, word.unit_size), 0);
    set_language_in_force(previous);
}

// An answer of 2 means that control goes to the label left in pending_alternative, and 0 means
// that it goes on with the next step. Counting down from 1 with step -1 and limit 0, the first
// advance gives 0, still within the limit, and answers 2. The second gives -1, beyond it, and
// answers 0.
TEST_F(ValuePrimitives, ForAdvanceAndForTest) {
    std::uint8_t* v = cell(kTypeInt16, 1);
    std::uint8_t* limit = cell(kTypeInt16, 0);
    std::uint8_t* step = cell(kTypeInt16, -1);
    EXPECT_EQ(for_adv(ctx(), 30, 31, v, limit, step), 2);
    EXPECT_EQ(value16(v), 0);
    EXPECT_EQ(ctx()->pending_alternative, 30);
    EXPECT_EQ(state().test_label, 30);
    EXPECT_EQ(state().loop_bound, 31);
    // Cleared so that the next check can tell that an advance past the limit sets no alternative.
    ctx()->pending_alternative = 0;
    EXPECT_EQ(for_adv(ctx(), 30, 31, v, limit, step), 0);
    EXPECT_EQ(value16(v), -1);
    EXPECT_EQ(ctx()->pending_alternative, 0);
    // for_test: beyond the limit in the step's direction goes to the label.
    state().undo_saving = 1;
    // v is still -1 from the second advance, so it lies beyond the limit 0 for a negative step.
    // Here 2 leaves the loop, whereas for for_adv it repeats it. The 5 in the next test has not
    // reached the limit yet and answers 0.
    EXPECT_EQ(for_test(ctx(), v, limit, step), 2);
    EXPECT_EQ(state().undo_saving, 0);
    ctx()->pending_alternative = 0;
    EXPECT_EQ(for_test(ctx(), cell(kTypeInt16, 5), limit, step), 0);
    // Equal values already count as the end here, unlike in for_test, where the limit has to be
    // passed.
    EXPECT_EQ(forall_to_test(ctx(), cell(kTypeInt16, 4), cell(kTypeInt16, 4)), 2);
    EXPECT_EQ(while_iterate(ctx(), 12, 13), 2);
    EXPECT_EQ(ctx()->pending_alternative, 12);
}

TEST_F(ValuePrimitives, ReachableByTheirSymbols) {
    // npush_i (188), npush_v (117) and if_testgt (176) as the rule bodies
    // call them: argument words converted by the symbols' masks.
    std::uint8_t* x = cell(kTypeInt16, 2);
    const SymbolFunction* f = symbol_table().functions;
    // Arguments travel as an array of 64-bit words with the context pointer first. The calls must
    // keep this order: x goes on the stack before 3, so the test asks whether 3 > 2 and answers 0.
    const std::uint64_t push_x[] = {reinterpret_cast<std::uintptr_t>(ctx()), reinterpret_cast<std::uintptr_t>(x)};
    const std::uint64_t push_3[] = {reinterpret_cast<std::uintptr_t>(ctx()), 3};
    const std::uint64_t just_ctx[] = {reinterpret_cast<std::uintptr_t>(ctx())};
    EXPECT_EQ(f[117](push_x), 0u);
    EXPECT_EQ(f[188](push_3), 0u);
    EXPECT_EQ(f[176](just_ctx), 0u);
    EXPECT_FALSE(primitive_placeholder(176));
}

}  // namespace
}  // namespace lorvana
