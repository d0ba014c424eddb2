// Test support: a stand-in for s_rules for the case files that convert
// words with an s before the s rules exist: one phone s over the letter,
// whatever its context. Case files ask for it with `bodies plain_s`.
#include <cstdint>

#include "../program/rule_case_runner.h"
#include "rules/program/body_table.h"
#include "rules/program/rule_body.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kSRules = procedure_numbered("s_rules");

// The letter's edges.
constexpr auto kPlainSFrame = frame(kPointer, kPointer);
constexpr BodyShape kPlainSShape = body_shape("s_rules", kPlainSFrame);

std::int32_t plain_s_steps(RuleBody& b) {
    constexpr Local kLeft = kPlainSFrame[0];
    constexpr Local kRight = kPlainSFrame[1];
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.no_fence();
    b.lpta_rpta_loadp(kLeft, kRight);
    if (b.insert_2pt_s(Stream::phone, 1, constant::phonology::c_cedille_phone, 0) != 0) return b.fail();
    return b.succeed();
}

const BodyFunction plain_s = &rule_body<kPlainSShape, &plain_s_steps>;

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("plain_s", {[] { return set_test_body(kSRules, plain_s); },
                                     [] { set_test_body(kSRules, nullptr); }});
    return true;
}();

}  // namespace
}  // namespace lorvana::test
