// The language hooks, procedures 0 to 64 (rule module f61_01): each hands a
// language-specific step of the rules to its Portuguese twin.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"

namespace lorvana {

inline constexpr std::uint32_t kLanguageHookCount = 65;

// The steps of hook `hook` (0 to 64); every hook shares one body.
std::int32_t language_hook_steps_of(RuleBody& b, std::uint32_t hook);
template <std::uint32_t N>
std::int32_t language_hook_steps(RuleBody& b) {
    return language_hook_steps_of(b, N);
}

// A hook's locals are its parameters, one 8-byte slot each.
consteval BodyShape language_hook_shape(std::uint32_t n) {
    return body_shape(kProcedureTable[n].name, 8 * (kProcedureTable[n].argument_count - 1));
}

// The body of hook N.
template <std::uint32_t N>
inline constexpr BodyFunction language_hook = &rule_body<language_hook_shape(N), &language_hook_steps<N>>;

}  // namespace lorvana
