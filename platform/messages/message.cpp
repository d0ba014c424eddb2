/*
 * Counts references to a message under the message's own lock and ends its life when the count
 * falls to 0. The base execute has no work to do and hands over to unimplemented_operation.
 */
#include "platform/messages/message.h"

#include "platform/unimplemented_operation.h"

namespace lorvana {

MessageBase::MessageBase(std::int32_t type_code) : type_code_(type_code) {}

void MessageBase::destroy(int flag) {
    // Found before the destructor runs, while the object's full type is still known: the cast
    // gives the start of the most derived object, which is the block arena_new placed it in.
    void* const memory = dynamic_cast<void*>(this);
    this->~MessageBase();
    if ((flag & 1) != 0) ralMemFree(memory);
}

std::int32_t MessageBase::addRef() {
    if (!lock_.wait()) return -1;
    const std::int32_t count = ++reference_count_;
    lock_.release();
    return count;
}

std::int32_t MessageBase::release() {
    if (!lock_.wait()) return -1;
    const std::int32_t count = --reference_count_;
    lock_.release();
    // Only the holder of the last reference can get here with 0, so nobody
    // else can be inside the lock any more.
    if (count == 0) destroy(1);
    // Answered from the local copy, since the message may already be destroyed.
    return count;
}

std::int32_t MessageBase::type() const { return type_code_; }

bool MessageBase::sameType(const MessageBase* other) const { return type() == other->type(); }

bool MessageBase::isType(std::int32_t code) const { return type() == code; }

void MessageBase::execute() { unimplemented_operation(); }

std::int32_t MessageBase::referenceCount() {
    if (!lock_.wait()) return -1;
    const std::int32_t count = reference_count_;
    lock_.release();
    return count;
}

}  // namespace lorvana
