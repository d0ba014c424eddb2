// Rule module written: set_phrase_defaults, the features and pause that a
// new phrase starts with.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_value;

// set_phrase_defaults: the kind of the phrase.
constexpr auto kSetPhraseDefaultsFrame = frame(kShort);

std::int32_t set_phrase_defaults_steps(RuleBody& b) {
    constexpr Local kPhraseKind = kSetPhraseDefaultsFrame[0];  // parameter 1
    b.bind(kPhraseKind, 1);
    b.fence(0, constant::driver::phrase_defaults_fence);
    // A phrase is followed by the phrase pause and starts from the comma
    // phrase's features or the default ones.
    b.copyvar(global::phrase_pause, global::pause_phrase);
    if (same_value(b, kPhraseKind, global::tone_type_1)) {
        b.copyvar(global::phrase_current, global::phrase_comma);
    } else {
        b.copyvar(global::phrase_current, global::phrase_default);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("set_phrase_defaults", kSetPhraseDefaultsFrame), &set_phrase_defaults_steps>)

}  // namespace lorvana
