// Mailbox: a queue of messages between threads. Producers post a message
// (and go on) or send it (and wait until it has been handled); one consumer
// receives, executes and completes each message.
//
// Every message that leaves the ring is completed exactly once: by its
// consumer after executing it, or by flush (close) without executing it.
//
// Operation table, in slot order: send, post, receive, close, open,
// complete, flush.
//
// Threads: producers on any thread, one consumer thread. Lock order: send
// lock, then queue lock, then a message's own lock. No lock is held while
// waiting except the send lock, which a sender keeps while it waits for
// completion so that at most one sender waits at a time. The not-empty and
// done events are manual-reset; the not-empty event is set by a post once
// it has given the queue lock back (so that the receiver it wakes does not
// find the lock held) and reset under the queue lock whenever the ring is
// seen empty, so it may be found set with nothing queued; the done event
// is reset by the sender that consumed it.
#pragma once

#include <cstdint>

#include "platform/messages/message.h"
#include "platform/sync/mutex.h"
#include "platform/sync/qrn_event.h"
#include "platform/containers/ring_queue.h"

namespace lorvana {

inline constexpr std::uint32_t kMailboxCapacity = 64;

// Answers of post and send.
inline constexpr int kMailboxFailed = 0;
inline constexpr int kMailboxDone = 1;    // queued (post); executed and completed (send)
inline constexpr int kMailboxClosed = 2;  // refused (post); completed unexecuted (send)

class Mailbox {
public:
    Mailbox();
    // Deletes send lock, done event, not-empty event and queue lock, then
    // the ring's array. Messages still queued are not released: the owner
    // closes the mailbox first when it may hold any.
    virtual ~Mailbox();
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // Slot 0. Posts the message and waits until it has been completed.
    // 1 when a consumer executed it, 2 when it was completed unexecuted
    // (closed mailbox, flushed), 0 when queuing or waiting failed. Takes
    // the send lock for the whole call; any thread but the consumer.
    virtual int send(MessageBase* message, std::int32_t flag = 0, std::uintptr_t argument = 0,
                     std::uint32_t data = 0);
    // send in two halves, for a caller that must queue under a lock of its
    // own but wait outside it. beginSend takes the send lock and posts; it
    // answers as post, and only on 1 does it keep the send lock and the
    // sender's reference, which endSend (same thread, at once after) uses to
    // wait for completion and answer as send.
    int beginSend(MessageBase* message, std::int32_t flag, std::uintptr_t argument, std::uint32_t data);
    int endSend(MessageBase* message);

    // Slot 1. 1 queued (the queue took a reference), 2 closed (no reference
    // taken), 0 when the ring could not take it. The extra arguments are
    // carried for the callers' sake and not read. Takes the queue lock.
    virtual int post(MessageBase* message, std::int32_t flag = 0, std::uintptr_t argument = 0,
                     std::uint32_t data = 0);
    // Queues as post does (same answers) but leaves the not-empty event as
    // it is: a receiver that polls takes the message, one that waits does
    // not wake for it. The poster owes the receiver a wake (wake, or a
    // later post) before it waits for the message itself.
    int postQuietly(MessageBase* message);
    // Slot 2. The consumer. *out = the oldest message (with the queue's
    // reference, which the receiver must complete and release) or null
    // when the ring was empty. Unless no_wait, waits first for the
    // not-empty event (no lock held). An idle event, when given, is reset
    // as a message is taken. 1, or 0 when waiting or taking failed.
    virtual int receive(MessageBase** out, int no_wait, QRNEvent* idle);
    // Slot 3. Flushes and refuses further posts. Takes the queue lock.
    virtual void close();
    // Slot 4. Accepts posts again. Takes the queue lock.
    virtual void open();
    // Slot 5. For a sent message, sets the done event; null is ignored.
    virtual void complete(MessageBase* message);
    // Slot 6. Completes and releases every queued message unexecuted, then
    // resets the not-empty event. Expects the queue lock held (close).
    virtual void flush();

    // True when its ring's array, locks and events were made. One that was
    // not refuses
    // every post, send and receive (0) and never runs unlocked; its maker
    // checks this and gives it up.
    virtual bool made() const;

    // Sets the not-empty event with nothing queued, so that a waiting
    // receiver looks again (and receives null). Takes the queue lock.
    void wake();
    // The consumer: waits until a message may be queued (or wake was
    // called), at most limit_ms; takes nothing. True when one may be.
    bool waitForMessage(std::int32_t limit_ms);

    bool isClosed();                 // takes the queue lock; true when not made
    std::uint32_t ringCapacity();    // takes the queue lock
    std::uint32_t queued();          // takes the queue lock

private:
    RingQueue ring_;      // queued messages; guarded by queue_lock_
    Mutex queue_lock_;    // guards ring_ and closed_
    QRNEvent not_empty_;  // set while the ring may hold messages
    std::int32_t closed_ = 0;
    QRNEvent done_;       // set when a sent message has been completed
    Mutex send_lock_;     // one sender at a time waits for completion
};

}  // namespace lorvana
