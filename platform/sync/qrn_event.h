// QRNEvent: a manual-reset event known to the ral layer by its own address.
//
// Once set, every wait returns until it is reset. Its only state says
// whether the ral layer made it (its maker checks made()); it can be
// neither copied nor moved. Failures are logged through ralLog
// (level 8), except those of wait, which only answers false.
//
// Threads: any thread; wait blocks holding no lock of its own.
#pragma once

#include <cstdint>

namespace lorvana {

class QRNEvent {
public:
    explicit QRNEvent(int initially_set);
    ~QRNEvent();
    QRNEvent(const QRNEvent&) = delete;
    QRNEvent& operator=(const QRNEvent&) = delete;
    QRNEvent(QRNEvent&&) = delete;
    QRNEvent& operator=(QRNEvent&&) = delete;

    // Waits without limit until set (limit_ms is not used; callers pass -1).
    bool wait(std::int32_t limit_ms = -1);
    // Waits until set, at most limit_ms: true when set. Not traced.
    bool waitAtMost(std::int32_t limit_ms);
    bool signal();    // set: wakes every waiter
    bool unsignal();  // reset
    // True when the ral layer registered the event; set by the constructor
    // only.
    bool made() const { return made_; }

private:
    bool made_ = false;
};

}  // namespace lorvana
