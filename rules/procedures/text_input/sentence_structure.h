// The structure that closes a phrase, a sentence or the input read so far:
// the sentence over the last word segment, the end of the available input,
// the final unit of input that may still grow, the separator after a
// phrase-final mark, and the end of a re-offered expansion.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t handle_end_of_ruvel_steps(RuleBody& b);
std::int32_t init_ptr_End_reproc_string_steps(RuleBody& b);
std::int32_t create_final_sync_steps(RuleBody& b);
std::int32_t build_phrase_final_structure_steps(RuleBody& b);
std::int32_t create_sentence_steps(RuleBody& b);

// handle_end_of_ruvel: the end.
inline constexpr BodyFunction handle_end_of_ruvel =
    &rule_body<body_shape("handle_end_of_ruvel", 8), &handle_end_of_ruvel_steps>;
// init_ptr_End_reproc_string: the token's two syncs.
inline constexpr BodyFunction init_ptr_End_reproc_string =
    &rule_body<body_shape("init_ptr_End_reproc_string", 16), &init_ptr_End_reproc_string_steps>;
// create_final_sync: the start (out) and the end.
inline constexpr BodyFunction create_final_sync =
    &rule_body<body_shape("create_final_sync", 16), &create_final_sync_steps>;
// build_phrase_final_structure: the place after the mark.
inline constexpr BodyFunction build_phrase_final_structure =
    &rule_body<body_shape("build_phrase_final_structure", 8), &build_phrase_final_structure_steps>;
// create_sentence: the end, and the start of the last word segment.
inline constexpr BodyFunction create_sentence = &rule_body<body_shape("create_sentence", 16), &create_sentence_steps>;

}  // namespace lorvana
