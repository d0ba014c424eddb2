// CountedList: a LinkedList of entries {value, count} with the running
// total of all counts. The speech output record queues index marks with
// it, each with the number of samples before it.
//
// Each node's 64-bit value holds an entry: value in the low 32 bits, count
// in the high 32 bits. Counts and the total are unsigned 32-bit.
//
// Threads: no lock; one thread at a time, like LinkedList.
#pragma once

#include <cstdint>

#include "platform/containers/value_list.h"

namespace lorvana {

// The class chain is LinkedList, ValueList, CountedList; each level's end
// clears the list once.
class CountedList : public ValueList {
public:
    CountedList() = default;
    ~CountedList() override {
        clear();
        total_ = 0;
    }

    static std::uint32_t valueOf(const ListNode* node) { return static_cast<std::uint32_t>(node->value); }
    static std::uint32_t countOf(const ListNode* node) {
        return static_cast<std::uint32_t>(node->value >> 32);
    }

    // pushBack of the entry; the total grows by count. 1, or 0 when the
    // arena refuses (nothing changes then).
    int append(std::uint32_t value, std::uint32_t count);
    // Takes min(n, head count) from the head entry and the total; answers
    // the amount taken (0 on an empty list).
    std::uint32_t consume(std::uint32_t n);
    // Sets the head entry's count to 0, lowering the total; answers the old
    // count (0 on an empty list).
    std::uint32_t takeHeadCount();
    // Adds n to the head entry's count and the total; nothing when empty.
    void addToHead(std::uint32_t n);
    // Lowers the total by the head entry's count and pops it; answers its
    // value (0 on an empty list).
    std::uint32_t pop();

    std::uint32_t total() const { return total_; }

private:
    void set_head_count(std::uint32_t count);

    std::uint32_t total_ = 0;  // sum of the counts of all entries
};

}  // namespace lorvana
