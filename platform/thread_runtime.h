// Per-thread engine state: the language in force, the frame stack and the
// landing places of the rule runtime.
#pragma once

namespace lorvana {

// Gives the calling thread's frame stack back to the arena and clears its
// landings. Safe to call more than once; a second call finds nothing to do.
void thread_runtime_release();

}  // namespace lorvana
