// The FilterManager of a ZPIInstance: made with the instance from the engine
// memory and freed with it. The instance's filter methods and runFilters
// (zpi_filters.cpp) forward to it.
//
// Threads: the client's thread, in the instance's construction and
// destruction (the worker is joined before the manager goes).
#pragma once

#include "filters/filter_host.h"
#include "filters/filter_manager.h"

namespace lorvana {

// A manager over `owner` in a block of the engine memory; null when the
// memory is exhausted or the manager could not make its parts.
FilterManager* filter_manager_new(FilterHost* owner);
// filter_manager_fini, then the block goes back; null is ignored.
void filter_manager_delete(FilterManager* manager);

}  // namespace lorvana
