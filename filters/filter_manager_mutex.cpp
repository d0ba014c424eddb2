#include "filters/filter_manager_mutex.h"

namespace lorvana {

Mutex& filter_manager_mutex() {
    // Never deleted: an instance may still be ending on another thread while
    // static destructors run at exit.
    static Mutex* const mutex = new Mutex();
    return *mutex;
}

}  // namespace lorvana
