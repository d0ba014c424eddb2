// Typed assignment, comparison and arithmetic, and the value stack.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/values/typed_arithmetic.h"
#include "rules/runtime/values/value_assign.h"
#include "rules/runtime/values/value_compare.h"
#include "rules/runtime/values/value_stack.h"

namespace lorvana {
namespace {

// A value with four bytes of storage of its own.
struct Box {
    // Starts as zeros; the constructor then writes just the bytes that the type uses: two for
    // kTypeInt16 and kTypeWordEnum, one for kTypeByteEnum, four for the rest.
    std::uint8_t bytes[8] = {};
    std::int16_t type;
    Box(std::int16_t t, std::int32_t v) : type(t) {
        if (t == kTypeInt16 || t == kTypeWordEnum) {
            const auto x = static_cast<std::int16_t>(v);
            std::memcpy(bytes, &x, 2);
        } else if (t == kTypeByteEnum) {
            bytes[0] = static_cast<std::uint8_t>(v);
        } else {
            std::memcpy(bytes, &v, 4);
        }
    }
    // The result points into this Box, which must outlive its use. A temporary Box inside a call
    // is enough, since it lives to the end of the full expression.
    TypedValue value() { return TypedValue{bytes, type, 0}; }
    std::int32_t as32() {
        std::int32_t x;
        std::memcpy(&x, bytes, 4);
        return x;
    }
    std::int16_t as16() {
        std::int16_t x;
        std::memcpy(&x, bytes, 2);
        return x;
    }
};

struct AssignCase {
    std::int16_t destination_type;
    std::int16_t source_type;
    std::int32_t source;
    std::int32_t expected;  // read with the destination's width
};

TEST(AssignValue, ConvertsBetweenTheNumericTypes) {
    // Fixed point to integer divides by 10000 and drops the fraction, so 25000 gives 2. 700000000
    // is 70000.0, whose low 16 bits are 70000 - 65536 = 4464. In the other direction 300000 x
    // 10000 = 3,000,000,000 wraps to -1,294,967,296. The undefined value of one type becomes that
    // of the other and is not scaled.
    const AssignCase cases[] = {
        {kTypeFixed, kTypeInt32, kUndefinedInt32, kUndefinedFixed},  // undefined maps to undefined
        {kTypeFixed, kTypeInt16, kUndefinedInt16, kUndefinedFixed},
        {kTypeInt16, kTypeFixed, kUndefinedFixed, kUndefinedInt16},
        {kTypeInt32, kTypeFixed, kUndefinedFixed, kUndefinedInt32},
        {kTypeInt32, kTypeFixed, 25000, 2},                            // truncated toward zero
        {kTypeInt32, kTypeFixed, -25000, -2},
        {kTypeInt16, kTypeFixed, 700000000, 70000 & 0xffff},           // 70000, low 16 bits
        {kTypeFixed, kTypeInt32, 7, 70000},
        {kTypeFixed, kTypeInt32, 300000, static_cast<std::int32_t>(300000u * 10000u)},  // wraps
        {kTypeInt32, kTypeInt16, -5, -5},                              // sign-extended
        {kTypeInt16, kTypeInt32, 70000, 4464},                         // low 16 bits
        {kTypeInt16, kTypeByteEnum, 9, 1234},                          // not defined: unchanged
        {kTypeFixed, kTypeUnitRef, 9, 1234},
        {kTypeUnitRef, kTypeInt32, 77, 77},                            // bits copied
    };
    for (const AssignCase& c : cases) {
        // 1234 is the mark of an untouched destination: pairs without a defined conversion must
        // leave it there.
        Box d(c.destination_type, 1234);
        Box s(c.source_type, c.source);
        assign_value(d.value(), s.value());
        // A 16-bit destination has only its first two bytes written. Reading four would lose the
        // sign of a negative result, so both sides are compared at 16 bits.
        const bool narrow = c.destination_type == kTypeInt16;
        const std::int32_t got = narrow ? d.as16() : d.as32();
        const std::int32_t want = narrow ? static_cast<std::int16_t>(c.expected) : c.expected;
        EXPECT_EQ(got, want) << c.destination_type << " <- " << c.source_type << " " << c.source;
    }
}

// The first operand receives the result and sets its type; the second may have another width, as
// the 16-bit one added to a 32-bit number shows.
TEST(TypedArithmetic, WrapsAndRefusesAZeroDivisor) {
    Box a(kTypeInt32, std::numeric_limits<std::int32_t>::max());
    Box one(kTypeInt16, 1);
    typed_add(a.value(), one.value());
    EXPECT_EQ(a.as32(), std::numeric_limits<std::int32_t>::min());
    typed_subtract(a.value(), one.value());
    EXPECT_EQ(a.as32(), std::numeric_limits<std::int32_t>::max());
    Box b(kTypeInt16, 300);
    typed_multiply(b.value(), Box(kTypeInt16, 300).value());
    // 300 x 300 = 90000, which leaves 90000 - 65536 = 24464 in 16 bits.
    EXPECT_EQ(b.as16(), static_cast<std::int16_t>(90000 & 0xffff));
    Box c(kTypeInt32, -7);
    // The quotient is truncated toward zero, so -7 / 2 is -3. The return value tells whether the
    // division took place: a zero divisor answers 0 and the dividend keeps its value.
    EXPECT_EQ(typed_divide(c.value(), Box(kTypeInt32, 2).value()), 1);
    EXPECT_EQ(c.as32(), -3);
    EXPECT_EQ(typed_divide(c.value(), Box(kTypeInt32, 0).value()), 0);
    EXPECT_EQ(c.as32(), -3);
    typed_negate(c.value());
    EXPECT_EQ(c.as32(), 3);
    Box f(kTypeFixed, 10000);
    typed_add(f.value(), one.value());  // fixed point is not added
    EXPECT_EQ(f.as32(), 10000);
}

class CompareValues : public test::PrimitiveTest {
protected:
    std::int8_t compare(Box a, Box b) {
        // 42 lies outside -1..1, so finding it afterwards means that compare_values set no result.
        state().cmp_result = 42;
        compare_values(ctx(), a.value(), b.value());
        return state().cmp_result;
    }
};

TEST_F(CompareValues, ByTheTypeOfTheFirst) {
    // The type of the first operand governs: with fixed point first, the integer 2 is scaled to
    // 20000. With the integer first there is no conversion, and the earlier result stays.
    EXPECT_EQ(compare(Box(kTypeFixed, 25000), Box(kTypeInt32, 2)), 1);   // 25000 against 20000
    EXPECT_EQ(compare(Box(kTypeFixed, 20000), Box(kTypeInt32, 2)), 0);
    EXPECT_EQ(compare(Box(kTypeInt32, 2), Box(kTypeFixed, 20000)), 42);  // left as it was
    EXPECT_EQ(compare(Box(kTypeInt16, -3), Box(kTypeInt32, 5)), -1);
    EXPECT_EQ(compare(Box(kTypeInt32, 5), Box(kTypeInt16, -3)), 1);
    EXPECT_EQ(compare(Box(kTypeByteEnum, 200), Box(kTypeByteEnum, 10)), 1);  // unsigned
    EXPECT_EQ(compare(Box(kTypeWordEnum, -1), Box(kTypeWordEnum, 1)), -1);   // signed
    // Unequal unit references give 1 in both orders, so the result can be used for equality but
    // not for sorting.
    EXPECT_EQ(compare(Box(kTypeUnitRef, 80), Box(kTypeUnitRef, 40)), 1);     // no order
    EXPECT_EQ(compare(Box(kTypeUnitRef, 40), Box(kTypeUnitRef, 80)), 1);
    EXPECT_EQ(compare(Box(kTypeUnitRef, 40), Box(kTypeUnitRef, 40)), 0);
    // Tokens of one stream: the first differing byte, unsigned.
    std::uint8_t x[14] = {1, 2, 200};
    // The arrays part at index 2, where 200 against 10 decides; as signed bytes 200 would be -56
    // and the answer would turn round. The 99 that follows in y is not considered.
    std::uint8_t y[14] = {1, 2, 10, 99};
    state().cmp_result = 42;
    compare_values(ctx(), TypedValue{x, kStreamPhone, 0}, TypedValue{y, kStreamPhone, 0});
    EXPECT_EQ(state().cmp_result, 1);
    compare_values(ctx(), TypedValue{x, kStreamPhone, 0}, TypedValue{x, kStreamPhone, 0});
    EXPECT_EQ(state().cmp_result, 0);
    // Tokens of different streams count as unequal whatever their bytes.
    compare_values(ctx(), TypedValue{x, kStreamPhone, 0}, TypedValue{y, kStreamInp, 0});
    EXPECT_EQ(state().cmp_result, 1);
}

TEST_F(CompareValues, TestsOnTheResult) {
    std::int32_t (*const tests[])(RuleContext*) = {&testeq, &testneq, &testgt, &testge, &testlt, &testle};
    // Expected answers for cmp_result -1, 0, 1.
    const std::int32_t expected[6][3] = {{1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 1}};
    for (int t = 0; t < 6; ++t) {
        for (int r = -1; r <= 1; ++r) {
            state().cmp_result = static_cast<std::int8_t>(r);
            EXPECT_EQ(tests[t](ctx()), expected[t][r + 1]) << t << " " << r;
        }
    }
}

TEST_F(CompareValues, ValueStackHoldsFiveAndAbortsBeyond) {
    // The Box is gone after each push, yet the pops below find the numbers 4 to 0, so the stack
    // must keep number values itself.
    for (int i = 0; i < 5; ++i) vpush(ctx(), Box(kTypeInt16, i).value());
    EXPECT_FALSE(aborted());
    vpush(ctx(), Box(kTypeInt16, 5).value());
    EXPECT_TRUE(aborted());
    // The refused sixth push leaves the top at index 4, so the five earlier values can still be
    // popped once the abort is cleared.
    EXPECT_EQ(ruvel_of(ctx()).value_stack_top, 4);
    clear_abort();
    TypedValue v;
    for (int i = 4; i >= 0; --i) {
        vpop(ctx(), v);
        ASSERT_EQ(v.type, kTypeInt16);
        EXPECT_EQ(integer_value(v), i);
    }
    EXPECT_FALSE(aborted());
    // Popping an empty stack aborts, hands back a null data pointer and keeps the top at -1, the
    // mark of an empty stack.
    vpop(ctx(), v);
    EXPECT_TRUE(aborted());
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(ruvel_of(ctx()).value_stack_top, -1);
}

// Unlike a number, a token comes back without its contents: the type survives, the data pointer is
// null.
TEST_F(CompareValues, StackRecordsATokenByItsTypeAlone) {
    std::uint8_t token[14] = {5};
    vpush(ctx(), TypedValue{token, kStreamPhone, 1});
    TypedValue v;
    vpop(ctx(), v);
    EXPECT_EQ(v.type, kStreamPhone);
    EXPECT_EQ(v.data, nullptr);
}

}  // namespace
}  // namespace lorvana
