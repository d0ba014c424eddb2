// The combined engine configuration text: built once from every listed
// language's configuration text, for the engine's configuration reader.
// Each piece is cut at its first 0xFF byte; from the second language on, a
// piece starts at its first section header whose name begins with a digit.
// The pieces are joined by two line feeds and the whole ends with one 0xFF
// byte.
//
// Threads: built once behind a once-flag (thread-safe); afterwards only
// read. No lock of the engine is taken.
#pragma once

#include <cstddef>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

// The program's list of languages (null-ended), recorded by the program
// layer when it first fills its records; the combined text is built from it.
void register_language_list(const LanguageRecord* const* list);

// Builds the text on the first call: from the registered list, or, when no
// list was registered, from `fallback` alone. Later calls do nothing.
void config_text_build(const LanguageRecord* fallback);

// The text and its length (0xFF included); null and 0 before it is built.
const char* config_text();
std::size_t config_text_length();

}  // namespace lorvana
