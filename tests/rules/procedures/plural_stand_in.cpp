// Test support: a stand-in for strip_plural for the tests that read a
// noun's gender before the word-class rules have a body for it. A word
// ending in s is plural and its stem ends before the s (casas: casa,
// viagens: viagen); any other word has no plural ending and the procedure
// fails.
#include "plural_stand_in.h"

#include <cstdint>

#include "../program/rule_case_runner.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/body_table.h"
#include "rules/program/rule_body.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kStripPlural = procedure_numbered("strip_plural");

// The word's start, where its stem ends (in-out), and its end.
constexpr auto kPluralFrame = frame(kPointer, kPointer, kPointer);
constexpr BodyShape kPluralShape = body_shape("strip_plural", kPluralFrame);

std::int32_t final_s_steps(RuleBody& b) {
    constexpr Local kStart = kPluralFrame[0];    // parameter 1
    constexpr Local kStemEnd = kPluralFrame[1];  // parameter 2
    constexpr Local kEnd = kPluralFrame[2];      // parameter 3
    constexpr Label kStem = 1;
    b.bind(kStart, 1);
    b.bind(kStemEnd, 2);
    b.bind(kEnd, 3);
    b.no_fence();
    if (!scan_steps::string_before(b, Stream::inp, kEnd, constant::phonology::s)) return b.fail();
    scan_steps::keep_scan_place(b, kStem, kStemEnd);
    b.write_back(kStemEnd, 2);
    return b.succeed();
}

const BodyFunction final_s = &rule_body<kPluralShape, &final_s_steps>;

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("plural_s", {[] { return set_test_body(kStripPlural, final_s); },
                                      [] { set_test_body(kStripPlural, nullptr); }});
    return true;
}();

}  // namespace

BodyFunction plural_s_stand_in() { return final_s; }

}  // namespace lorvana::test
