// Rule module f61_39, the prefixes: Portuguese words are not broken into
// prefixes. The three prefix strippers fail whatever they are given and
// the test of a word's initial consonants holds for any; no rule calls
// them, and none of them touches the structure.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

// The strippers' four places, and the one place of the consonant test.
constexpr auto kPrefixFrame = frame(kPointer, kPointer, kPointer, kPointer);
constexpr auto kConsonantsFrame = frame(kPointer);

std::int32_t no_prefix_steps(RuleBody& b) {
    b.bind(kPrefixFrame[0], 1);
    b.bind(kPrefixFrame[1], 2);
    b.bind(kPrefixFrame[2], 3);
    b.bind(kPrefixFrame[3], 4);
    b.no_fence();
    return b.fail();
}

std::int32_t legal_initial_consonants_steps(RuleBody& b) {
    b.bind(kConsonantsFrame[0], 1);
    b.no_fence();
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("strip_nonlex_prefix", kPrefixFrame), &no_prefix_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("strip_prod_prefix", kPrefixFrame), &no_prefix_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("strip_other_prefix", kPrefixFrame), &no_prefix_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("legal_initial_consonants", kConsonantsFrame), &legal_initial_consonants_steps>)

}  // namespace lorvana
