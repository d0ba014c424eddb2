// Duration expressions: the time that the tokens of a stream cover between
// two stream pointers (on the time stream Ms, the milliseconds between
// them), and rescaling those tokens to a new total. The duration of a token
// is its `name` (a 16-bit or 32-bit integer); a stream whose `name` is not
// an integer contributes nothing.
//
// Threads: the thread that runs the context's rules; no lock. Every walk
// aborts the rules at the step limit.
#pragma once

#include <cstdint>

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// 1 when the sync X, not on s, lies inside zero-length tokens of s: every
// token between its neighbouring syncs of s (found as the context search
// finds them) has the name 0; 0 when one has another length or the walk
// does not reach the right neighbour.
std::int32_t zero_length_around(RuleContext* ctx, std::uint32_t x, int s);

// The signed time from P to Q along s, the pending moves of both pointers
// counted (a resolved pointer has none). Answers the undefined integer
// 0x80000001 when a pointer's sync is neither on s nor inside zero-length
// tokens of s, and when the span crosses no token and the time is 0.
std::int32_t span_sum(RuleContext* ctx, const Pta& p, const Pta& q, int s);
// span_sum taking P as the earlier pointer without testing the order.
// Nothing in the rule program calls it.
std::int32_t span_sum_ordered(RuleContext* ctx, const Pta& p, const Pta& q, int s);

// The new `name` of a token of duration g when the span's tokens, whose
// time is a, are rescaled to the time t: t x g / a to the nearest integer,
// halves away from zero on an integer-named stream (`integer_names`),
// truncated otherwise; 0 when a is 0. An exact half with t, a and g all
// positive is rounded as double-precision arithmetic rounds
// floor ((t / a) x g + 0.5), which can fall one below.
std::int64_t rescaled_duration(std::int32_t t, std::int32_t a, std::int32_t g, bool integer_names);
// The same through a factor in thousandths: factor := t x 1000 / a, new :=
// (factor x g + 500) / 1000 for a positive factor (- 500 otherwise) on an
// integer-named stream, factor x g / 1000 on another; 0 when a is 0.
std::int64_t rescaled_duration_permille(std::int32_t t, std::int32_t a, std::int32_t g, bool integer_names);

// Runtime symbol 163: the variable := the time from lpta to rpta on the
// stream (0 for the undefined time), converted to the variable's type; its
// field selector is reset. A pointer that cannot be resolved aborts the
// rules. Answers 0.
std::int32_t dur_expr(RuleContext* ctx, std::uint8_t stream, void* variable);
// Runtime symbol 172: prepares the span of the stream between lpta and
// rpta with the mode and rescales its tokens so that their names add up to
// about the variable's value, each rounded on its own. 0 done, 1 when the
// span cannot be prepared (nothing changed).
std::int32_t dur_ass61(RuleContext* ctx, std::uint8_t stream, void* variable, std::uint8_t mode);
// As dur_ass61 with rescaled_duration_permille. Nothing in the rule program
// calls it.
std::int32_t dur_ass_permille(RuleContext* ctx, std::uint8_t stream, void* variable, std::uint8_t mode);

}  // namespace lorvana
