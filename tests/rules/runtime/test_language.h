// A small language record for the runtime's tests: nine streams with the
// built-in language's unit sizes, name fields and time flag, and no feature
// tables. Installing it makes it the language in force on the calling
// thread.
#pragma once

#include "rules/runtime/language/language_record.h"

namespace lorvana::test {

const LanguageRecord& test_language();
void install_test_language();

// The built-in language's stream schema (value names, feature tables, the
// feature widths set up) in a record of its own, without the rest of the
// rule program; installs it as the language in force.
void install_program_schema();

}  // namespace lorvana::test
