// Rule module written: set_phrase_defaults, the features and pause that a
// new phrase starts with.
#include "rules/procedures/driver/rule_variables.h"

#include <cstdint>

#include "rules/procedures/driver/driver_constants.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr Local kPhraseKind = short_slot(0);

}  // namespace

std::int32_t set_phrase_defaults_steps(RuleBody& b) {
    b.bind(kPhraseKind, 1);
    b.fence(0, kPhraseDefaultsFence);
    // A phrase is followed by the phrase pause and starts from the comma
    // phrase's features or the default ones.
    b.copyvar(global::phrase_pause, global::pause_phrase);
    b.npush_v(kPhraseKind);
    b.npush_v(global::tone_type_1);
    if (b.if_testeq() == 0) {
        b.copyvar(global::phrase_current, global::phrase_comma);
    } else {
        b.copyvar(global::phrase_current, global::phrase_default);
    }
    return b.succeed();
}

}  // namespace lorvana
