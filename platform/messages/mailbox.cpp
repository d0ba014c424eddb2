#include "platform/messages/mailbox.h"

namespace lorvana {

Mailbox::Mailbox() : ring_(kMailboxCapacity), not_empty_(0), done_(0) {}

// Members go in reverse order: send lock, done event, not-empty event,
// queue lock, then the ring.
Mailbox::~Mailbox() = default;

bool Mailbox::made() const {
    // A ring without its array refuses every post: such a mailbox would
    // lose each message it was given.
    return ring_.capacity() != 0 && queue_lock_.made() && not_empty_.made() && done_.made() &&
           send_lock_.made();
}

int Mailbox::post(MessageBase* message, std::int32_t /*flag*/, std::uintptr_t /*argument*/,
                  std::uint32_t /*data*/) {
    const int queued = postQuietly(message);
    if (queued != kMailboxDone) return queued;
    // Set with the queue unlocked: the receiver it wakes takes the queue
    // lock at once. A receiver may meanwhile have taken the message and
    // reset the event; the late set then only makes it look once more.
    if (not_empty_.signal()) return kMailboxDone;
    // Nobody would be woken for it: taken back unless a receiver already
    // has it or a later post holds it behind.
    if (!queue_lock_.wait()) return kMailboxDone;
    const bool taken_back = ring_.newest() == message && ring_.dropNewest() == 1;
    queue_lock_.release();
    if (!taken_back) return kMailboxDone;
    message->release();
    return kMailboxFailed;
}

int Mailbox::postQuietly(MessageBase* message) {
    if (!queue_lock_.wait()) return kMailboxFailed;
    message->setHandled(false);
    if (closed_ != 0) {
        queue_lock_.release();
        return kMailboxClosed;
    }
    message->addRef();
    if (ring_.push(message) == 0) {
        message->release();  // the caller still holds its own reference
        queue_lock_.release();
        return kMailboxFailed;
    }
    queue_lock_.release();
    return kMailboxDone;
}

int Mailbox::send(MessageBase* message, std::int32_t flag, std::uintptr_t argument, std::uint32_t data) {
    const int posted = beginSend(message, flag, argument, data);
    return posted == kMailboxDone ? endSend(message) : posted;
}

int Mailbox::beginSend(MessageBase* message, std::int32_t flag, std::uintptr_t argument, std::uint32_t data) {
    if (!send_lock_.wait()) return kMailboxFailed;
    message->addRef();
    message->setWaiting();
    const int posted = post(message, flag, argument, data);
    if (posted != kMailboxDone) {
        send_lock_.release();
        message->release();
    }
    return posted;
}

int Mailbox::endSend(MessageBase* message) {
    int answer = kMailboxFailed;
    if (done_.wait()) {
        answer = message->handled() ? kMailboxDone : kMailboxClosed;
        done_.unsignal();
    }
    send_lock_.release();
    message->release();
    return answer;
}

int Mailbox::receive(MessageBase** out, int no_wait, QRNEvent* idle) {
    *out = nullptr;
    if (no_wait == 0 && !not_empty_.wait()) return 0;
    if (!queue_lock_.wait()) return 0;
    if (ring_.isEmpty()) {
        not_empty_.unsignal();
        queue_lock_.release();
        return 1;
    }
    void* element = nullptr;
    if (ring_.pop(&element) == 0) {
        queue_lock_.release();
        return 0;
    }
    *out = static_cast<MessageBase*>(element);
    if (idle != nullptr) idle->unsignal();
    if (ring_.isEmpty()) not_empty_.unsignal();
    queue_lock_.release();
    return 1;
}

void Mailbox::close() {
    if (!queue_lock_.wait()) return;
    flush();
    closed_ = 1;
    queue_lock_.release();
}

void Mailbox::open() {
    if (!queue_lock_.wait()) return;
    closed_ = 0;
    queue_lock_.release();
}

void Mailbox::complete(MessageBase* message) {
    if (message != nullptr && message->waiting()) done_.signal();
}

void Mailbox::flush() {
    void* element = nullptr;
    while (ring_.pop(&element) == 1) {
        auto* message = static_cast<MessageBase*>(element);
        complete(message);
        message->release();
    }
    not_empty_.unsignal();
}

void Mailbox::wake() {
    if (!queue_lock_.wait()) return;
    not_empty_.signal();
    queue_lock_.release();
}

bool Mailbox::waitForMessage(std::int32_t limit_ms) { return not_empty_.waitAtMost(limit_ms); }

bool Mailbox::isClosed() {
    if (!queue_lock_.wait()) return true;
    const bool closed = closed_ != 0;
    queue_lock_.release();
    return closed;
}

std::uint32_t Mailbox::ringCapacity() {
    if (!queue_lock_.wait()) return 0;
    const std::uint32_t capacity = ring_.capacity();
    queue_lock_.release();
    return capacity;
}

std::uint32_t Mailbox::queued() {
    if (!queue_lock_.wait()) return 0;
    const std::uint32_t n = ring_.size();
    queue_lock_.release();
    return n;
}

}  // namespace lorvana
