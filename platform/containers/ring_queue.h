// RingQueue: a first-in, first-out ring of references that doubles its
// array whenever a push fills it, so it never stays full: a ring of 64
// holds 63 elements, and its 64th push makes it a ring of 128.
//
// The array lives in the engine arena (capacity x 8 bytes). The ring does
// not own what it holds: destroying it drops the references unreleased.
//
// Operation table, in slot order: destroy(flag), push, pop, peek.
//
// Threads: no lock of its own; the owner serialises (a Mailbox under its
// queue lock). Growing takes the arena lock.
#pragma once

#include <cstdint>

namespace lorvana {

class RingQueue {
public:
    // Allocates `capacity` slots; when that fails (or capacity is 0) the ring
    // has no array and every push answers 0.
    explicit RingQueue(std::uint32_t capacity);
    virtual ~RingQueue();  // clear, then the array goes back to the arena
    RingQueue(const RingQueue&) = delete;
    RingQueue& operator=(const RingQueue&) = delete;

    // Slot 0: pops what is queued without releasing it, frees the array,
    // and with bit 0 of the flag also frees the ring's own arena memory.
    virtual void destroy(int flag);
    // Slot 1: appends; 1, or 0 when there is no array or the ring was full
    // and could not grow (the element is then not queued).
    virtual int push(void* element);
    // Slot 2: takes the oldest element; 1, or 0 with *out null when empty.
    virtual int pop(void** out);
    // Slot 3: the oldest element without taking it; 1, or 0 with null.
    virtual int peek(void** out) const;

    bool isEmpty() const { return elements_ == nullptr || read_ == write_; }
    // Pops until empty.
    void clear();
    // Takes back the newest element (undoes the last push); 1, or 0 when
    // empty.
    int dropNewest();
    // The newest element (the last pushed), or null when empty.
    void* newest() const;

    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t size() const;

private:
    // Doubles the array when the ring has just become full (write == read
    // after a push): the oldest element lands first. 1, or 0 when there is
    // no array or no memory (nothing changes then).
    int grow();

    void** elements_;          // arena; null when none
    std::uint32_t capacity_;
    std::uint32_t read_ = 0;   // oldest element
    std::uint32_t write_ = 0;  // next free slot
};

}  // namespace lorvana
