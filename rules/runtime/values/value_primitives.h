// The rule program's primitives on values and variables: pushes onto the
// value stack, pops into variables, the stack and variable tests, and the
// assignments. A variable reference is the address of a variable's cell
// (resolve_ref.h); every primitive that takes one sets a token variable's
// field selector back to -1 afterwards, and every assignment first saves
// the variable for undo while the rule state's undo saving is on.
//
// Answers: 0 the test holds or the statement is done, 1 the test fails.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Pushes (symbols 109, 188, 297, 177, 117, 708) and the 16-bit enumeration
// twin of npush_s.
std::int32_t npush_s(RuleContext* ctx, std::uint8_t value);     // as -1
std::int32_t npush_s16(RuleContext* ctx, std::uint16_t value);  // as -2
std::int32_t npush_i(RuleContext* ctx, std::int16_t value);     // as -4
std::int32_t npush_lng(RuleContext* ctx, std::int32_t value);   // as -3
std::int32_t npush_f(RuleContext* ctx, std::int32_t value);     // as -5, times 10000
std::int32_t npush_v(RuleContext* ctx, void* variable);
std::int32_t npush_vf(RuleContext* ctx, void* variable);

// Symbol 110: pops the top value into the variable (typed assignment).
std::int32_t npop(RuleContext* ctx, void* variable);
// Symbol 136: pops the top value and compares the first byte of its data,
// v, with b: cmp_result := sign(v - b) for a byte enumeration, sign(b - v)
// for any other type.
std::int32_t ncompare_s(RuleContext* ctx, std::uint8_t b);
// Pops two values (the last pushed is the left operand a) and compares
// them into cmp_result; no answer. Nothing calls it.
std::int32_t pop_compare(RuleContext* ctx);
// Resolves two references and compares them into cmp_result. Nothing calls it.
std::int32_t compare_variables(RuleContext* ctx, void* a, void* b);

// Stack tests (symbols 189, 220, 119, 157, 176, 428): pop a (pushed last)
// and b; 0 when a = b, a != b, a < b, a <= b, a > b, a >= b.
std::int32_t if_testeq(RuleContext* ctx);
std::int32_t if_testneq(RuleContext* ctx);
std::int32_t if_testlt(RuleContext* ctx);
std::int32_t if_testle(RuleContext* ctx);
std::int32_t if_testgt(RuleContext* ctx);
std::int32_t if_testge(RuleContext* ctx);

// Variable tests (symbols 183, 180, 187, 186, 185, 682): the integer k is
// the left operand, so if_testlt_v_i(x, 10) holds when 10 < x.
std::int32_t if_testeq_v_i(RuleContext* ctx, void* variable, std::int16_t k);
std::int32_t if_testneq_v_i(RuleContext* ctx, void* variable, std::int16_t k);
std::int32_t if_testlt_v_i(RuleContext* ctx, void* variable, std::int16_t k);
std::int32_t if_testgt_v_i(RuleContext* ctx, void* variable, std::int16_t k);
std::int32_t if_testge_v_i(RuleContext* ctx, void* variable, std::int16_t k);
std::int32_t if_testle_v_i(RuleContext* ctx, void* variable, std::int16_t k);
// Their twins with a 32-bit integer, pushed as -3.
std::int32_t if_testeq_v_l(RuleContext* ctx, void* variable, std::int32_t k);
std::int32_t if_testneq_v_l(RuleContext* ctx, void* variable, std::int32_t k);
std::int32_t if_testlt_v_l(RuleContext* ctx, void* variable, std::int32_t k);
std::int32_t if_testgt_v_l(RuleContext* ctx, void* variable, std::int32_t k);
std::int32_t if_testge_v_l(RuleContext* ctx, void* variable, std::int32_t k);
std::int32_t if_testle_v_l(RuleContext* ctx, void* variable, std::int32_t k);

// Symbol 364: 0 when the two resolved values compare equal; its twin 0
// when they differ.
std::int32_t testeq_tvars(RuleContext* ctx, void* a, void* b);
std::int32_t testneq_tvars(RuleContext* ctx, void* a, void* b);
// 1 when a -3 or -4 value is negative; 0 for every other value.
std::int32_t test_sign(RuleContext* ctx, void* variable);

// Symbol 77: an integer into the variable, by the cell's type: -6, -3 the
// value sign-extended; -5 value x 10000 (-32767 not translated); -4 the
// value; a token field by typed assignment from a -4 value; a cell of type
// -1, -2 or below -6 aborts.
std::int32_t move_i(RuleContext* ctx, void* variable, std::int16_t v);
// Its 32-bit twin: a -5 cell aborts, a -4 cell gets the low 16 bits, token
// fields convert from -3.
std::int32_t move_l(RuleContext* ctx, void* variable, std::int32_t v);
// Symbol 616: a fixed-point value: -4, -3, -6 v / 10000 truncated; -5 v;
// a token field from a -5 value; other negative types abort.
std::int32_t move_f(RuleContext* ctx, void* variable, std::int32_t v);
// Symbol 118: prepares a write that the compiled body makes into the cell.
std::int32_t c_assvar(RuleContext* ctx, void* variable);
// Symbol 87: destination := source, typed.
std::int32_t copyvar(RuleContext* ctx, void* destination, void* source);
// Symbols 115, 85 and their twins: the token variable's unit := a new
// token of its stream named v (the stream's default unit, the name, the
// name's features).
std::int32_t settvar_i(RuleContext* ctx, void* variable, std::int32_t v);
std::int32_t settvar_s(RuleContext* ctx, void* variable, std::int32_t v);
std::int32_t settvar_l(RuleContext* ctx, void* variable, std::int32_t v);
std::int32_t settvar_w(RuleContext* ctx, void* variable, std::int32_t v);
// The same with the name taken from a second variable's value.
std::int32_t settvar_v(RuleContext* ctx, void* variable, void* name);
// Only the field selector reset.
std::int32_t clear_selector(RuleContext* ctx, void* variable);
std::int32_t clear_selector_twin(RuleContext* ctx, void* variable);
// tvar_clear: a token variable's field selector back to -1.
void tvar_clear(void* variable);

// Symbol 448, and the empty entry points: do nothing.
std::int32_t pause(RuleContext* ctx);
std::int32_t empty_entry(RuleContext* ctx);
std::int32_t empty_entry_twin(RuleContext* ctx);
std::int32_t answer_one(RuleContext* ctx);
// Sets the rule state's proc_flag.
std::int32_t set_proc_flag(RuleContext* ctx);

}  // namespace lorvana
