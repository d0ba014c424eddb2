// The registration procedures: the language, its voices and its phonemes
// described to a host (rule modules f61_02 and f61_22). Nothing in this
// system runs them, and the runtime's registration calls register nothing;
// the engine takes its voices and phonemes from its configuration text,
// which carries the same values.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t RuvelProc_registerLanguages_steps(RuleBody& b);
std::int32_t register_SAPI_voices_steps(RuleBody& b);
std::int32_t setup_lang_reg_steps(RuleBody& b);
std::int32_t register_voices_steps(RuleBody& b);
std::int32_t register_por_phones_steps(RuleBody& b);

// RuvelProc_registerLanguages: language, dialect, two further numbers and
// five flags.
inline constexpr BodyFunction RuvelProc_registerLanguages =
    &rule_body<body_shape("RuvelProc_registerLanguages", 9 * 8), &RuvelProc_registerLanguages_steps>;
// register_SAPI_voices: its three numbers.
inline constexpr BodyFunction register_SAPI_voices =
    &rule_body<body_shape("register_SAPI_voices", 3 * 8), &register_SAPI_voices_steps>;
inline constexpr BodyFunction setup_lang_reg = &rule_body<body_shape("setup_lang_reg", 2 * 8), &setup_lang_reg_steps>;
// register_voices: four parameters and the voice number.
inline constexpr BodyFunction register_voices =
    &rule_body<body_shape("register_voices", 5 * 8), &register_voices_steps>;
// register_por_phones: two parameters and a row's fifteen numbers.
inline constexpr BodyFunction register_por_phones =
    &rule_body<body_shape("register_por_phones", 17 * 8), &register_por_phones_steps>;

}  // namespace lorvana
