/*
 * Runs one wait loop that posts messages to other threads at fixed periods. run alternates between
 * advance, which moves every phase on and finds the shortest wait, and a wait on the wake event,
 * which addClient and stop can cut short. The start/stop lock is taken before the list lock and
 * stays held through a start or join, so adding and removing cannot overlap. The timer thread
 * itself takes just the list lock.
 */
#include "engine/devices/timer_thread.h"

#include <cstring>
#include <limits>

#include "platform/ral/ral.h"

namespace lorvana {

TimerThread::TimerThread() : wake_(sysEventCreate(0)) {}

TimerThread::~TimerThread() {
    // A timer deleted with clients still in it would be ended under its
    // running thread.
    stopAndJoin();
    if (count_ == 0) {
        ralMemFree(clients_);
        clients_ = nullptr;
        capacity_ = 0;
    }
    sysEventDelete(wake_);
    wake_ = nullptr;
}

bool TimerThread::made() const {
    return QRNThread::made() && list_lock_.made() && start_stop_lock_.made() && wake_ != nullptr;
}

void TimerThread::stop() {
    // The request is set before the event because run resets the event first and tests the request
    // afterwards; in the other order a stop could be lost between the two.
    setStopRequest();
    if (wake_ == nullptr) {
        ralLogInternalError("ERROR-Internal Error: QRNEvent::signal %d\n", 2);
        return;
    }
    sysEventSet(wake_);
}

std::int32_t TimerThread::advance(std::uint32_t waited_ms) {
    if (!list_lock_.wait()) return -1;
    elapsed_ms_ += waited_ms;
    std::int64_t next = -1;
    for (std::uint32_t i = 0; i < count_; ++i) {
        TimerClient* c = clients_[i];
        // With phase 25, period 30 and 70 ms waited the sum is 95: one message is posted, not
        // three, the phase becomes 5 and 25 ms are left. The 64-bit sum cannot wrap.
        const std::uint64_t sum = std::uint64_t{c->phase_ms} + waited_ms;
        // Only queued: the target's worker may itself be waiting for this
        // lock (removing its client), so nothing here may wait for it.
        if (sum >= c->period_ms) c->target->mailbox().post(c->message, 0, 0, 0);
        c->phase_ms = static_cast<std::uint32_t>(sum % c->period_ms);
        // The phase is now below the period, so at least 1 ms is left and run does not spin on a
        // zero wait.
        const std::int64_t left = std::int64_t{c->period_ms} - c->phase_ms;
        if (next < 0 || left < next) next = left;
    }
    list_lock_.release();
    if (next > std::numeric_limits<std::int32_t>::max()) next = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(next);
}

int TimerThread::run() {
    // A wake meant for an earlier run (or for the first client) must not
    // cut the first wait short.
    sysEventReset(wake_);
    std::uint32_t waited = 0;
    while (!isStopRequested()) {
        const std::int32_t limit = advance(waited);
        if (isStopRequested()) break;
        sysEventWait(wake_, limit);
        sysEventReset(wake_);
        waited = limit < 0 ? 0 : static_cast<std::uint32_t>(limit);
    }
    return 0;
}

bool TimerThread::grow(std::uint32_t needed) {
    if (capacity_ >= needed) return true;
    // A first client gets room for 2, a third makes it 6. When the size or the allocation is
    // refused, the old array stays in use unchanged.
    const std::uint64_t capacity = std::uint64_t{needed} * 2;
    const std::uint64_t bytes = capacity * sizeof(TimerClient*);
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
    auto* bigger = static_cast<TimerClient**>(ralMemAlloc(static_cast<std::uint32_t>(bytes)));
    if (bigger == nullptr) return false;
    if (count_ > 0) std::memcpy(bigger, clients_, count_ * sizeof(TimerClient*));
    ralMemFree(clients_);
    clients_ = bigger;
    capacity_ = static_cast<std::uint32_t>(capacity);
    return true;
}

TimerClient* TimerThread::addClient(CommandQueueThread* target, MessageBase* message, std::uint32_t period_ms) {
    if (message == nullptr) return nullptr;
    // A period of 0 would divide by zero in every round.
    if (target == nullptr || period_ms == 0 || !made() || !start_stop_lock_.wait()) {
        message->release();
        return nullptr;
    }
    if (!list_lock_.wait()) {
        start_stop_lock_.release();
        message->release();
        return nullptr;
    }
    auto* client = static_cast<TimerClient*>(ralMemAlloc(sizeof(TimerClient)));
    if (client == nullptr || !grow(count_ + 1)) {
        ralMemFree(client);
        list_lock_.release();
        start_stop_lock_.release();
        message->release();
        return nullptr;
    }
    *client = TimerClient{target, message, period_ms, elapsed_ms_ % period_ms, static_cast<std::int32_t>(count_)};
    clients_[count_++] = client;
    // Makes a running timer plan again; otherwise a client with a short period would have to sit
    // out a longer wait already under way.
    sysEventSet(wake_);
    const bool first = count_ == 1;
    list_lock_.release();
    if (first) start(0);
    start_stop_lock_.release();
    return client;
}

bool TimerThread::removeClient(TimerClient* client) {
    if (client == nullptr || !start_stop_lock_.wait()) return false;
    if (!list_lock_.wait()) {
        start_stop_lock_.release();
        return false;
    }
    const bool ours = client->index >= 0 && static_cast<std::uint32_t>(client->index) < count_ &&
                      clients_[client->index] == client;
    if (ours) {
        // The last entry fills the gap to keep the array dense: removing slot 0 of three moves
        // slot 2 there and rewrites its index. If the client is itself the last, it is copied onto
        // itself and then cleared.
        const std::uint32_t last = count_ - 1;
        clients_[client->index] = clients_[last];
        clients_[client->index]->index = client->index;
        clients_[last] = nullptr;
        count_ = last;
    }
    const bool none_left = count_ == 0;
    // Released before the join below, because the timer thread needs this lock in advance and
    // could not finish while it was held here.
    list_lock_.release();
    if (ours) {
        client->message->release();
        ralMemFree(client);
        if (none_left) stopAndJoin();
    }
    if (!start_stop_lock_.release()) {
        ralLogInternalError("ERROR-Internal Error: Mutex::release failed\n");
        return false;
    }
    return ours;
}

std::uint32_t TimerThread::elapsedMs() {
    if (!list_lock_.wait()) return 0;
    const std::uint32_t v = elapsed_ms_;
    list_lock_.release();
    return v;
}

std::uint32_t TimerThread::clientCount() {
    if (!list_lock_.wait()) return 0;
    const std::uint32_t v = count_;
    list_lock_.release();
    return v;
}

std::uint32_t TimerThread::clientCapacity() {
    if (!list_lock_.wait()) return 0;
    const std::uint32_t v = capacity_;
    list_lock_.release();
    return v;
}

TimerClient* TimerThread::clientAt(std::uint32_t index) {
    if (!list_lock_.wait()) return nullptr;
    TimerClient* const c = index < count_ ? clients_[index] : nullptr;
    list_lock_.release();
    return c;
}

std::uint32_t TimerThread::phaseOf(const TimerClient* client) {
    if (client == nullptr || !list_lock_.wait()) return 0;
    const std::uint32_t v = client->phase_ms;
    list_lock_.release();
    return v;
}

}  // namespace lorvana
