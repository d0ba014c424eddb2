/*
 * Ends the process through abort, skipping atexit handlers and static destructors.
 */
#include "platform/unimplemented_operation.h"

#include <cstdlib>

namespace lorvana {

void unimplemented_operation() { std::abort(); }

}  // namespace lorvana
