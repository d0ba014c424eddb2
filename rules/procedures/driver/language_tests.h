// The driver bodies' test of the language in force, for a plain C++
// decision: it pushes and pops the value stack and changes nothing else.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana::driver {

// Is the language in force the one `code` names?
inline bool language_is(RuleBody& b, Var code) { return place_tests::same_value(b, global::current_language, code); }

}  // namespace lorvana::driver
