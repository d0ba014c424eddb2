#include "filters/ssml_mutex.h"

namespace lorvana {

Mutex& ssml_mutex() {
    // Never deleted: a parse may still run on another thread while static
    // destructors run at exit.
    static Mutex* const mutex = new Mutex();
    return *mutex;
}

}  // namespace lorvana
