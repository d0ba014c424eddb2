// Reading the engine text into the structure (rule module f61_15): one
// token at a time into `inp` units, with one `char_count` unit per token
// holding the running count of characters read, until enough input for the
// next sentence is there.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t count_input_steps(RuleBody& b);
std::int32_t count_normalized_inp_steps(RuleBody& b);
std::int32_t count_unnormalized_inp_steps(RuleBody& b);
std::int32_t get_input_steps(RuleBody& b);
std::int32_t no_readin_steps(RuleBody& b);
std::int32_t get_tok_steps(RuleBody& b);
std::int32_t gettok_steps(RuleBody& b);
std::int32_t insert_char_count_steps(RuleBody& b);

// count_input: the count answered (out).
inline constexpr BodyFunction count_input = &rule_body<body_shape("count_input", 16), &count_input_steps>;
inline constexpr BodyFunction count_normalized_inp =
    &rule_body<body_shape("count_normalized_inp", 0), &count_normalized_inp_steps>;
// count_unnormalized_inp: from, the count (in and out), the count unit read.
inline constexpr BodyFunction count_unnormalized_inp =
    &rule_body<body_shape("count_unnormalized_inp", 24), &count_unnormalized_inp_steps>;
// get_input: the characters counted.
inline constexpr BodyFunction get_input = &rule_body<body_shape("get_input", 16), &get_input_steps>;
// no_readin: the characters counted.
inline constexpr BodyFunction no_readin = &rule_body<body_shape("no_readin", 8), &no_readin_steps>;
inline constexpr BodyFunction get_tok = &rule_body<body_shape("get_tok", 0), &get_tok_steps>;
// gettok: the character before, the count at entry, what this call has
// read so far, where the new unit begins.
inline constexpr BodyFunction gettok = &rule_body<body_shape("gettok", 48), &gettok_steps>;
inline constexpr BodyFunction insert_char_count = &rule_body<body_shape("insert_char_count", 16), &insert_char_count_steps>;

}  // namespace lorvana
