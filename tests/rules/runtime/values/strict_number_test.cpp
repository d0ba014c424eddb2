// The strict text-to-number conversions.
#include "rules/runtime/values/strict_number.h"

#include <gtest/gtest.h>

namespace lorvana {
namespace {

// The prefix selects the base, so "010" is octal 8 and "0x10" is 16. White space may lead but not
// follow. The empty text is accepted as 0, while a lone blank is refused.
TEST(StrictNumber, WholeTextsInTheThirtyTwoBitRange) {
    struct Case {
        const char* text;
        int accepted;
        std::int32_t value;
    };
    const Case cases[] = {
        {"42", 1, 42},          {"0x10", 1, 16},       {"010", 1, 8},
        {" -7", 1, -7},         {"\t+9", 1, 9},        {"", 1, 0},
        {"2147483647", 1, 2147483647}, {"-2147483648", 1, INT32_MIN},
        {"12a", 0, 0},          {"2147483648", 0, 0},  {"-2147483649", 0, 0},
        {"42 ", 0, 0},          {" ", 0, 0},           {"0x", 0, 0},
        {"99999999999999999999", 0, 0},
    };
    for (const Case& c : cases) {
        // -99 is no accepted value in the table, so it shows that a refused text leaves the output
        // alone. A null output asks for the verdict alone.
        std::int32_t out = -99;
        EXPECT_EQ(text_to_int32(c.text, &out), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(out, c.accepted ? c.value : -99) << '"' << c.text << '"';
        EXPECT_EQ(text_to_int32(c.text, nullptr), c.accepted) << '"' << c.text << '"';
    }
    EXPECT_EQ(text_to_int32(nullptr, nullptr), 0);
}

TEST(StrictNumber, LongTakesTheWholeSixtyFourBitRange) {
    std::int64_t out = -1;
    EXPECT_EQ(text_to_long("2147483648", &out), 1);
    EXPECT_EQ(out, 2147483648LL);
    // The magnitude 2^63 fits only with the minus sign; without it the same number is refused
    // below.
    EXPECT_EQ(text_to_long("-0x8000000000000000", &out), 1);
    EXPECT_EQ(out, INT64_MIN);
    // Set back to a known value, so that the one check after both refusals covers them together.
    out = -1;
    EXPECT_EQ(text_to_long("9223372036854775808", &out), 0);  // overflows
    EXPECT_EQ(text_to_long("5x", &out), 0);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(text_to_long("", nullptr), 1);
}

}  // namespace
}  // namespace lorvana
