// The user dictionary in use by an engine context, and the switch that
// keeps the language's built-in lexicon out of the rules' lookups. Both
// live in the context's output record; a null context, or one without an
// output record, is ignored (null, 0).
//
// Threads: the client's thread through the engine object, while no text
// is being processed (not guarded). No lock.
#pragma once

#include <cstdint>

#include "engine/user_dictionary/user_dictionary.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

UserDictionary* userDictGetActive(RuleContext* ctx);
// Makes the dictionary (or null: none) the one in use. Answers 0.
std::int32_t userDictSetActive(RuleContext* ctx, UserDictionary* dictionary);
// The built-in lexicon is consulted when on is nonzero: the switch becomes
// (on == 0).
void userDictSetBuiltin(RuleContext* ctx, std::int32_t on);

}  // namespace lorvana
