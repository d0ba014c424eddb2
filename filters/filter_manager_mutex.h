// The process-wide filter-manager Mutex.
//
// Held while a FilterManager is destroyed (filter_manager_fini), so that
// two instances ending at once release their filters one after the other.
// It comes before any manager's own lock.
//
// Threads: any thread. Made at the first call, thread-safely; the engine's
// global set-up calls it once at start-up so that it exists before any
// instance. Never destroyed (it lives until the process ends, like the
// other process-wide mutexes).
#pragma once

#include "platform/sync/mutex.h"

namespace lorvana {

Mutex& filter_manager_mutex();

}  // namespace lorvana
