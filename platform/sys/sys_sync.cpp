// Semaphores and manual-reset events over one mutex + condition variable.
// The condition waits on the monotonic clock so that a wall-clock change
// cannot stretch or cut a limited wait.
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/region/region.h"
#include "platform/sys/sys.h"

namespace lorvana {
namespace {

constexpr long kNanosPerSecond = 1000000000L;

// Turns a relative limit into the absolute monotonic time that pthread_cond_timedwait expects;
// limit_ms must not be negative. With 2500 ms at 10 s and 700000000 ns, the sums are 12 s and
// 1200000000 ns, which the carry turns into 13 s and 200000000 ns.
timespec deadline_after(std::int32_t limit_ms) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += limit_ms / 1000;
    t.tv_nsec += static_cast<long>(limit_ms % 1000) * 1000000L;
    // One carry is enough, because both nanosecond parts are below a second. A tv_nsec of a full
    // second or more would be an invalid time for the wait.
    if (t.tv_nsec >= kNanosPerSecond) {
        t.tv_sec += 1;
        t.tv_nsec -= kNanosPerSecond;
    }
    return t;
}

// Callers have ruled out null. The condition and the mutex live inside the record, so both are
// destroyed before its memory goes back.
void sync_destroy(SysSync* sync) {
    pthread_cond_destroy(&sync->condition);
    pthread_mutex_destroy(&sync->lock);
    region_free(sync);
}

SysSync* sync_create(std::int32_t initial, std::int32_t maximum) {
    auto* sync = static_cast<SysSync*>(region_malloc(sizeof(SysSync)));
    if (sync == nullptr) return nullptr;
    if (sysSyncInit(sync, initial) != 0) {
        region_free(sync);
        return nullptr;
    }
    // Stored after sysSyncInit, which sets the maximum to 0 and would overwrite an earlier value.
    sync->maximum = maximum;
    return sync;
}

}  // namespace

int sysSyncInit(SysSync* sync, std::int32_t initial) {
    if (pthread_mutex_init(&sync->lock, nullptr) != 0) return -1;
    pthread_condattr_t attr;
    if (pthread_condattr_init(&attr) != 0) {
        pthread_mutex_destroy(&sync->lock);
        return -1;
    }
    int rc = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (rc == 0) rc = pthread_cond_init(&sync->condition, &attr);
    pthread_condattr_destroy(&attr);
    // Reached with an error from either the clock setting or the condition itself; in both cases
    // no condition exists, so only the mutex is undone.
    if (rc != 0) {
        pthread_mutex_destroy(&sync->lock);
        return -1;
    }
    sync->count = initial;
    sync->maximum = 0;
    return 0;
}

int sysSyncWait(SysSync* sync, std::int32_t limit_ms, bool consume) {
    const bool limited = limit_ms >= 0;
    timespec deadline{};
    // Fixed once before the loop, so wakeups that find no count do not lengthen the total wait.
    if (limited) deadline = deadline_after(limit_ms);

    pthread_mutex_lock(&sync->lock);
    int result = 0;
    // Checked again after each wakeup, since a condition wait may return spuriously and another
    // thread may have taken the count first. A positive count on entry skips the loop, so even a
    // limit of 0 can succeed.
    while (sync->count <= 0) {
        if (!limited) {
            pthread_cond_wait(&sync->condition, &sync->lock);
            continue;
        }
        if (pthread_cond_timedwait(&sync->condition, &sync->lock, &deadline) == ETIMEDOUT) {
            // The lock is held again here, so a count that arrived just as the limit passed is
            // still accepted as success.
            if (sync->count <= 0) result = 1;
            break;
        }
    }
    if (result == 0 && consume) sync->count -= 1;
    pthread_mutex_unlock(&sync->lock);
    return result;
}

SysSync* sysSemCreate(std::int32_t initial, std::int32_t maximum) {
    return sync_create(initial, maximum < 0 ? 0 : maximum);
}

void sysSemDelete(SysSync* sem) {
    if (sem != nullptr) sync_destroy(sem);
}

int sysSemWait(SysSync* sem, std::int32_t limit_ms) {
    if (sem == nullptr) return 2;
    return sysSyncWait(sem, limit_ms, true);
}

bool sysSemTryWait(SysSync* sem) {
    if (sem == nullptr) return false;
    pthread_mutex_lock(&sem->lock);
    const bool taken = sem->count > 0;
    if (taken) sem->count -= 1;
    pthread_mutex_unlock(&sem->lock);
    return taken;
}

int sysSemPost(SysSync* sem, std::int32_t n) {
    if (sem == nullptr) return 2;
    pthread_mutex_lock(&sem->lock);
    // The sum is formed in 64 bits so that a semaphore without maximum
    // refuses instead of wrapping past the 32-bit range.
    const std::int64_t sum = static_cast<std::int64_t>(sem->count) + n;
    // A maximum of 0 switches off only the first test; the 32-bit bounds apply either way. With
    // count 3, maximum 4 and n 2, the sum 5 is refused and the count stays 3.
    if ((sem->maximum != 0 && sum > sem->maximum) || sum > INT32_MAX || sum < INT32_MIN) {
        pthread_mutex_unlock(&sem->lock);
        return 2;
    }
    sem->count = static_cast<std::int32_t>(sum);
    // A single new count can satisfy only one waiter. Larger posts wake them all, and those that
    // find no count left sleep again in sysSyncWait.
    if (n == 1) {
        pthread_cond_signal(&sem->condition);
    } else {
        pthread_cond_broadcast(&sem->condition);
    }
    pthread_mutex_unlock(&sem->lock);
    return 0;
}

SysSync* sysEventCreate(int initially_set) {
    return sync_create(initially_set != 0 ? 1 : 0, 0);
}

void sysEventDelete(SysSync* event) {
    if (event != nullptr) sync_destroy(event);
}

int sysEventWait(SysSync* event, std::int32_t limit_ms) {
    if (event == nullptr) return 2;
    return sysSyncWait(event, limit_ms, false);
}

void sysEventSet(SysSync* event) {
    if (event == nullptr) return;
    pthread_mutex_lock(&event->lock);
    event->count = 1;
    // Event waits do not consume, so the count stays 1 and every woken waiter gets through.
    pthread_cond_broadcast(&event->condition);
    pthread_mutex_unlock(&event->lock);
}

void sysEventSetThenWake(SysSync* event) {
    if (event == nullptr) return;
    pthread_mutex_lock(&event->lock);
    event->count = 1;
    pthread_mutex_unlock(&event->lock);
    // A waiter checks the count under the lock before it sleeps, so one that
    // looked before the set is asleep by now and is woken here.
    pthread_cond_broadcast(&event->condition);
}

void sysEventReset(SysSync* event) {
    if (event == nullptr) return;
    pthread_mutex_lock(&event->lock);
    event->count = 0;
    pthread_mutex_unlock(&event->lock);
}

void sysEventPulse(SysSync* event) {
    if (event == nullptr) return;
    pthread_mutex_lock(&event->lock);
    event->count = 1;
    pthread_cond_broadcast(&event->condition);
    // The lock is held from the set to this reset, so no waiter gets to see the 1.
    event->count = 0;
    pthread_mutex_unlock(&event->lock);
}

}  // namespace lorvana
