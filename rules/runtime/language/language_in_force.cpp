/*
 * Ends the process when required_language finds a null language on the calling thread.
 */
#include "rules/runtime/language/language_in_force.h"

#include "platform/fatal.h"
#include "platform/threads/thread_runtime.h"

namespace lorvana {

void fatal_no_language() { qlm_fatal("qlm: a table of the language was read with no language in force\n"); }

}  // namespace lorvana
