// The typed helpers beside the numeric primitives and the number test of
// the value reader.
#include "rules/runtime/values/numeric_primitives.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {
namespace {

// A variable cell: {type, 16-bit value, 32-bit value}.
struct Cell {
    std::int16_t type;
    std::int16_t short_value;
    std::int32_t long_value;
};

// The member of the other width is left 0, so a read from the wrong one would not give the
// expected value.
Cell int16_cell(std::int16_t v) { return {kTypeInt16, v, 0}; }
Cell int32_cell(std::int32_t v) { return {kTypeInt32, 0, v}; }

TEST(NumericPrimitives, TypedReadAndWriteConvertBetweenWidths) {
    Cell c32 = int32_cell(-70000);
    std::int16_t s16 = 0;
    typed_read(&c32, &s16, 2);
    // The low 16 bits of -70000 are 61072, which read as a signed number is -4464.
    EXPECT_EQ(s16, static_cast<std::int16_t>(-70000 & 0xFFFF));
    std::int32_t s32 = 0;
    Cell c16 = int16_cell(-5);
    typed_read(&c16, &s32, 4);
    EXPECT_EQ(s32, -5);
    const std::int16_t minus_two = -2;
    // The last argument is the width of the caller's buffer; the two bytes are sign-extended to
    // fill the 32-bit cell.
    typed_write(&c32, &minus_two, 2);
    EXPECT_EQ(c32.long_value, -2);
    // A fixed-point cell is not written: s32 still holds -5, yet 123 stays.
    Cell fixed{kTypeFixed, 0, 123};
    typed_write(&fixed, &s32, 4);
    EXPECT_EQ(fixed.long_value, 123);
}

// One leading sign is allowed and need not be followed by a digit, so "+" passes while the empty
// text and a null pointer do not.
TEST(NumericPrimitives, NumberTextCheck) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"0", 1}, {"12345", 1}, {"+7", 1}, {"-42", 1}, {"+", 1}, {"-", 1}, {"", 0}, {"a1", 0},
        {"1a", 0}, {"1 ", 0}, {"--1", 0}, {"1-", 0}, {" 1", 0}, {"1.5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(number_text_check(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(number_text_check(nullptr), 0);
}

}  // namespace
}  // namespace lorvana
