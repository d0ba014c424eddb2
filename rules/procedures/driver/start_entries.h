// The rule program's start entry and its process-remaining entry (rule
// module f61_17): what an engine runs when it is made or restarted, and at
// the end of every synthesis request.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t RuvelProc_start_steps(RuleBody& b);
std::int32_t RuvelProc_process_remaining_steps(RuleBody& b);

inline constexpr BodyFunction RuvelProc_start = &rule_body<body_shape("RuvelProc_start", 0), &RuvelProc_start_steps>;
// RuvelProc_process_remaining: the mode handed to process_input (a short).
inline constexpr BodyFunction RuvelProc_process_remaining =
    &rule_body<body_shape("RuvelProc_process_remaining", 8), &RuvelProc_process_remaining_steps>;

}  // namespace lorvana
