// Where the rule program meets the engine's platform (rule module f61_02):
// binding and releasing the logical files, the flush entry with the reading
// of what is left of the input, the prompt hook of the input reader, and
// the phoneme marks of each synthesized range.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t init_platform_steps(RuleBody& b);
std::int32_t RuvelProc_flush_steps(RuleBody& b);
std::int32_t read_end_steps(RuleBody& b);
std::int32_t close_platform_steps(RuleBody& b);
std::int32_t print_prompt_steps(RuleBody& b);
std::int32_t PhonemeIndex_steps(RuleBody& b);

// init_platform: the stream count, then a token of inp and one of
// char_count that name the non-sequential streams.
inline constexpr BodyFunction init_platform = &rule_body<
    body_shape("init_platform", 8 + token_bytes(Stream::inp) + token_bytes(Stream::char_count)),
    &init_platform_steps>;
inline constexpr BodyFunction RuvelProc_flush = &rule_body<body_shape("RuvelProc_flush", 0), &RuvelProc_flush_steps>;
inline constexpr BodyFunction read_end = &rule_body<body_shape("read_end", 0), &read_end_steps>;
inline constexpr BodyFunction close_platform = &rule_body<body_shape("close_platform", 0), &close_platform_steps>;
inline constexpr BodyFunction print_prompt = &rule_body<body_shape("print_prompt", 0), &print_prompt_steps>;
// PhonemeIndex: start and end, time and rate, a phone token and an inp token.
inline constexpr BodyFunction PhonemeIndex = &rule_body<
    body_shape("PhonemeIndex", 32 + token_bytes(Stream::phone) + token_bytes(Stream::inp)), &PhonemeIndex_steps>;

}  // namespace lorvana
