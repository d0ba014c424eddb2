// Rule module f61_23, the Portuguese set-up: the constants that Portuguese
// sets over the generic ones, the language in force with the Portuguese
// phrase tones, and the (empty) per-sentence reset.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kNuclearTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kPhraseTone = field_of(Stream::inton_phr, "phr_tone");
constexpr std::uint8_t kBoundaryTone = field_of(Stream::inton_phr, "bound_tone");

std::int32_t set_por_global_constants_steps(RuleBody& b) {
    b.no_fence();
    // Break limits of phrasing without punctuation: at most priority 5; a
    // priority-2 break leaves 3 tokens before it and 2 after it.
    b.move_i(global::min_token_a, 3);
    b.move_i(global::min_token_b, 2);
    b.move_i(global::unpuncted_phrase_min, 5);
    // Accent kinds written back by the accent restoration.
    b.move_i(global::accent_acute, 1);
    b.move_i(global::accent_circumflex, 2);
    // Mid-vowel flags of the vowel lowering rules.
    b.move_i(global::mid_vowel_e, 0);
    b.move_i(global::mid_vowel_o, 1);
    // The two currency kinds of the Portuguese money rules.
    b.move_i(global::currency_kind_10, 10);
    b.move_i(global::currency_kind_9, 9);
    return b.succeed();
}

std::int32_t init_por_vars_steps(RuleBody& b) {
    b.no_fence();
    // Portuguese is the language in force.
    b.copyvar(global::current_language, global::lang_portuguese);
    // A comma phrase: low nucleus, high phrase accent, rising to the boundary.
    b.npush_s(value_of(Stream::inton_phr, "nuc_tone", "L"));
    b.npop(field(global::phrase_comma, kNuclearTone));
    b.npush_s(value_of(Stream::inton_phr, "phr_tone", "h"));
    b.npop(field(global::phrase_comma, kPhraseTone));
    b.npush_s(value_of(Stream::inton_phr, "bound_tone", "hb"));
    b.npop(field(global::phrase_comma, kBoundaryTone));
    // Any other phrase: a falling nucleus.
    b.npush_s(value_of(Stream::inton_phr, "nuc_tone", "HLS"));
    b.npop(field(global::phrase_default, kNuclearTone));
    return b.succeed();
}

std::int32_t reset_por_sent_vars_steps(RuleBody& b) {
    b.no_fence();
    // Portuguese keeps no per-sentence variables.
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("set_por_global_constants", kNoLocals), &set_por_global_constants_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_por_vars", kNoLocals), &init_por_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_por_sent_vars", kNoLocals), &reset_por_sent_vars_steps>)

}  // namespace lorvana
