// TimerThread: the one timer of the process's device output. It posts each
// client's message to the client's command-queue thread once every period,
// computing one wait for all clients instead of running a thread per
// client. It runs only while it has clients: the first client starts it and
// removing the last stops and joins it, so a process without device output
// never starts it.
//
// Time is counted in planned waits, not in time actually waited: every
// round adds the wait it planned to the elapsed time and to every phase,
// even when a new client woke it early.
//
// Operation table, in slot order: destroy(flag), stop, join (the base's),
// run.
//
// Threads: addClient and removeClient from any thread but the timer's own
// (they take the start/stop lock, then the list lock, and may start or join
// the timer); stop from any thread; advance on the timer thread (run), or by
// a caller while no timer thread runs it. Neither lock is held
// while waiting for the wake event; posting to a client's thread only
// queues (the mailbox's queue lock), it never waits for that thread.
#pragma once

#include <cstdint>

#include "platform/messages/command_queue_thread.h"
#include "platform/messages/message.h"
#include "platform/sync/mutex.h"
#include "platform/threads/qrn_thread.h"
#include "platform/sys/sys.h"

namespace lorvana {

struct TimerClient {
    CommandQueueThread* target;
    MessageBase* message;  // the client holds one reference
    std::uint32_t period_ms;
    std::uint32_t phase_ms;  // milliseconds into the period
    std::int32_t index;      // position in the client array
};

class TimerThread : public QRNThread {
public:
    // Locks and wake event made, elapsed time 0, no clients; not started.
    TimerThread();

    // Slot 0: the base's, after the destructor below.
    // Slot 1: sets the stop request and wakes the timer; logs
    // "ERROR-Internal Error: QRNEvent::signal %d\n" when waking fails.
    void stop() override;
    // Slot 3: rounds of advance and waits until a stop is requested.
    int run() override;

    // A client posting `message` to `target` every period_ms (not 0), phase
    // set to the elapsed time modulo the period. The client takes over the
    // caller's reference of the message; on failure (no memory, period 0,
    // null target or message, locks not made) it is released and the answer
    // is null. Starts the timer when this is the first client.
    TimerClient* addClient(CommandQueueThread* target, MessageBase* message, std::uint32_t period_ms);
    // Moves the last client into the removed one's slot, releases the
    // client's message and the client. Stops and joins the timer when no
    // client is left. False for null or a client not in this timer, and
    // (after logging "ERROR-Internal Error: Mutex::release failed\n") when
    // the start/stop lock could not be released.
    bool removeClient(TimerClient* client);

    // One round, under the list lock: adds `waited_ms` to the elapsed time
    // and to every phase, posts the message of every client whose period
    // was reached, keeps the phases modulo their periods. Answers the next
    // wait in ms, the smallest time left in any period; -1 with no client.
    std::int32_t advance(std::uint32_t waited_ms);

    // Snapshots under the list lock, for observers.
    std::uint32_t elapsedMs();
    std::uint32_t clientCount();
    std::uint32_t clientCapacity();
    TimerClient* clientAt(std::uint32_t index);  // null past the count
    std::uint32_t phaseOf(const TimerClient* client);

    bool made() const override;

protected:
    // Stops and joins the timer when it still runs, then releases an empty
    // client array; clients still in it stay as they are.
    ~TimerThread() override;

private:
    // Room for `needed` clients (twice that when growing). Under the list lock.
    bool grow(std::uint32_t needed);

    Mutex list_lock_;        // guards everything below
    Mutex start_stop_lock_;  // guards adding, removing, starting and stopping
    // The wake event: a manual-reset event that can be waited for with a
    // limit. Reset at every start.
    SysSync* wake_ = nullptr;
    std::uint32_t elapsed_ms_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    TimerClient** clients_ = nullptr;  // arena
};

// The poll period of every playing device.
inline constexpr std::uint32_t kDevicePollPeriodMs = 30;

}  // namespace lorvana
