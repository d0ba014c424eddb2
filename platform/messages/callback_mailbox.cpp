/*
 * Hands engine events to the client's thread. The worker wraps each event in a message through
 * deliver; the client's pollSync or waitSync takes the messages off the queue, runs the registered
 * callback and, after an end-of-request marker, compares the reached sync number with the awaited
 * one. A marker that cannot be queued goes into kept_marker_ instead and counts once the queue is
 * found empty. In pollSync a message whose callback answers not yet is held in pending_ and blocks
 * everything behind it until a later poll gets another answer or close drops it.
 */
#include "platform/messages/callback_mailbox.h"

#include "platform/threads/qrn_thread.h"

namespace lorvana {

CallbackMessage::CallbackMessage(CallbackMailbox* mailbox, std::int32_t first, std::int32_t second)
    : MessageBase(kCallbackMessageType), mailbox_(mailbox), second_(second), first_(first) {}

void CallbackMessage::execute() {
    // The registration is copied first, so its lock is already free while the callback runs and
    // the callback may itself call setCallback.
    const CallbackMailbox::Registration r = mailbox_->registration();
    result_ = r.callback == nullptr ? kCallbackDone : r.callback(r.handle_argument, first_, second_, r.client_data);
}

void CallbackMailbox::setCallback(std::uintptr_t handle, ClientCallback callback, std::uintptr_t client_data,
                                  std::int16_t post_flag, std::uintptr_t post_argument) {
    if (!registration_lock_.wait()) return;
    registration_ = {callback, client_data, handle, post_argument, post_flag};
    registration_lock_.release();
}

CallbackMailbox::Registration CallbackMailbox::registration() {
    if (!registration_lock_.wait()) return {nullptr, 0, 0, 0, 0};
    const Registration r = registration_;
    registration_lock_.release();
    return r;
}

bool CallbackMailbox::made() const { return Mailbox::made() && registration_lock_.made(); }

bool CallbackMailbox::postCallback(std::int32_t first, std::int32_t second) {
    return deliver(&Mailbox::post, first, second);
}

bool CallbackMailbox::sendCallback(std::int32_t first, std::int32_t second) {
    return deliver(&Mailbox::send, first, second);
}

int CallbackMailbox::postMessage(CallbackMessage* message, const Registration& r, bool wake) {
    if (!wake) return postQuietly(message);
    return post(message, r.post_flag, r.post_argument, static_cast<std::uint32_t>(r.client_data));
}

bool CallbackMailbox::deliver(Delivery how, std::int32_t first, std::int32_t second) {
    CallbackMessage* message = message_new<CallbackMessage>(this, first, second);
    if (message == nullptr) return false;
    // This reference keeps the message alive until the answer is in, even when the client has
    // already finished and released it on its own thread.
    message->addRef();
    const Registration r = registration();
    const int answer = (this->*how)(message, r.post_flag, r.post_argument, static_cast<std::uint32_t>(r.client_data));
    message->release();
    return answer != kMailboxFailed;
}

void CallbackMailbox::postEndOfRequest(std::int32_t sequence) {
    if (deliver(&Mailbox::post, kEndOfRequest, sequence)) return;
    // Everything this request posted before is already queued, so the
    // client reaches this word only after those messages.
    kept_marker_.store(sequence);
    // A client blocked in waitSync or waitForOutput gets no message for this marker, so it must be
    // woken to look at the word.
    wake();
}

bool CallbackMailbox::takeKeptMarker(std::int32_t kept) {
    // The exchange takes the word only while it still holds the value read before the receive;
    // otherwise it was dropped or replaced meanwhile, and nothing is reached here.
    if (kept == 0 || !kept_marker_.compare_exchange_strong(kept, 0)) return false;
    setReachedSync(kept);
    return reachedSync() == awaitedSync();
}

std::int32_t CallbackMailbox::run_message(MessageBase* message) {
    message->execute();
    message->setHandled(true);
    if (!message->isType(kCallbackMessageType)) return kCallbackDone;
    return static_cast<CallbackMessage*>(message)->result();
}

void CallbackMailbox::finish(MessageBase* message) {
    complete(message);
    message->release();
}

namespace {

const CallbackMessage* as_marker(const MessageBase* message) {
    if (!message->isType(kCallbackMessageType)) return nullptr;
    const auto* callback = static_cast<const CallbackMessage*>(message);
    return callback->first() == kEndOfRequest ? callback : nullptr;
}

}  // namespace

int CallbackMailbox::pollSync() {
    const bool equal = awaitedSync() == reachedSync();
    if (paused()) return equal ? kSyncPausedAndReached : kSyncPaused;
    if (equal) return kSyncNothingAwaited;

    if (pending_ != nullptr) {
        const std::int32_t result = run_message(pending_);
        if (result == kCallbackNotYet) return kSyncNotYet;
        finish(pending_);
        pending_ = nullptr;
        // One pending message is settled per poll: even a callback that is now done answers
        // kSyncNotYet, and the queue behind it waits for the next poll.
        return result == kCallbackStop ? kSyncStop : kSyncNotYet;
    }

    for (;;) {
        MessageBase* message = nullptr;
        // Read before the receive: a kept marker seen here was stored after
        // every message of its request had been queued.
        const std::int32_t kept = kept_marker_.load();
        if (receive(&message, 1, nullptr) == 0) return kSyncFailed;
        if (message == nullptr) return takeKeptMarker(kept) ? kSyncReached : kSyncNotYet;
        if (const CallbackMessage* marker = as_marker(message)) {
            // A marker of an earlier request does not end the poll: with 5 awaited, marker 4 sets
            // the reached number to 4 and the loop goes on to the next message.
            setReachedSync(marker->second());
            finish(message);
            if (reachedSync() == awaitedSync()) return kSyncReached;
            continue;
        }
        const std::int32_t result = run_message(message);
        if (result == kCallbackNotYet) {
            pending_ = message;  // not completed: a sending worker keeps waiting
            return kSyncNotYet;
        }
        finish(message);
        if (result == kCallbackStop) return kSyncStop;
    }
}

int CallbackMailbox::waitSync() {
    if (paused()) return kSyncPaused;
    if (awaitedSync() == reachedSync()) return kSyncNothingAwaited;

    for (;;) {
        MessageBase* message = nullptr;
        // With a kept marker the receive does not wait: the worker's wake
        // may have been taken by an earlier receive that found the ring empty.
        const std::int32_t kept = kept_marker_.load();
        // A receive fails only when the mailbox's lock or event was never
        // made, and then it fails every time: retrying would spin for ever.
        if (receive(&message, kept != 0 ? 1 : 0, nullptr) == 0) return kSyncFailed;
        // An empty receive is no failure here: it comes from a wake or a look that did not wait,
        // so without a reached marker the loop reads the kept word again.
        if (message == nullptr) {
            if (takeKeptMarker(kept)) return kSyncReached;
            continue;
        }
        if (const CallbackMessage* marker = as_marker(message)) {
            setReachedSync(marker->second());
            finish(message);
            if (reachedSync() == awaitedSync()) return kSyncReached;
            continue;
        }
        std::int32_t result = run_message(message);
        while (result == kCallbackNotYet) {
            // The same message is run again before another is received, which keeps the client's
            // events in order.
            QRNThread::sleep(30);
            result = run_message(message);
        }
        finish(message);
        if (result == kCallbackStop) return kSyncStop;
    }
}

bool CallbackMailbox::waitForOutput(std::int32_t limit_ms) {
    if (paused() || pending_ != nullptr) return false;
    // A kept marker is already something to deliver, so there is no waiting for a message then.
    if (awaitedSync() != reachedSync() && kept_marker_.load() == 0) waitForMessage(limit_ms);
    return true;
}

void CallbackMailbox::close() {
    Mailbox::close();
    kept_marker_.store(0);
    if (pending_ != nullptr) {
        finish(pending_);
        pending_ = nullptr;
    }
}

void CallbackMailbox::open() {
    kept_marker_.store(0);
    Mailbox::open();
}

}  // namespace lorvana
