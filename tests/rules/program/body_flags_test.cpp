// The compiled bodies' flag and arithmetic helpers, as one table of calls
// with the result and the four flag words each must leave.
#include "rules/program/body_flags.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lorvana {
namespace {

// Flag words start at kKept, a value no operation writes, so "kKept" in an
// expectation means the call left that word alone.
constexpr std::uint32_t kKept = 2;

enum class Call { Cmp, Alu };

// One row layout serves both helpers, so call decides how op_or_width, x and y are read. The alu
// rows carry 0 in keep_cf, which is not passed to alu_flags.
struct FlagCase {
    const char* what;
    Call call;
    std::uint32_t op_or_width;  // alu: the code; cmp: the width
    std::uint32_t x;            // alu: src; cmp: b
    std::uint32_t y;            // alu: dst; cmp: a
    std::uint32_t keep_cf;      // cmp only
    // The whole returned word is compared, upper bits included: sub16 of 1 from 0x12340000 must
    // give 0x0000FFFF, not 0x1234FFFF.
    std::uint32_t result;
    FlagRecord flags;           // {zf, sf, cf, of}
};

// Sign, borrow and overflow are judged at the operand width: 0x80000000 - 1 overflows at 32 bits,
// but at 16 bits only the low half counts, and 0 - 1 gives 0xFFFF with a borrow and no overflow.
// Shift counts are reduced modulo 32 first, so 33 shifts 3 once, to 6, and 36 shifts 0x40000000
// right by 4.
const FlagCase kFlagCases[] = {
    // cmp_flags (flags, b, a, width, keep_cf): a - b
    {"cmp equal", Call::Cmp, 4, 5, 5, 0, 0, {1, 0, 0, 0}},
    {"cmp 0 - 1", Call::Cmp, 4, 1, 0, 0, 0xFFFFFFFF, {0, 1, 1, 0}},
    {"cmp 0 - 1 keeping CF", Call::Cmp, 4, 1, 0, 1, 0xFFFFFFFF, {0, 1, kKept, 0}},
    {"cmp 0x80000000 - 1", Call::Cmp, 4, 1, 0x80000000, 0, 0x7FFFFFFF, {0, 0, 0, 1}},
    {"cmp 0x80000000 - 1 at 16 bits", Call::Cmp, 2, 1, 0x80000000, 0, 0xFFFF, {0, 1, 1, 0}},
    {"cmp at 8 bits ignores the high bits", Call::Cmp, 1, 0x100, 0x1FF, 0, 0xFF, {0, 1, 0, 0}},
    {"cmp 0x80 - 1 at 8 bits", Call::Cmp, 1, 1, 0x80, 0, 0x7F, {0, 0, 0, 1}},
    {"cmp width 0 is 32 bits", Call::Cmp, 0, 0x10000, 0, 0, 0xFFFF0000, {0, 1, 1, 0}},
    // alu_flags (flags, op, src, dst)
    {"add overflows to the sign", Call::Alu, 0, 1, 0x7FFFFFFF, 0, 0x80000000, {0, 1, 0, 1}},
    {"add carries out", Call::Alu, 0, 1, 0xFFFFFFFF, 0, 0, {1, 0, 1, 0}},
    {"add16 carries out of 16 bits", Call::Alu, 1, 1, 0x1234FFFF, 0, 0, {1, 0, 1, 0}},
    {"sub borrows", Call::Alu, 2, 1, 0, 0, 0xFFFFFFFF, {0, 1, 1, 0}},
    {"sub overflows", Call::Alu, 2, 1, 0x80000000, 0, 0x7FFFFFFF, {0, 0, 0, 1}},
    {"sub16 ignores the high bits", Call::Alu, 3, 1, 0x12340000, 0, 0xFFFF, {0, 1, 1, 0}},
    {"and clears CF and OF", Call::Alu, 4, 0xF0F0F0F0, 0x0F0F0F0F, 0, 0, {1, 0, 0, 0}},
    {"and16", Call::Alu, 5, 0xFFFF8001, 0xFFFFFF00, 0, 0xFF00 & 0x8001, {0, 1, 0, 0}},
    {"or", Call::Alu, 6, 0x80000000, 1, 0, 0x80000001, {0, 1, 0, 0}},
    {"or16", Call::Alu, 7, 0x10000, 0, 0, 0, {1, 0, 0, 0}},
    {"inc of the largest positive", Call::Alu, 8, 0, 0x7FFFFFFF, 0, 0x80000000, {0, 1, kKept, 1}},
    {"inc16 wraps, CF untouched", Call::Alu, 9, 0, 0xFFFF, 0, 0, {1, 0, kKept, 0}},
    {"inc16 of 0x7FFF", Call::Alu, 9, 0, 0x7FFF, 0, 0x8000, {0, 1, kKept, 1}},
    {"dec to zero", Call::Alu, 10, 0, 1, 0, 0, {1, 0, kKept, 0}},
    {"dec of the most negative", Call::Alu, 10, 0, 0x80000000, 0, 0x7FFFFFFF, {0, 0, kKept, 1}},
    {"dec16 of 0x8000", Call::Alu, 11, 0, 0x8000, 0, 0x7FFF, {0, 0, kKept, 1}},
    {"dec16 of 0", Call::Alu, 11, 0, 0, 0, 0xFFFF, {0, 1, kKept, 0}},
    {"shl counts modulo 32", Call::Alu, 12, 33, 3, 0, 6, {0, 0, kKept, kKept}},
    {"shl16 keeps the low 16 bits", Call::Alu, 13, 4, 0x1801, 0, 0x8010, {0, 1, kKept, kKept}},
    {"sar of -32768 by 4", Call::Alu, 14, 4, 0xFFFF8000, 0, 0xFFFFF800, {0, 1, kKept, kKept}},
    {"sar16 of 0x8000 by 4", Call::Alu, 15, 4, 0x8000, 0, 0xF800, {0, 1, kKept, kKept}},
    {"sar16 by 31 fills with the sign", Call::Alu, 15, 31, 0x8000, 0, 0xFFFF, {0, 1, kKept, kKept}},
    {"sar of a positive", Call::Alu, 14, 36, 0x40000000, 0, 0x04000000, {0, 0, kKept, kKept}},
    {"neg of 0", Call::Alu, 16, 0, 0, 0, 0, {1, 0, 0, 0}},
    {"neg of the most negative", Call::Alu, 16, 0, 0x80000000, 0, 0x80000000, {0, 1, 1, 1}},
    {"neg of 1", Call::Alu, 16, 0, 1, 0, 0xFFFFFFFF, {0, 1, 1, 0}},
    {"unknown code", Call::Alu, 17, 1, 0x1234, 0, 0x1234, {kKept, kKept, kKept, kKept}},
};

TEST(BodyFlags, EachCallLeavesItsResultAndFlags) {
    for (const FlagCase& c : kFlagCases) {
        // Refilled for every row, since a word written by the row before could hide a missing
        // write or look like an unwanted one.
        FlagRecord flags{kKept, kKept, kKept, kKept};
        const std::uint32_t r = c.call == Call::Cmp
                                    ? cmp_flags(&flags, c.x, c.y, c.op_or_width, c.keep_cf)
                                    : alu_flags(&flags, c.op_or_width, c.x, c.y);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(flags.zf, c.flags.zf) << c.what << ": ZF";
        EXPECT_EQ(flags.sf, c.flags.sf) << c.what << ": SF";
        EXPECT_EQ(flags.cf, c.flags.cf) << c.what << ": CF";
        EXPECT_EQ(flags.of, c.flags.of) << c.what << ": OF";
    }
}

TEST(BodyFlags, CarryOfAnEarlierCallSurvivesIncrementsAndShifts) {
    FlagRecord flags{};
    cmp_flags(&flags, 1, 0, kCmpWidth32, 0);  // borrow: CF 1
    // Everything below relies on CF being 1 here, so the test stops if the borrow was not
    // recorded.
    ASSERT_EQ(flags.cf, 1u);
    // n goes from 1 to 0 by the decrement, to 1 by the increment and to 2 by the shift; chaining
    // the results lets one check of n cover all three.
    std::uint32_t n = alu_flags(&flags, kAluDec32, 0, 1);
    n = alu_flags(&flags, kAluInc16, 0, n);
    n = alu_flags(&flags, kAluShl32, 1, n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(flags.cf, 1u);
    // 1 - 0 does not borrow, so without keep_cf this compare would clear CF.
    cmp_flags(&flags, 0, 1, kCmpWidth32, 1);  // keep_cf
    EXPECT_EQ(flags.cf, 1u);
    // An and clears CF, which shows that the 1 above was kept and not merely stuck.
    alu_flags(&flags, kAluAnd32, 1, 1);
    EXPECT_EQ(flags.cf, 0u);
}

// The ratio is a * 10000 / b rounded to the nearest integer: 2 / 3 is 6666.67 and gives 6667,
// while 1 / 20000 is exactly 0.5 and gives 1, or -1 when the signs differ. A zero divisor is
// expected to give 0.
TEST(BodyFlags, Ratio10000RoundsHalvesAwayFromZero) {
    struct Case {
        std::int32_t a, b, expected;
    };
    // 300000 * 10000 is 3000000000, past the signed 32-bit range; less 2^32 that is -1294967296.
    // The most negative value is spelled as a subtraction because 2147483648 does not fit a 32-bit
    // int.
    const Case cases[] = {
        {1, 3, 3333}, {2, 3, 6667}, {-1, 2, -5000}, {1, -2, -5000}, {-1, -2, 5000},
        {7, 0, 0}, {-2147483647 - 1, 0, 0}, {0, -5, 0},
        {1, 20000, 1}, {-1, 20000, -1}, {1, -20000, -1},  // exact halves
        {1, 30000, 0},
        {-2147483647 - 1, -2147483647 - 1, 10000},  // the most negative divisor
        {300000, 1, -1294967296},  // 3e9 keeps its low 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ratio10000(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
    // Holds ratio10000 to being usable in constant expressions; without constexpr on it the build
    // stops here.
    static_assert(ratio10000(2, 3) == 6667);
}

}  // namespace
}  // namespace lorvana
