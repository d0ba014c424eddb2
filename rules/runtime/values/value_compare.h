// Comparing two typed values into the rule state's comparison result, and
// the tests that turn that result into a test answer (0 holds, 1 fails).
//
// Threads: the thread that runs the context's rules; no lock. The language
// in force gives the unit sizes of token values.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

// cmp_result := the sign of a - b, by the type of a:
//   -1  the first bytes as unsigned numbers; -2 as 16-bit signed numbers;
//   -3  against -3, or -4 widened; -4 against -3 (a widened) or -4;
//   -5  against -5 the stored numbers, against -3 a against b x 10000 (32
//       bits, wrapping);
//   -6  0 when both name the same unit (or both none), else 1: no order;
//   n >= 0  against a token of the same stream the value records byte by
//       byte, unsigned, the first difference deciding; against anything
//       else 1.
// Every other pair leaves cmp_result as it was; so does a value without data.
// For -1, -2 and -6 the type of b is not consulted.
void compare_values(RuleContext* ctx, const TypedValue& a, const TypedValue& b);

// Runtime symbols 96 (testeq) and 144 (testneq), and the tests of the same
// family that the rule program does not call.
std::int32_t testeq(RuleContext* ctx);   // holds for 0
std::int32_t testneq(RuleContext* ctx);  // holds for -1 and 1
std::int32_t testgt(RuleContext* ctx);   // holds for 1
std::int32_t testge(RuleContext* ctx);   // holds for 0 and 1
std::int32_t testlt(RuleContext* ctx);   // holds for -1
std::int32_t testle(RuleContext* ctx);   // holds for -1 and 0

}  // namespace lorvana
