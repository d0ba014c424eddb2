// Mutex: a recursive lock known to the ral layer by its own address.
//
// It holds no state: its address is the key of a recursive mutex in the
// ral handle table, so it can be neither copied nor moved. Failures are
// logged through ralLog (level 8) and shown only in the boolean results.
//
// Threads: any thread. The holder may lock again and must release as often
// as it locked; any thread may release. wait blocks with no other lock of
// the platform layer held by this call.
#pragma once

#include <cstdint>

namespace lorvana {

class Mutex {
public:
    // `flag` is carried to the ral layer and not used.
    explicit Mutex(std::int64_t flag = 0);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    Mutex(Mutex&&) = delete;
    Mutex& operator=(Mutex&&) = delete;

    // Locks, waiting without limit (limit_ms is not used; callers pass -1).
    // False when the ral layer does not know this mutex (e.g. its creation
    // failed): the caller then goes on without the lock.
    bool wait(std::int32_t limit_ms = -1);
    // Gives back one level. False when the ral layer refused.
    bool release();
};

}  // namespace lorvana
