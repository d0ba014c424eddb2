// CallbackMailbox: the mailbox that carries the engine worker's results
// (audio buffers, index marks, end-of-request markers) to the client's
// thread, which runs the client's callback for each of them while it polls
// for the end of a request.
//
// Callback result protocol: 0 the event is dealt with; -1 not yet (the
// message stays pending and runs again at the next poll, and a worker that
// sent it keeps waiting); -18 the client wants the engine to stop.
//
// Threads: the worker posts and sends (postCallback, sendCallback); the
// client's thread polls, waits, closes and opens, and owns the pending
// message. setCallback may be called from any thread at any time (the
// engine instance calls it under its own lock): the registration is one
// record guarded by the registration lock, which writer and readers take
// alone and briefly, so a callback never runs with another registration's
// data and the worker never reads a half-written post flag. The sync numbers and the paused word are atomic, since
// the engine instance writes them from whichever thread serves the client.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/messages/mailbox.h"
#include "platform/messages/message.h"

namespace lorvana {

class CallbackMailbox;

// (handle argument, first value, second value, client data) -> 0, -1, -18.
using ClientCallback = std::int32_t (*)(std::uintptr_t handle, std::int32_t first, std::int32_t second,
                                        std::uintptr_t client_data);

inline constexpr std::int32_t kCallbackMessageType = 3000;
inline constexpr std::int32_t kEndOfRequest = 7;  // first value of the end-of-request marker

inline constexpr std::int32_t kCallbackDone = 0;
inline constexpr std::int32_t kCallbackNotYet = -1;
inline constexpr std::int32_t kCallbackStop = -18;

// One engine event for the client: first value = its kind (7: end of a
// request, whose second value is the request's sync number), second value
// = the event's value.
class CallbackMessage : public MessageBase {
public:
    CallbackMessage(CallbackMailbox* mailbox, std::int32_t first, std::int32_t second);

    // result = the mailbox's callback(handle, first, second, client data),
    // or 0 when none is registered.
    void execute() override;

    CallbackMailbox* mailbox() const { return mailbox_; }
    std::int32_t first() const { return first_; }
    std::int32_t second() const { return second_; }
    std::int32_t result() const { return result_; }

protected:
    // For a message that is posted again once its last showing is over.
    void setSecond(std::int32_t second) { second_ = second; }

private:
    CallbackMailbox* mailbox_;
    std::int32_t second_;
    std::int32_t first_;
    std::int32_t result_ = 0;
};

// Answers of pollSync and waitSync.
inline constexpr int kSyncPaused = 1;
inline constexpr int kSyncNothingAwaited = 2;
inline constexpr int kSyncNotYet = 3;
inline constexpr int kSyncReached = 4;
inline constexpr int kSyncPausedAndReached = 6;
inline constexpr int kSyncStop = -18;
inline constexpr int kSyncFailed = -2;

class CallbackMailbox : public Mailbox {
public:
    CallbackMailbox() = default;

    // Any thread; takes the registration lock.
    void setCallback(std::uintptr_t handle, ClientCallback callback, std::uintptr_t client_data,
                     std::int16_t post_flag, std::uintptr_t post_argument);

    // The registration as one consistent copy; takes the registration lock.
    struct Registration {
        ClientCallback callback;
        std::uintptr_t client_data;
        std::uintptr_t handle_argument;
        std::uintptr_t post_argument;
        std::int16_t post_flag;
    };
    Registration registration();

    // Mailbox::made and the registration lock.
    bool made() const override;

    // Worker side. Make a CallbackMessage and post (send: and wait until it
    // was completed). False only when no message could be made or the post
    // (send) answered 0; a closed mailbox counts as delivered.
    bool postCallback(std::int32_t first, std::int32_t second);
    bool sendCallback(std::int32_t first, std::int32_t second);
    // Posts a callback message that the caller made and keeps a reference
    // to, with the post arguments of `r` (the caller's copy of the
    // registration); quietly (Mailbox::postQuietly) unless `wake`.
    // Mailbox::post's answer: unless kMailboxDone the message was not
    // queued.
    int postMessage(CallbackMessage* message, const Registration& r, bool wake = true);
    // The end-of-request marker of the request `sequence`, posted after all
    // its events. It is never lost: when no message can be made or queued
    // the sequence is kept in a word of its own, which the client takes as
    // the marker once it has received every message queued before it.
    void postEndOfRequest(std::int32_t sequence);

    // Client side. Runs queued callbacks on the calling thread without
    // waiting: 1 paused (6 when the sync numbers are equal), 2 nothing
    // awaited, 3 not reached yet (queue empty, or a callback answered -1
    // and its message is pending), 4 the awaited marker arrived, -18 a
    // callback asked to stop, -2 receiving failed.
    int pollSync();
    // The same, waiting for messages: 1 paused, 2 nothing awaited, 4
    // reached, -18 stop, -2 receiving failed (a mailbox that was not made).
    // A callback answering -1 is run again every 30 ms.
    int waitSync();
    // Waits, at most limit_ms, until a poll could deliver something: a
    // queued message or a kept marker; at once when nothing is awaited.
    // Runs no callback and takes nothing. False, at once, when no message
    // can end the wait: while paused, or while a callback's "not yet" keeps
    // its message pending (the caller then waits its period by itself).
    bool waitForOutput(std::int32_t limit_ms);

    // Slot 3: Mailbox::close, then completes and releases the pending
    // message, which frees a worker blocked in sendCallback; a kept marker
    // is dropped.
    void close() override;
    // Slot 4; a kept marker is dropped (sequences start again after a stop).
    void open() override;

    std::int32_t awaitedSync() const { return awaited_sync_.load(); }
    void setAwaitedSync(std::int32_t n) { awaited_sync_.store(n); }
    std::int32_t reachedSync() const { return reached_sync_.load(); }
    void setReachedSync(std::int32_t n) { reached_sync_.store(n); }
    bool paused() const { return paused_.load() != 0; }
    void setPaused(std::int32_t on) { paused_.store(on); }
    bool hasPending() const { return pending_ != nullptr; }

    ClientCallback callback() { return registration().callback; }
    std::uintptr_t clientData() { return registration().client_data; }
    std::uintptr_t handleArgument() { return registration().handle_argument; }

private:
    // Executes a received message and marks it handled; the callback's
    // answer (0 for a message that is not a callback message).
    static std::int32_t run_message(MessageBase* message);
    // Makes a callback message and posts or sends it.
    using Delivery = int (Mailbox::*)(MessageBase*, std::int32_t, std::uintptr_t, std::uint32_t);
    bool deliver(Delivery how, std::int32_t first, std::int32_t second);
    void finish(MessageBase* message);  // complete and release
    // The receiver found the ring empty after reading `kept` from the kept
    // marker word: true when that marker is now reached (awaited == reached).
    bool takeKeptMarker(std::int32_t kept);

    Mutex registration_lock_;  // guards registration_
    Registration registration_{nullptr, 0, 0, 0, 0};
    std::atomic<std::int32_t> awaited_sync_{0};
    std::atomic<std::int32_t> reached_sync_{0};
    std::atomic<std::int32_t> paused_{0};  // 1: callbacks are not delivered
    std::atomic<std::int32_t> kept_marker_{0};  // an end marker that could not be queued; 0: none
    MessageBase* pending_ = nullptr;        // callback answered -1; client thread only
};

}  // namespace lorvana
