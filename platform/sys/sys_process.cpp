// Process-wide pieces of the operating-system layer: the handle-table lock,
// the trace flag and the front end's start and end hooks. Each exists once
// per process because the ral handle table it serves is process-wide.
#include <pthread.h>

#include <cstdlib>

#include "platform/sys/sys.h"

namespace lorvana {
namespace {

// Guards the ral handle table (its keys, objects and per-slot counters).
pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;

// Written once by ralTraceInit before main, read afterwards by every thread.
bool trace_enabled = false;

}  // namespace

void sysTableLock() { pthread_mutex_lock(&table_lock); }
void sysTableUnlock() { pthread_mutex_unlock(&table_lock); }

void sysInit() {}
void sysFini() {}

bool sysTraceEnabled() { return trace_enabled; }

__attribute__((constructor)) void ralTraceInit() {
    trace_enabled = std::getenv("RAL_TRACE") != nullptr;
}

}  // namespace lorvana
