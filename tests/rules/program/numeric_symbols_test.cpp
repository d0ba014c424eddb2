// The numeric primitives as the rule program reaches them, through their
// runtime symbols: the fixed-point reference values and the remainder of
// typed cells.
#include "rules/runtime/values/numeric_primitives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "rules/program/symbol_table.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {
namespace {

constexpr std::int32_t kMax32 = 2147483647;
// Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would not
// be an int constant.
constexpr std::int32_t kMin32 = -2147483647 - 1;

// Calls runtime symbol `symbol` as a compiled body does: the context first
// (none needed here), the argument words after it.
std::int64_t call(std::uint32_t symbol, std::initializer_list<std::uint64_t> words) {
    // Slot 0 is the context and stays 0, which leaves room for seven argument words.
    std::uint64_t args[8] = {};
    std::size_t i = 1;
    for (std::uint64_t w : words) args[i++] = w;
    EXPECT_FALSE(primitive_placeholder(symbol)) << symbol;
    return static_cast<std::int64_t>(symbol_table().functions[symbol](args));
}

// Goes through uint32_t so that the upper half of the word is zero: -10000 becomes
// 0x00000000FFFFD8F0. The primitives therefore have to take their operands from the low 32 bits.
std::uint64_t word(std::int32_t x) { return static_cast<std::uint32_t>(x); }

TEST(NumericSymbols, DictionaryDurationAndScanSymbolsAreBuilt) {
    for (std::uint32_t symbol : {95u, 163u, 172u, 535u, 582u, 583u, 654u}) {
        EXPECT_FALSE(primitive_placeholder(symbol)) << symbol;
    }
}

TEST(NumericSymbols, ReferenceValuesThroughTheSymbols) {
    struct Case {
        const char* what;
        std::uint32_t symbol;
        std::int32_t x, y, expected;
    };
    // Values are scaled by 10000, so 1.0 is 10000 and e is 27183. Symbols that take one operand
    // get 0 as y. Results too large for 32 bits stop at kMax32: e to the 21.5 is about 2.2e9 even
    // before scaling.
    const Case cases[] = {
        {"fixed_exp (1.0) = e", 250, 10000, 0, 27183},
        {"fixed_exp (-1.0) = 1/e", 250, -10000, 0, 3679},
        {"fixed_exp2 (0.5) = sqrt 2", 319, 5000, 0, 14142},
        {"fixed_pow (2.0, 0.5) = sqrt 2", 248, 20000, 5000, 14142},
        {"fixed_exp2 (-1.0) = 0.5", 319, -10000, 0, 5000},
        {"fixed_log (0.5) = -ln 2", 241, 5000, 0, -6931},
        {"fixed_log (e) = 1", 241, 27183, 0, 10000},
        {"fixed_log (0.9999)", 241, 9999, 0, -1},
        {"fixed_pow (0.86, 0.86)", 248, 8600, 8600, 8784},
        {"fixed_exp (21.5) saturates", 250, 215000, 0, kMax32},
        {"fixed_log (0) has no logarithm", 241, 0, 0, kMin32},
        {"fixed_pow of a negative base", 248, -5000, 10000, 0},
        {"fixed_exp (-20.0) vanishes", 250, -200000, 0, 0},
    };
    for (const Case& c : cases) {
        // Answers arrive sign-extended to the whole word.
        EXPECT_EQ(call(c.symbol, {word(c.x), word(c.y)}), c.expected) << c.what;
    }
}

// A variable cell: {type, 16-bit value, 32-bit value}.
struct Cell {
    // Tells which of the two value fields holds the number.
    std::int16_t type;
    std::int16_t short_value;
    std::int32_t long_value;
};
// Two, two and four bytes leave no padding, so memcmp over a whole cell compares nothing but its
// fields.
static_assert(sizeof(Cell) == 8);

// The field not in use is set to 0, so that expected and actual cells can match byte for byte.
Cell int16_cell(std::int16_t v) { return {kTypeInt16, v, 0}; }
Cell int32_cell(std::int32_t v) { return {kTypeInt32, 0, v}; }
std::uint64_t address(Cell& c) { return reinterpret_cast<std::uintptr_t>(&c); }

TEST(NumericSymbols, ModuloOfTypedCells) {
    struct Case {
        const char* what;
        Cell a, b, out;
        Cell expected;
    };
    // The remainder takes the sign of the dividend: -7 rem 3 is -1, 7 rem -3 is 1. For the low
    // half, 1000000 rem 700000 is 300000, whose low 16 bits are 37856, or -27680 when signed.
    // Outputs that start at 99 show whether the cell was written.
    const Case cases[] = {
        {"-7 rem 3", int16_cell(-7), int16_cell(3), int16_cell(99), int16_cell(-1)},
        {"7 rem -3", int32_cell(7), int32_cell(-3), int32_cell(99), int32_cell(1)},
        {"mixed widths", int32_cell(100007), int16_cell(10), int16_cell(0), int16_cell(7)},
        {"into 16 bits: the low half", int32_cell(1000000), int32_cell(700000), int16_cell(0),
         int16_cell(static_cast<std::int16_t>(300000 & 0xFFFF))},
        {"divisor 0", int32_cell(7), int16_cell(0), int32_cell(99), int32_cell(0)},
        {"no quotient fits", int32_cell(kMin32), int32_cell(-1), int32_cell(99), int32_cell(0)},
        {"a fixed-point operand is not read", Cell{kTypeFixed, 0, 70000}, int16_cell(3), int16_cell(99),
         int16_cell(99)},
        {"out of another type is left alone", int16_cell(8), int16_cell(3), Cell{kTypeFixed, 5, 6},
         Cell{kTypeFixed, 5, 6}},
    };
    // Taken by copy, because the call writes into c.out and the table is const.
    for (Case c : cases) {
        // The call itself answers 0 even where the output cell is left alone, so the outcome has
        // to be judged from the cell.
        EXPECT_EQ(call(555, {address(c.a), address(c.b), address(c.out)}), 0) << c.what;
        EXPECT_EQ(std::memcmp(&c.out, &c.expected, sizeof(Cell)), 0)
            << c.what << ": " << c.out.short_value << " " << c.out.long_value;
    }
}

}  // namespace
}  // namespace lorvana
