// The wake event is manual-reset and only the woken waiter resets it, so a
// release that falls between the waiter's unlocking of the count lock and
// its wait on the event is not lost.
#include "platform/sync/event_semaphore.h"

#include <cstdint>

namespace lorvana {

EventSemaphore::EventSemaphore(std::int32_t initial_count)
    : count_lock_(), wake_(0), waiter_lock_(), count_(initial_count) {}

bool EventSemaphore::made() const { return count_lock_.made() && wake_.made() && waiter_lock_.made(); }

// A failing lock is logged by Mutex; the count is never touched without
// its lock, so a semaphore that was not made neither counts nor waits.
bool EventSemaphore::wait() {
    if (!waiter_lock_.wait()) return true;
    if (!count_lock_.wait()) {
        waiter_lock_.release();
        return true;
    }
    count_ -= 1;
    if (count_ >= 0) {
        count_lock_.release();
        waiter_lock_.release();
        return true;
    }
    count_lock_.release();
    wake_.wait();
    wake_.unsignal();
    waiter_lock_.release();
    return true;
}

bool EventSemaphore::release(std::int32_t n) {
    if (!count_lock_.wait()) return true;
    const std::int32_t before = count_;
    count_ += n;
    // A negative count before the addition means a thread waits for one;
    // testing the sum instead would leave it asleep after release(2).
    if (before < 0) wake_.signal();
    count_lock_.release();
    return true;
}

}  // namespace lorvana
