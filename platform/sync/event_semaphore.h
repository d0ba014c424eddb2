// EventSemaphore: a counting semaphore built from two Mutex objects and a
// QRNEvent, for the engine instance's hold.
//
// Threads: any thread. Waiters are serialised by the waiter lock, so at most
// one thread waits on the wake event at a time; the count lock is held only
// while the count changes, never while waiting. Lock order: waiter lock,
// then count lock.
#pragma once

#include <cstdint>

#include "platform/sync/mutex.h"
#include "platform/sync/qrn_event.h"

namespace lorvana {

class EventSemaphore {
public:
    // Creates the count lock, the wake event (reset) and the waiter lock,
    // in that order; they are deleted in the reverse order.
    explicit EventSemaphore(std::int32_t initial_count);
    ~EventSemaphore() = default;
    EventSemaphore(const EventSemaphore&) = delete;
    EventSemaphore& operator=(const EventSemaphore&) = delete;

    // True when its locks and event were made. One that was not neither
    // counts nor waits; its maker checks this and gives it up.
    bool made() const;

    // Takes one count, waiting while none is available. Always true.
    bool wait();
    // Adds n counts and wakes the waiting thread when there is one.
    // Always true.
    bool release(std::int32_t n);

private:
    Mutex count_lock_;   // guards count_
    QRNEvent wake_;      // set to wake the one waiting thread; reset by it
    Mutex waiter_lock_;  // one thread at a time takes or waits for a count
    std::int32_t count_;  // available counts; negative while a thread waits
};

}  // namespace lorvana
