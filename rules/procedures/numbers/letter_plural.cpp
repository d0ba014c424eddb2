// Rule module f61_34, the plural of a name: add_por_plural puts the plural
// ending on a word that a dictionary has just written for a token (graus,
// libras), unless the token before it was the number one (1 grau).
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
using place_tests::same_value;

// add_por_plural: the places around the word.
constexpr auto kPluralFrame = frame(kPointer, kPointer);

std::int32_t add_por_plural_steps(RuleBody& b) {
    constexpr Local kStart = kPluralFrame[0];  // parameter 1
    constexpr Local kEnd = kPluralFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // The ending follows the word's last letter, whatever the word.
    if (same_value(b, gm::prev_number_is_one, gm::false_value)) {
        b.rpta_loadp(kEnd);
        b.insert_l(Stream::inp, 2, constant::numbers::plural_ending, 0);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("add_por_plural", kPluralFrame), &add_por_plural_steps>)

}  // namespace lorvana
