// CommandQueueThread: a QRNThread whose body executes the messages of its
// own command mailbox one at a time, in the order posted, until a
// StopMessage asks it to stop. The engine instance and the audio-device
// threads are command-queue threads.
//
// The gate serialises stop and join (which close it while they work) with
// the owner's posting, sending, closing and reopening (which wait for it to
// be open without closing it). It is a lock, so that closing it and
// checking it are each one step: a gated operation checks that the worker
// still accepts and acts on the mailbox under it, and a stop cannot slip in
// between. The gate event is reset while the gate is closed. The idle event
// is set while the worker is not executing a message.
//
// Operation table, in slot order: destroy(flag), stop, join, run,
// requestStop, onMessage. Subclasses replace only slot 0 (their
// destructor); one whose messages reach its own members must end the worker
// (stopAndJoin) in its destructor before those members go.
//
// Threads: stop and join from any thread (they take the gate lock for
// their whole course); destroy from the owning thread once nobody else uses
// the object; the gated operations from any thread but the worker itself
// while a stop may be in progress (they would wait for the stop, which
// waits for the worker); run on the worker. Lock order: the gate lock, then
// the command mailbox's send lock, then its queue lock.
#pragma once

#include <cstdint>

#include "platform/messages/mailbox.h"
#include "platform/messages/message.h"
#include "platform/sync/mutex.h"
#include "platform/sync/qrn_event.h"
#include "platform/threads/qrn_thread.h"

namespace lorvana {

class CommandQueueThread;

inline constexpr std::int32_t kStopMessageType = 0;

// Makes its target's worker leave its loop once the messages before it ran.
class StopMessage : public MessageBase {
public:
    explicit StopMessage(CommandQueueThread* target) : MessageBase(kStopMessageType), target_(target) {}
    // The target's requestStop (slot 4), on the worker.
    void execute() override;

private:
    CommandQueueThread* target_;
};

class CommandQueueThread : public QRNThread {
public:
    // Command mailbox open, idle event set, gate event set, no stop sent.
    CommandQueueThread();

    // Slot 0: opens the command mailbox, stops and joins the worker before
    // any destructor runs, then ends the object as QRNThread::destroy does.
    void destroy(int flag) override;
    // Slot 1: sends one StopMessage (a second call only waits for the
    // gate). Nothing is sent when the worker is not running or the mailbox
    // is closed. Closes the gate while it works.
    void stop() override;
    // Slot 2: QRNThread::join once a stop was sent, else 0 at once.
    int join() override;
    // Slot 3: receives, executes, completes and releases messages until a
    // stop is requested or receiving fails. Answers 0.
    int run() override;
    // Slot 4: sets the stop request.
    virtual void requestStop();
    // Slot 5: called on the worker before each message is executed; empty.
    virtual void onMessage();

    // The owner's operations under the gate discipline: each waits for the
    // gate without closing it (takes the gate lock). Post and send go
    // through the command mailbox (extra arguments 0) only while the worker
    // is running and no stop was requested, and answer the mailbox's
    // answer, else 0. A send waits for completion after giving the gate
    // lock back.
    int gatedPost(MessageBase* message);
    int gatedSend(MessageBase* message);
    // Closes the command mailbox (queued messages are completed unexecuted)
    // and waits until the worker has finished the message in hand: 1, or 0
    // when not running or a stop was requested.
    int gatedCloseAndWait();
    // The same without the wait: what is queued is completed unexecuted, and
    // nothing more reaches the worker. 1, or 0 as above.
    int gatedClose();
    // Opens the command mailbox: 1, or 0 as above.
    int gatedReopen();

    // The semaphores, the command mailbox and both events were made; one
    // that was not refuses to start.
    bool made() const override;

    Mailbox& mailbox() { return mailbox_; }
    QRNEvent& idleEvent() { return idle_; }
    QRNEvent& gateEvent() { return gate_event_; }
    bool stopSent() const { return stop_sent_ != 0; }

protected:
    // Opens the mailbox, stop and join through the table; then, since
    // nothing will receive any more, flushes what was queued behind the
    // stop (completed unexecuted, released) before the mailbox goes.
    ~CommandQueueThread() override;

private:
    // Opens the mailbox, then stop and join through the table.
    void end_worker();
    void close_gate();  // takes the gate lock, resets the gate event
    void open_gate();   // sets the gate event, gives the gate lock back
    bool accepting() const { return state() == kThreadRunning && !isStopRequested(); }

    Mailbox mailbox_;
    QRNEvent idle_;        // set while no message is being executed
    QRNEvent gate_event_;  // set while posts, sends, stops and joins may go on
    // Held by stop and join while they work, and by each gated operation
    // for its check and its act on the mailbox; guards stop_sent_.
    Mutex gate_lock_;
    // 1 once a StopMessage was executed; read and written under the gate lock.
    std::int32_t stop_sent_ = 0;
};

}  // namespace lorvana
