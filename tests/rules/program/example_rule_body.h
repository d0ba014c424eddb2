// Test support: the worked example of a rule body (rules/procedures/
// README.md walks through it) and the small procedure it calls, installed
// as test bodies in place of two procedures. Every procedure has its
// written body now; a test body takes the written one's place while it is
// set, so the example runs the same either way.
#pragma once

#include <cstdint>

#include "rules/program/global_registry.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana::test {

// letters_before_hyphen(start, letters) stands in for destress_compounds, and
// tally(n) for is_emphatic_word.
inline constexpr std::uint32_t kExampleProcedure = procedure_numbered("destress_compounds");
inline constexpr std::uint32_t kTallyProcedure = procedure_numbered("is_emphatic_word");
// The global the example sets inside its test (undone when the test fails).
inline constexpr const GlobalEntry& kHyphenSeen = global::word_next_phone_match;
// The constant holding the hyphen as one inp value.
inline constexpr std::uint16_t kHyphenConstant = 167;

extern const BodyFunction letters_before_hyphen;
extern const BodyFunction tally;

// Puts both in place (true when both are set). remove_example_bodies
// takes them back, and the written bodies run again.
bool install_example_bodies();
void remove_example_bodies();

}  // namespace lorvana::test
