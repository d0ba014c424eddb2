// The number and string conversion utilities (rule module f61_22): digits
// of the input read as numbers, the small integer arithmetic of the rules,
// and a stretch of the input copied.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t token_to_digit_steps(RuleBody& b);
std::int32_t token_to_number_steps(RuleBody& b);
std::int32_t string_to_number_steps(RuleBody& b);
std::int32_t string_to_short_steps(RuleBody& b);
std::int32_t strip_last_digit_steps(RuleBody& b);
std::int32_t modulus_steps(RuleBody& b);
std::int32_t absval_steps(RuleBody& b);
std::int32_t copy_string_steps(RuleBody& b);

inline constexpr BodyFunction token_to_digit = &rule_body<body_shape("token_to_digit", 16), &token_to_digit_steps>;
inline constexpr BodyFunction token_to_number =
    &rule_body<body_shape("token_to_number", 2 * token_bytes(Stream::inp) + 8), &token_to_number_steps>;
inline constexpr BodyFunction string_to_number = &rule_body<body_shape("string_to_number", 48), &string_to_number_steps>;
inline constexpr BodyFunction string_to_short = &rule_body<body_shape("string_to_short", 48), &string_to_short_steps>;
inline constexpr BodyFunction strip_last_digit = &rule_body<body_shape("strip_last_digit", 24), &strip_last_digit_steps>;
inline constexpr BodyFunction modulus = &rule_body<body_shape("modulus", 24), &modulus_steps>;
inline constexpr BodyFunction absval = &rule_body<body_shape("absval", 24), &absval_steps>;
inline constexpr BodyFunction copy_string =
    &rule_body<body_shape("copy_string", 56 + token_bytes(Stream::inp)), &copy_string_steps>;

}  // namespace lorvana
