// A small language record for the runtime's tests: nine streams with the
// built-in language's unit sizes, name fields and time flag, and no feature
// tables. Installing it makes it the language in force on the calling
// thread.
#pragma once

#include "rules/runtime/language_record.h"

namespace lorvana::test {

const LanguageRecord& test_language();
void install_test_language();

}  // namespace lorvana::test
