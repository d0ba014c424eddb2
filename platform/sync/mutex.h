// Mutex: a recursive lock known to the ral layer by its own address.
//
// Its address is the key of a recursive mutex in the ral handle table, so
// it can be neither copied nor moved; its one word of state says whether
// the ral layer made it. Failures are logged through ralLog (level 8) and
// shown in the boolean results. A Mutex that was not made (the handle
// table refused it) must not guard anything: its maker checks made() and
// gives up the object it was building.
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
    // False when the ral layer does not know this mutex (its creation
    // failed): the caller must not touch what it guards.
    bool wait(std::int32_t limit_ms = -1);
    // Gives back one level. False when the ral layer refused.
    bool release();
    // True when the ral layer registered the mutex. Set by the constructor
    // only, so any thread may read it.
    bool made() const { return made_; }

private:
    bool made_ = false;
};

}  // namespace lorvana
