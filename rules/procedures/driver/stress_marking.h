// The stress marking utilities (rule module f61_22): the stress level and
// stress annotation of words, and the syllable units whose names hold the
// stress of the syllables they span.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

// Declares the step functions of the stress rules and binds each one to a constant that can be
// used as a rule body. A step function takes the RuleBody it works on and answers with an
// std::int32_t. The constants below pass its address to the rule_body template, so the
// declarations must come first. The definitions need external linkage in this namespace; one
// placed in an unnamed namespace would be a different function and leave these names unresolved at
// link time.
std::int32_t mark_word_stress_steps(RuleBody& b);
std::int32_t promote_word_steps(RuleBody& b);
std::int32_t demote_word_steps(RuleBody& b);
std::int32_t mark_word_str_annot_steps(RuleBody& b);
std::int32_t test_stress_annot_steps(RuleBody& b);
std::int32_t insert_stress_steps(RuleBody& b);
std::int32_t insert_initial_stress_steps(RuleBody& b);
std::int32_t insert_final_stress_steps(RuleBody& b);
std::int32_t insert_penult_stress_steps(RuleBody& b);
std::int32_t insert_root_final_stress_steps(RuleBody& b);
std::int32_t insert_zero_sylls_steps(RuleBody& b);
std::int32_t mark_syll_stress_steps(RuleBody& b);

// The name in the string and the step function are paired by hand. All the step functions share
// one signature, so their type alone does not reveal a swapped pair.
inline constexpr BodyFunction mark_word_stress = &rule_body<body_shape("mark_word_stress", 24), &mark_word_stress_steps>;
inline constexpr BodyFunction promote_word = &rule_body<body_shape("promote_word", 16), &promote_word_steps>;
inline constexpr BodyFunction demote_word = &rule_body<body_shape("demote_word", 16), &demote_word_steps>;
inline constexpr BodyFunction mark_word_str_annot = &rule_body<body_shape("mark_word_str_annot", 16), &mark_word_str_annot_steps>;
inline constexpr BodyFunction test_stress_annot = &rule_body<body_shape("test_stress_annot", 16), &test_stress_annot_steps>;
inline constexpr BodyFunction insert_stress = &rule_body<body_shape("insert_stress", 24), &insert_stress_steps>;
inline constexpr BodyFunction insert_initial_stress = &rule_body<body_shape("insert_initial_stress", 24), &insert_initial_stress_steps>;
inline constexpr BodyFunction insert_final_stress = &rule_body<body_shape("insert_final_stress", 24), &insert_final_stress_steps>;
// The number belongs to the single procedure, not to the insert group: 32 here, but 24 for
// insert_final_stress and 40 for insert_zero_sylls. Check it when copying a neighbouring line.
inline constexpr BodyFunction insert_penult_stress = &rule_body<body_shape("insert_penult_stress", 32), &insert_penult_stress_steps>;
inline constexpr BodyFunction insert_root_final_stress = &rule_body<body_shape("insert_root_final_stress", 32), &insert_root_final_stress_steps>;
inline constexpr BodyFunction insert_zero_sylls = &rule_body<body_shape("insert_zero_sylls", 40), &insert_zero_sylls_steps>;
inline constexpr BodyFunction mark_syll_stress = &rule_body<body_shape("mark_syll_stress", 24), &mark_syll_stress_steps>;

}  // namespace lorvana
