// Symbol calls: how compiled bodies reach the runtime and other procedures,
// by row of the language's symbol table. Arguments are 32-bit values; those
// whose bit is set in the row's pointer mask are region values turned into
// pointers (0 stays null); mask bit 31 turns a pointer answer back into a
// region value.
//
// call_symbolN takes the caller's value array last argument first (element
// 0 is the last argument, element count - 1 argument 0, the context); the
// r-forms take the arguments in argument order.
//
// Threads: the thread that runs the rules; its language in force must be
// set (fatal_no_language otherwise). No lock; tracing writes standard error.
#pragma once

#include <cstdint>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

// The generic caller: `function` with `count` arguments taken in argument
// order from `args` (25 of them, padded with 0 up to the array's end, for
// any count above 12), converted by `mask`.
std::uint64_t call_symbol_n(SymbolFunction function, std::uint32_t mask, const std::uint32_t* args,
                            std::int32_t count);
// The traced path behind every call_symbolN: 32 slots, missing values 0,
// and the trace lines at levels 1 and 2.
std::uint64_t call_symbol_traced(std::uint32_t row, const std::uint32_t* values, std::int32_t count,
                                 std::int32_t n);
// The traced path of the r-forms: `args` in argument order; level 2 prints
// the call line.
std::uint64_t call_symbol_traced_r(std::uint32_t row, const std::uint32_t* args, std::int32_t count);

std::uint64_t call_symbol0(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol1(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol2(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol3(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol4(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol5(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol6(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol7(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol8(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol9(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol10(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol11(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol12(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol13(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol14(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol15(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol16(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol17(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol18(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol19(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol20(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol21(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol22(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol23(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol24(std::uint32_t row, const std::uint32_t* values, std::int32_t count);
std::uint64_t call_symbol25(std::uint32_t row, const std::uint32_t* values, std::int32_t count);

std::uint64_t call_symbol_r1(std::uint32_t row, std::uint32_t a0);
std::uint64_t call_symbol_r2(std::uint32_t row, std::uint32_t a0, std::uint32_t a1);
std::uint64_t call_symbol_r3(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2);
std::uint64_t call_symbol_r4(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3);
std::uint64_t call_symbol_r5(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4);
std::uint64_t call_symbol_r6(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4, std::uint32_t a5);
std::uint64_t call_symbol_r7(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4, std::uint32_t a5, std::uint32_t a6);
std::uint64_t call_symbol_r8(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                             std::uint32_t a7);

}  // namespace lorvana
