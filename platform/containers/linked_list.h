// LinkedList: a singly linked list of 64-bit values, with its iterator.
//
// Nodes live in the engine arena (ralMemAlloc); the list owns them and
// frees them when cleared or destroyed; the values are not owned. An
// iterator stays valid while its node is in the list.
//
// Threads: no lock. Each list and its iterators are used by one thread at
// a time (the owner serialises). Allocation takes the arena lock.
#pragma once

#include <cstdint>
#include <type_traits>

namespace lorvana {

struct ListNode {
    std::uint64_t value;
    ListNode* next;  // null at the tail
};

class ListIterator;

class LinkedList {
public:
    LinkedList() = default;
    virtual ~LinkedList();  // clears
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    bool isEmpty() const { return head_ == nullptr; }
    // A new iterator on the head, in arena memory: the caller frees it with
    // ralMemFree. Null when the arena refuses.
    ListIterator* iterator() const;
    std::uint32_t count() const;
    ListNode* head() const { return head_; }
    ListNode* tail() const { return tail_; }

    // 1 when inserted, 0 when the arena refuses.
    int pushFront(std::uint64_t value);
    int pushBack(std::uint64_t value);
    // After the iterator's node (a pushBack when that is the tail). 0, with
    // nothing inserted, when the iterator has no node.
    int insertAfter(const ListIterator* at, std::uint64_t value);

    // Unlinks and frees the head (its value is not returned); nothing on an
    // empty list.
    void popFront();
    // Unlinks and frees the node after the iterator's node; the iterator's
    // node becomes the tail when the tail was removed. Nothing when there is
    // no such node.
    void removeAfter(const ListIterator* at);
    // Pops the head until the list is empty.
    void clear();
    // Clears; with bit 0 of flag also ends the list's life and frees its
    // memory, for a list placed in ralMemAlloc memory.
    void destroy(int flag);

private:
    ListNode* head_ = nullptr;
    ListNode* tail_ = nullptr;
};

class ListIterator {
public:
    explicit ListIterator(const LinkedList* list) : list_(list), current_(list->head()) {}

    bool isValid() const { return current_ != nullptr; }
    ListNode* node() const { return current_; }
    bool atTail() const { return current_ != nullptr && current_ == list_->tail(); }
    ListNode* following() const { return current_ == nullptr ? nullptr : current_->next; }
    // Answers the current node and steps to the following one.
    ListNode* next();
    // Steps, then answers the new current node.
    ListNode* advance();
    void rewind() { current_ = list_->head(); }
    void toTail() { current_ = list_->tail(); }

private:
    const LinkedList* list_;
    ListNode* current_;  // null when past the end
};

// Iterators handed out by LinkedList::iterator are freed without running a
// destructor.
static_assert(std::is_trivially_destructible_v<ListIterator>);

}  // namespace lorvana
