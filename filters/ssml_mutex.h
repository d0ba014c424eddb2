// The process-wide SSML Mutex.
//
// The SSML tokenizer keeps its scanner state in one process-wide record
// (filters/ssml_tokenizer.h), so only one document may be read at a time in
// the whole process: every reader of that record holds this lock. It is the
// one process-wide lock of the SSML input; it is recursive, so the SSML
// filter may hold it around a whole conversion while the parse inside takes
// it again.
//
// Threads: any thread. Made at the first call, thread-safely, and never
// destroyed (it lives until the process ends, like the other process-wide
// mutexes).
#pragma once

#include "platform/sync/mutex.h"

namespace lorvana {

Mutex& ssml_mutex();

}  // namespace lorvana
