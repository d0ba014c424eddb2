// The Portuguese set-up procedures (rule module f61_23): the constants
// Portuguese sets over the generic ones, its variables with the language
// in force, and its per-sentence reset. The set-up hooks reach them.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t set_por_global_constants_steps(RuleBody& b);
std::int32_t init_por_vars_steps(RuleBody& b);
std::int32_t reset_por_sent_vars_steps(RuleBody& b);

inline constexpr BodyFunction set_por_global_constants = &rule_body<body_shape("set_por_global_constants", 0), &set_por_global_constants_steps>;
inline constexpr BodyFunction init_por_vars = &rule_body<body_shape("init_por_vars", 0), &init_por_vars_steps>;
inline constexpr BodyFunction reset_por_sent_vars = &rule_body<body_shape("reset_por_sent_vars", 0), &reset_por_sent_vars_steps>;

}  // namespace lorvana
