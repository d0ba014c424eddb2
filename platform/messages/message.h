// MessageBase: the reference-counted unit of work that threads hand each
// other through mailboxes (engine commands, device commands, callback and
// stop messages).
//
// A message lives in the engine arena. It starts with count 0; its creator
// takes one reference, every queue holding it one, and every sender one for
// the duration of the send. Whoever drops the last reference destroys it.
//
// Operation table, in slot order: destroy(flag), addRef, release, type,
// sameType, isType, execute. Every subclass gets its own slot 0 through its
// (virtual) destructor.
//
// Threads: addRef and release from any thread, under the message's own lock
// (the innermost of a mailbox's locks, Mailbox -> message). The handled and
// waiting flags are written under the queue lock or before the message is
// handed over, and read after the completion has been signalled.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "platform/sync/mutex.h"
#include "platform/ral/ral.h"

namespace lorvana {

// Places a T in arena memory (ralMemAlloc); null when the arena refuses.
// Objects made this way end through their slot 0, destroy(1).
template <typename T, typename... Args>
T* arena_new(Args&&... args) {
    void* memory = ralMemAlloc(sizeof(T));
    return memory == nullptr ? nullptr : new (memory) T(std::forward<Args>(args)...);
}

// Makes a message in the arena; null when the arena refuses or its lock
// could not be made (the half-made message is destroyed at once), so no
// message ever counts references without a lock.
template <typename T, typename... Args>
T* message_new(Args&&... args) {
    T* message = arena_new<T>(std::forward<Args>(args)...);
    if (message != nullptr && !message->made()) {
        message->destroy(1);
        return nullptr;
    }
    return message;
}

class MessageBase {
public:
    explicit MessageBase(std::int32_t type_code);
    MessageBase(const MessageBase&) = delete;
    MessageBase& operator=(const MessageBase&) = delete;

    // Slot 0: ends the message's life (its lock is deleted); with bit 0 of
    // the flag also gives its arena memory back.
    virtual void destroy(int flag);
    // Slot 1: count + 1 under the lock; answers the new count. Without a
    // lock (a message not made by message_new whose lock failed) nothing
    // changes and the answer is -1.
    virtual std::int32_t addRef();
    // Slot 2: count - 1 under the lock; at 0 destroys the message with
    // flag 1 once the lock is given back. Answers the new count; -1, with
    // nothing changed, without a lock.
    virtual std::int32_t release();
    virtual std::int32_t type() const;                        // slot 3
    virtual bool sameType(const MessageBase* other) const;    // slot 4
    virtual bool isType(std::int32_t code) const;             // slot 5
    // Slot 6: the message's work. A message type without work of its own
    // never reaches here; doing so ends the process.
    virtual void execute();

    bool handled() const { return handled_ != 0; }
    void setHandled(bool on) { handled_ = on ? 1 : 0; }
    // 1 once the message was sent (posted with a sender waiting for it).
    bool waiting() const { return waiting_ != 0; }
    void setWaiting() { waiting_ = 1; }
    // The count, for diagnostics; read under the lock (-1 without one).
    std::int32_t referenceCount();
    // True when its lock was made; message_new hands out no other.
    bool made() const { return lock_.made(); }

protected:
    virtual ~MessageBase() = default;

private:
    std::int32_t type_code_;
    std::int32_t handled_ = 0;
    std::int32_t reference_count_ = 0;  // guarded by lock_
    std::int32_t waiting_ = 0;
    Mutex lock_;  // guards reference_count_
};

}  // namespace lorvana
