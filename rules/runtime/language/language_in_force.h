// The language in force as the runtime reads it: every operation that
// reaches a table of the language through the calling thread's language in
// force (platform/threads/thread_runtime.h) stops the program when there is none.
//
// Threads: any thread; reads only the calling thread's own state. No lock.
#pragma once

#include "platform/threads/thread_runtime.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana {

// Writes "qlm: a table of the language was read with no language in
// force\n" on standard error and aborts the process.
[[noreturn]] void fatal_no_language();

// The calling thread's language in force; fatal_no_language without one.
inline const LanguageRecord& required_language() {
    const LanguageRecord* language = language_in_force();
    if (language == nullptr) [[unlikely]] fatal_no_language();
    return *language;
}

}  // namespace lorvana
