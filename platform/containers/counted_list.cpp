/*
 * Keeps total_ equal to the sum of the counts packed into the nodes by changing both in the same
 * call. Entries join at the back and are drawn down at the front, and one whose count reaches 0
 * stays queued until pop.
 */
#include "platform/containers/counted_list.h"

#include <algorithm>

namespace lorvana {

void CountedList::set_head_count(std::uint32_t count) {
    ListNode* h = head();
    h->value = (static_cast<std::uint64_t>(count) << 32) | valueOf(h);
}

int CountedList::append(std::uint32_t value, std::uint32_t count) {
    if (pushBack((static_cast<std::uint64_t>(count) << 32) | value) == 0) return 0;
    total_ += count;
    return 1;
}

std::uint32_t CountedList::consume(std::uint32_t n) {
    if (isEmpty()) return 0;
    const std::uint32_t have = countOf(head());
    // Never reaches past the head: with counts 5 and 9, consume(8) takes 5, leaving 0 and 9.
    const std::uint32_t taken = std::min(n, have);
    set_head_count(have - taken);
    total_ -= taken;
    return taken;
}

std::uint32_t CountedList::takeHeadCount() {
    if (isEmpty()) return 0;
    const std::uint32_t count = countOf(head());
    set_head_count(0);
    total_ -= count;
    return count;
}

void CountedList::addToHead(std::uint32_t n) {
    if (isEmpty()) return;
    set_head_count(countOf(head()) + n);
    total_ += n;
}

std::uint32_t CountedList::pop() {
    if (isEmpty()) return 0;
    const std::uint32_t value = valueOf(head());
    total_ -= countOf(head());
    popFront();
    return value;
}

}  // namespace lorvana
