// The engine's side of the SSML filter's services: the dialects of the
// engine configuration and the voice datasets, as every instance hands them
// to its filters (ZPIInstance::filterSsmlServices).
//
// Threads: any thread. The configuration text is only read; each dataset
// list belongs to the filter state that loaded it. No lock.
#pragma once

#include "filters/ssml_engine_services.h"

namespace lorvana {

// The one process-wide object; it keeps no state of its own.
SsmlEngineServices* engine_ssml_services();

}  // namespace lorvana
