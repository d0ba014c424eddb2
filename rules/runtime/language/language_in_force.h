// The language in force as the runtime reads it: every operation that
// reaches a table of the language through the calling thread's language in
// force (platform/threads/thread_runtime.h) stops the program when there is none.
//
// Threads: any thread; reads only the calling thread's own state. No lock.
#pragma once

#include "rules/runtime/language/language_record.h"

namespace lorvana {

// Writes "qlm: a table of the language was read with no language in
// force\n" on standard error and aborts the process.
[[noreturn]] void fatal_no_language();

// The calling thread's language in force; fatal_no_language without one.
const LanguageRecord& required_language();

}  // namespace lorvana
