// Test support: a stand-in for the word-class choice the root dictionary
// asks when a root has two readings, until the word-class rules have it.
// `bodies travesso_no_context` puts in disambiguate_travesso as it answers
// when it finds none of its contexts: it sets the flag to 1 and succeeds.
// (The other answer, the flag left as passed, is what `record
// disambiguate_travesso` gives.)
#include <cstdint>

#include "../program/rule_case_runner.h"
#include "rules/program/body_table.h"
#include "rules/program/rule_body.h"

namespace lorvana::test {
namespace {

constexpr auto kTravessoFrame = frame(kPointer, kPointer, kShort);
constexpr BodyShape kTravessoShape = body_shape("disambiguate_travesso", kTravessoFrame);
constexpr std::uint32_t kTravesso = procedure_numbered("disambiguate_travesso");

std::int32_t no_context_found(RuleBody& b) {
    constexpr Local kStart = kTravessoFrame[0];
    constexpr Local kEnd = kTravessoFrame[1];
    constexpr Local kFlag = kTravessoFrame[2];
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kFlag, 3);
    b.no_fence();
    b.assign(kFlag, 1);
    b.write_back(kFlag, 3);
    return b.succeed();
}

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("travesso_no_context",
                         {[] { return set_test_body(kTravesso, &rule_body<kTravessoShape, &no_context_found>); },
                          [] { set_test_body(kTravesso, nullptr); }});
    return true;
}();

}  // namespace
}  // namespace lorvana::test
