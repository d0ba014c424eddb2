// The integer utilities over their whole ranges, called as the rules call
// them: caller cells in, written back only on success.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/region/region.h"
#include "procedure_test_support.h"
#include "rules/program/stream_layout.h"
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/values/value_primitives.h"

namespace lorvana::test {
namespace {

constexpr std::int16_t kTypeInp = 1;  // a token cell of the inp stream

class NumberConversion : public ProcedureTest {};

// Each result cell starts at 99, a value no case expects, so a procedure that reports success
// without writing its result is caught.
TEST_F(NumberConversion, AbsoluteValuesWrapAtSixteenBits) {
    struct Case {
        std::int16_t value, result;
    };
    // The negation of -32768 is 32768, one more than 16 bits can hold, so the expected answer is
    // -32768 again; -32767 is the lowest value with a positive counterpart.
    for (const Case c : {Case{0, 0}, Case{-5, 5}, Case{5, 5}, Case{32767, 32767}, Case{-32767, 32767},
                         Case{-32768, -32768}}) {
        const std::uint32_t x = caller_cell(kTypeInt16, c.value);
        const std::uint32_t r = caller_cell(kTypeInt16, 99);
        EXPECT_EQ(run(procedure_numbered("absval"), {x, r}), kProcedureSucceeded) << c.value;
        EXPECT_EQ(cell_value(r), c.result) << c.value;
        EXPECT_EQ(cell_value(x), c.value) << "the value is not written back";
    }
}

TEST_F(NumberConversion, RemaindersTakeTheDividendsSign) {
    struct Case {
        std::int32_t dividend, divisor, remainder;
    };
    // The quotient truncates toward zero: -17 / 5 is -3, which leaves -2, and -7 / 10 is 0, which
    // leaves -7 whole. The C++ % operator is undefined for a divisor of 0 and for INT32_MIN with
    // -1; here both must succeed and give 0.
    for (const Case c : {Case{17, 5, 2}, Case{-17, 5, -2}, Case{17, -5, 2}, Case{-7, 10, -7}, Case{5, 0, 0},
                         Case{INT32_MIN, -1, 0}, Case{INT32_MIN, 10, -8}}) {
        const std::uint32_t a = caller_cell(kTypeInt32, c.dividend);
        const std::uint32_t b = caller_cell(kTypeInt32, c.divisor);
        const std::uint32_t r = caller_cell(kTypeInt32, 99);
        EXPECT_EQ(run(procedure_numbered("modulus"), {a, b, r}), kProcedureSucceeded);
        EXPECT_EQ(cell_value(r), c.remainder) << c.dividend << " modulo " << c.divisor;
    }
}

TEST_F(NumberConversion, StrippingTheLastDigitTruncatesTowardZero) {
    struct Case {
        std::int32_t number, rest, digit;
    };
    // In each case rest * 10 + digit gives the number back, so both parts carry its sign: -12 * 10
    // - 3 is -123. INT32_MIN needs the digit -8, since its positive counterpart does not fit in 32
    // bits.
    for (const Case c : {Case{123, 12, 3}, Case{-123, -12, -3}, Case{5, 0, 5}, Case{7, 0, 7}, Case{0, 0, 0},
                         Case{INT32_MAX, 214748364, 7}, Case{INT32_MIN, -214748364, -8}}) {
        const std::uint32_t x = caller_cell(kTypeInt32, c.number);
        const std::uint32_t r = caller_cell(kTypeInt32, 99);
        // Unlike absval, this call uses x both ways: the number goes in and the rest comes back in
        // the same cell.
        EXPECT_EQ(run(procedure_numbered("strip_last_digit"), {x, r}), kProcedureSucceeded);
        EXPECT_EQ(cell_value(x), c.rest) << c.number;
        EXPECT_EQ(cell_value(r), c.digit) << c.number;
    }
}

// The procedure reads a copy of the caller's token: the caller's token is
// left as it was, and a token that differs in one field is no digit.
TEST_F(NumberConversion, ATokenIsADigitOnlyWithAllTheDigitsFields) {
    auto* token = static_cast<std::uint8_t*>(region_calloc(1, 16));
    cell_write16(token, kTypeInp);
    cell_write16(token + kCellShortAt, -1);
    settvar_s(ctx_, token, 53 + 4);  // the character 4
    // Taken once the token is complete and before the first call, so the comparison covers all 16
    // bytes.
    std::uint8_t before[16];
    std::memcpy(before, token, sizeof before);
    const std::uint32_t n = caller_cell(kTypeInt16, 99);
    EXPECT_EQ(run(procedure_numbered("token_to_number"), {region_value(token), n}), kProcedureSucceeded);
    EXPECT_EQ(cell_value(n), 4);
    EXPECT_EQ(std::memcmp(before, token, sizeof before), 0);

    // Only this field changes and the character stays 4, so the failure below can come from
    // nothing else.
    token[kCellUnitDataAt + kStreamLayouts[kStreamInp].fields[1].position] = 2;  // letcase upper
    EXPECT_EQ(run(procedure_numbered("token_to_number"), {region_value(token), n}), kProcedureFailed);
    // The 4 is left from the first call: a failed call leaves the caller's cell alone.
    EXPECT_EQ(cell_value(n), 4);
    // The checks above are EXPECTs, which carry on after a mismatch, so the token is freed even
    // then.
    region_free(token);
}

}  // namespace
}  // namespace lorvana::test
