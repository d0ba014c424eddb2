/*
 * Links arena nodes from head_ to tail_, and treats a null head_ as the sign of an empty list.
 * Insertions allocate the node before they touch any link, so a refusal leaves the list unchanged.
 * Removals unlink a node before freeing it and move tail_ when the last node goes, because
 * pushBack writes through tail_.
 */
#include "platform/containers/linked_list.h"

#include <new>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

ListNode* new_node(std::uint64_t value, ListNode* next) {
    auto* node = static_cast<ListNode*>(ralMemAlloc(sizeof(ListNode)));
    if (node != nullptr) *node = ListNode{value, next};
    return node;
}

}  // namespace

LinkedList::~LinkedList() { clear(); }

ListIterator* LinkedList::iterator() const {
    void* memory = ralMemAlloc(sizeof(ListIterator));
    return memory == nullptr ? nullptr : new (memory) ListIterator(this);
}

std::uint32_t LinkedList::count() const {
    std::uint32_t n = 0;
    for (const ListNode* node = head_; node != nullptr; node = node->next) ++n;
    return n;
}

int LinkedList::pushFront(std::uint64_t value) {
    ListNode* node = new_node(value, head_);
    if (node == nullptr) return 0;
    // In an empty list the new node is also the last one.
    if (head_ == nullptr) tail_ = node;
    head_ = node;
    return 1;
}

int LinkedList::pushBack(std::uint64_t value) {
    ListNode* node = new_node(value, nullptr);
    if (node == nullptr) return 0;
    if (head_ == nullptr) {
        head_ = node;
    } else {
        tail_->next = node;
    }
    tail_ = node;
    return 1;
}

int LinkedList::insertAfter(const ListIterator* at, std::uint64_t value) {
    ListNode* prev = at == nullptr ? nullptr : at->node();
    if (prev == nullptr) return 0;
    // Only pushBack moves tail_; linking here behind the last node would leave tail_ one node
    // short.
    if (prev == tail_) return pushBack(value);
    ListNode* node = new_node(value, prev->next);
    if (node == nullptr) return 0;
    prev->next = node;
    return 1;
}

void LinkedList::popFront() {
    ListNode* old = head_;
    if (old == nullptr) return;
    // One node left: both ends must be cleared, or tail_ would point at freed memory.
    if (head_ == tail_) {
        head_ = nullptr;
        tail_ = nullptr;
    } else {
        head_ = old->next;
    }
    ralMemFree(old);
}

void LinkedList::removeAfter(const ListIterator* at) {
    ListNode* prev = at == nullptr ? nullptr : at->node();
    if (prev == nullptr || prev->next == nullptr) return;
    ListNode* gone = prev->next;
    prev->next = gone->next;
    // The iterator stays on prev, which is now the last node.
    if (gone == tail_) tail_ = prev;
    ralMemFree(gone);
}

void LinkedList::clear() {
    while (head_ != nullptr) popFront();
}

void LinkedList::destroy(int flag) {
    if ((flag & 1) == 0) {
        clear();
        return;
    }
    this->~LinkedList();  // virtual: the whole object, clearing it
    ralMemFree(this);
}

// On A, B, C with the iterator at A, next answers A and advance answers B; both leave it at B.
// Past the end both answer null.
ListNode* ListIterator::next() {
    ListNode* node = current_;
    if (current_ != nullptr) current_ = current_->next;
    return node;
}

ListNode* ListIterator::advance() {
    if (current_ != nullptr) current_ = current_->next;
    return current_;
}

}  // namespace lorvana
