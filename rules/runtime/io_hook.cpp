/*
 * The hook ignores its context and does nothing.
 */
#include "rules/runtime/io_hook.h"

namespace lorvana {

void initializeIOHook(RuleContext*) {}

}  // namespace lorvana
