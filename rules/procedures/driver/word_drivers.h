// The word and phrase drivers (rule module f61_21): the word stream built
// over the normalised input, the record each new word starts from, the
// per-word symbolic pipeline, the per-phrase rules with the syllable stress
// copied onto the phones, and the syllable estimate over a span of words.
// All reach the structure only through the runtime primitives.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

// The stream lists the word builder uses (their contents are in
// rules/data/driver.const).
inline constexpr Constant kWordSpanFence{1499};   // `word`: a scan stays inside the span being cut
inline constexpr Constant kWordStartStreams{1500}; // the six streams a word's start is a boundary of
inline constexpr Constant kWordEndStreams{1501};   // the six streams a word's end is a boundary of
inline constexpr std::uint8_t kWordBoundaryStreams = 6;

// Word building and the per-word rules (word_drivers.cpp).
std::int32_t build_words_steps(RuleBody& b);
std::int32_t insert_word_steps(RuleBody& b);
std::int32_t init_word_steps(RuleBody& b);
std::int32_t reset_word_vals_steps(RuleBody& b);
std::int32_t word_level_rules_steps(RuleBody& b);

inline constexpr BodyFunction build_words = &rule_body<body_shape("build_words", 40), &build_words_steps>;
inline constexpr BodyFunction insert_word = &rule_body<body_shape("insert_word", 24), &insert_word_steps>;
inline constexpr BodyFunction init_word =
    &rule_body<body_shape("init_word", token_bytes(Stream::word)), &init_word_steps>;
inline constexpr BodyFunction reset_word_vals = &rule_body<body_shape("reset_word_vals", 8), &reset_word_vals_steps>;
inline constexpr BodyFunction word_level_rules =
    &rule_body<body_shape("word_level_rules", 32), &word_level_rules_steps>;

// The per-phrase rules and the syllable estimate (phrase_drivers.cpp).
std::int32_t phrase_level_rules_steps(RuleBody& b);
std::int32_t copy_stress_to_phones_steps(RuleBody& b);
std::int32_t estimate_nsylls_steps(RuleBody& b);

inline constexpr BodyFunction phrase_level_rules =
    &rule_body<body_shape("phrase_level_rules", 16), &phrase_level_rules_steps>;
inline constexpr BodyFunction copy_stress_to_phones =
    &rule_body<body_shape("copy_stress_to_phones", 48 + token_bytes(Stream::syllable)), &copy_stress_to_phones_steps>;
inline constexpr BodyFunction estimate_nsylls = &rule_body<body_shape("estimate_nsylls", 80), &estimate_nsylls_steps>;

}  // namespace lorvana
