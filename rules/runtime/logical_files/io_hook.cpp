/*
 * The set-up hook ignores its context and returns at once.
 */
#include "rules/runtime/logical_files/io_hook.h"

namespace lorvana {

void initializeIOHook(RuleContext*) {}

}  // namespace lorvana
