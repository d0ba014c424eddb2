// The numeric runtime primitives as the rule program calls them, context
// first: the fixed-point exponentials, logarithm and power (fixed_math.h
// computes them), the remainder of two typed values, and the small typed
// helpers kept beside them.
//
// A typed value argument is a variable cell: a signed 16-bit type, the
// 16-bit value of a -4 value, then the 32-bit value of a -3 value.
//
// Threads: the thread that runs the context's rules (number_text_check:
// any); no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Runtime symbols 250, 319, 241 and 248; arguments and answers in fixed
// point (the value times 10000).
std::int32_t fixed_exp(RuleContext* ctx, std::int32_t x);
std::int32_t fixed_exp2(RuleContext* ctx, std::int32_t x);
std::int32_t fixed_log(RuleContext* ctx, std::int32_t x);
std::int32_t fixed_pow(RuleContext* ctx, std::int32_t x, std::int32_t y);

// The types of the rule-facing forms, which pick them out among the
// overloads of fixed_math.h for the symbol table.
using FixedUnary = std::int32_t (*)(RuleContext*, std::int32_t);
using FixedBinary = std::int32_t (*)(RuleContext*, std::int32_t, std::int32_t);
using TypedModulo = std::int32_t (*)(RuleContext*, const void*, const void*, void*);

// Runtime symbol 555: out := a rem b (truncating; the remainder takes the
// sign of a), each read and stored by its cell's type (-4 the 16-bit value,
// -3 the 32-bit value; out of another type is left alone). A divisor of 0,
// and the most negative 32-bit value by -1 (whose quotient does not fit),
// give 0; an operand of another type leaves out alone. Answers 0.
std::int32_t modulo(RuleContext* ctx, const void* a, const void* b, void* out);

// Between a typed cell of type -4 or -3 and a plain slot of `width` bytes
// (2 or 4): the value is read from the cell into the slot, or written from
// the slot into the cell, a 16-bit value sign-extended and a 32-bit one
// cut to its low 16 bits. A cell of another type, or another width, moves
// nothing. Nothing in the rule program calls them.
void typed_read(const void* cell, void* slot, std::int32_t width);
void typed_write(void* cell, const void* slot, std::int32_t width);

// The rule state's structure mode (255 and 249: the reset rebuilds the
// begin and end syncs). Nothing in the rule program calls it.
void set_structure_mode(RuleContext* ctx, std::uint8_t mode);

// 1 when the text is a number as the value reader takes one: a first
// character '+', '-' or a digit, every following one a digit (a lone sign
// is 1); 0 otherwise, also for an empty or null text.
std::int32_t number_text_check(const char* text);

}  // namespace lorvana
