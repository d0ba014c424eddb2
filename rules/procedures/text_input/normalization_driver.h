// The per-sentence walk of text normalisation: every token position of the
// input read so far is offered to the token procedures in a fixed order,
// and a handled token is built into words and phrases; with the per-token
// reset, the collapse of a doubled space and the space token itself.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t normalize_text_steps(RuleBody& b);
std::int32_t reset_token_vars_steps(RuleBody& b);
std::int32_t merge_adjacent_spaces_steps(RuleBody& b);
std::int32_t space_steps(RuleBody& b);

// normalize_text: start and last, then tok, tokend, end and next.
inline constexpr BodyFunction normalize_text = &rule_body<body_shape("normalize_text", 48), &normalize_text_steps>;
// reset_token_vars: the token (not read).
inline constexpr BodyFunction reset_token_vars =
    &rule_body<body_shape("reset_token_vars", 8), &reset_token_vars_steps>;
// merge_adjacent_spaces: the token, and the two syncs left of the spaces.
inline constexpr BodyFunction merge_adjacent_spaces =
    &rule_body<body_shape("merge_adjacent_spaces", 24), &merge_adjacent_spaces_steps>;
// space: the token and its end (out).
inline constexpr BodyFunction space = &rule_body<body_shape("space", 16), &space_steps>;

}  // namespace lorvana
