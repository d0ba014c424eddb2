// The rule driver's variables and constants (rule module f61_03, and
// set_phrase_defaults of module written): the constants set at every
// engine start, the state set when the structure is built, the
// per-sentence reset, and what the rules know of the current phrase, word
// and syllable.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

// Pairs each step function with a BodyFunction constant that points to rule_body instantiated with
// a name, a byte count for locals and that function. The order of running matters, because the
// bodies hand state on through globals. set_global_constants comes first, since init_vars copies
// constants such as stress_1 and true_val; init_vars then places input_end, which reset_sent_vars
// copies into sentence_end for each sentence.
std::int32_t init_vars_steps(RuleBody& b);
std::int32_t set_global_constants_steps(RuleBody& b);
std::int32_t set_voice_param_constants_steps(RuleBody& b);
std::int32_t reset_sent_vars_steps(RuleBody& b);
std::int32_t increment_output_file_number_steps(RuleBody& b);
std::int32_t init_symbolic_vars_steps(RuleBody& b);
std::int32_t init_tm_vars_steps(RuleBody& b);
std::int32_t init_word_ptrs_steps(RuleBody& b);
std::int32_t init_current_word_ptrs_steps(RuleBody& b);
std::int32_t init_word_vars_steps(RuleBody& b);
std::int32_t init_phrase_vars_steps(RuleBody& b);
std::int32_t set_syll_stream_word_ptrs_steps(RuleBody& b);
std::int32_t init_phr_feature_vars_steps(RuleBody& b);
std::int32_t init_syll_vars_steps(RuleBody& b);
std::int32_t set_phrase_defaults_steps(RuleBody& b);

inline constexpr BodyFunction init_vars = &rule_body<body_shape("init_vars", 0), &init_vars_steps>;
// The token chunk is capped at half the input chunk: half of 500 is 250, so 100 stands. The
// Portuguese values must precede the last step, which adds min_token_a and min_token_b; the
// generic 3 and 4 would give 7.
inline constexpr BodyFunction set_global_constants = &rule_body<body_shape("set_global_constants", 0), &set_global_constants_steps>;
// Each value lands at the first parameter's registry index plus 8 * block + k, so block 3's volume
// (k = 3) is entry 27 and gets 90.
inline constexpr BodyFunction set_voice_param_constants = &rule_body<body_shape("set_voice_param_constants", 0), &set_voice_param_constants_steps>;
inline constexpr BodyFunction reset_sent_vars = &rule_body<body_shape("reset_sent_vars", 0), &reset_sent_vars_steps>;
inline constexpr BodyFunction increment_output_file_number = &rule_body<body_shape("increment_output_file_number", 0), &increment_output_file_number_steps>;
// Copies phrase_start, so that must already be set for the sentence.
inline constexpr BodyFunction init_symbolic_vars = &rule_body<body_shape("init_symbolic_vars", 0), &init_symbolic_vars_steps>;
inline constexpr BodyFunction init_tm_vars = &rule_body<body_shape("init_tm_vars", 0), &init_tm_vars_steps>;
inline constexpr BodyFunction init_word_ptrs = &rule_body<body_shape("init_word_ptrs", 0), &init_word_ptrs_steps>;
inline constexpr BodyFunction init_current_word_ptrs = &rule_body<body_shape("init_current_word_ptrs", 0), &init_current_word_ptrs_steps>;
// The local space is sized for one token of the word stream.
inline constexpr BodyFunction init_word_vars = &rule_body<body_shape("init_word_vars", token_bytes(Stream::word)), &init_word_vars_steps>;
inline constexpr BodyFunction init_phrase_vars = &rule_body<body_shape("init_phrase_vars", 0), &init_phrase_vars_steps>;
inline constexpr BodyFunction set_syll_stream_word_ptrs = &rule_body<body_shape("set_syll_stream_word_ptrs", 0), &set_syll_stream_word_ptrs_steps>;
inline constexpr BodyFunction init_phr_feature_vars = &rule_body<body_shape("init_phr_feature_vars", token_bytes(Stream::inton_phr)), &init_phr_feature_vars_steps>;
inline constexpr BodyFunction init_syll_vars = &rule_body<body_shape("init_syll_vars", token_bytes(Stream::syllable)), &init_syll_vars_steps>;
inline constexpr BodyFunction set_phrase_defaults = &rule_body<body_shape("set_phrase_defaults", 8), &set_phrase_defaults_steps>;

}  // namespace lorvana
