/*
 * Queues pointers in a circular array where equal indices mean empty. A push that makes the
 * indices meet must therefore grow the array or be undone before it returns. Popping and dropping
 * move only an index, so the pointer stays in its slot until a later push overwrites it.
 */
#include "platform/containers/ring_queue.h"

#include <cstring>
#include <limits>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Arrays are sized in bytes by a 32-bit count.
constexpr std::uint32_t kLargestCapacity = std::numeric_limits<std::uint32_t>::max() / sizeof(void*);

void** new_array(std::uint32_t capacity) {
    // The upper limit keeps the 32-bit byte count below from wrapping round to a small allocation.
    if (capacity == 0 || capacity > kLargestCapacity) return nullptr;
    return static_cast<void**>(ralMemAlloc(capacity * static_cast<std::uint32_t>(sizeof(void*))));
}

}  // namespace

RingQueue::RingQueue(std::uint32_t capacity) : elements_(new_array(capacity)), capacity_(capacity) {
    if (elements_ == nullptr) capacity_ = 0;
}

RingQueue::~RingQueue() {
    clear();
    ralMemFree(elements_);
    elements_ = nullptr;
}

void RingQueue::destroy(int flag) {
    // Finds the start of the whole object while it is still alive; after the destructor the cast
    // would no longer be valid.
    void* const memory = dynamic_cast<void*>(this);
    this->~RingQueue();
    if ((flag & 1) != 0) ralMemFree(memory);
}

int RingQueue::push(void* element) {
    if (elements_ == nullptr) return 0;
    elements_[write_] = element;
    write_ = write_ + 1 == capacity_ ? 0 : write_ + 1;
    if (write_ != read_) return 1;
    if (grow() == 1) return 1;
    // Growth failed, so the write index steps back, from 0 to the last slot. Left equal to the
    // read index, it would make a full ring look empty.
    write_ = write_ == 0 ? capacity_ - 1 : write_ - 1;
    return 0;
}

int RingQueue::pop(void** out) {
    if (peek(out) == 0) return 0;
    read_ = read_ + 1 == capacity_ ? 0 : read_ + 1;
    return 1;
}

int RingQueue::peek(void** out) const {
    if (isEmpty()) {
        *out = nullptr;
        return 0;
    }
    *out = elements_[read_];
    return 1;
}

void RingQueue::clear() {
    void* element;
    while (pop(&element) == 1) {
    }
}

int RingQueue::dropNewest() {
    if (isEmpty()) return 0;
    write_ = write_ == 0 ? capacity_ - 1 : write_ - 1;
    return 1;
}

void* RingQueue::newest() const {
    if (isEmpty()) return nullptr;
    return elements_[write_ == 0 ? capacity_ - 1 : write_ - 1];
}

std::uint32_t RingQueue::size() const {
    if (isEmpty()) return 0;
    // Wrapped case: capacity 8, read 6 and write 1 give 1 + 8 - 6 = 3 elements, in slots 6, 7 and
    // 0.
    return write_ > read_ ? write_ - read_ : write_ + capacity_ - read_;
}

int RingQueue::grow() {
    if (elements_ == nullptr || capacity_ > kLargestCapacity / 2) return 0;
    void** const bigger = new_array(capacity_ * 2);
    if (bigger == nullptr) return 0;
    // Called with write_ equal to read_: at capacity 4 and read 3, slot 3 moves to 0 and slots 0
    // to 2 move to 1 to 3, so writing goes on at 4.
    const std::uint32_t tail = capacity_ - read_;  // read index to the end
    std::memcpy(bigger, elements_ + read_, tail * sizeof(void*));
    std::memcpy(bigger + tail, elements_, read_ * sizeof(void*));
    ralMemFree(elements_);
    elements_ = bigger;
    read_ = 0;
    write_ = capacity_;
    capacity_ *= 2;
    return 1;
}

}  // namespace lorvana
