/*
 * Keeps fixed-size elements in one growable array and links them by number into a free chain and a
 * used chain, so that no operation on a slot has to search. Taking a slot grows the array first
 * when the free chain is empty. The backward links let a slot leave the middle of the used chain.
 * Growth moves the array, so a slot number stays good across it but a payload pointer does not.
 */
#include "engine/instance/slot_list.h"

#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Slot n starts (n - 1) * element_size bytes in: with 8-byte payloads an element is 12 + 8 = 20
// bytes, so slot 3 starts at byte 40.
SlotHeader* header(SlotList* list, std::int32_t slot) {
    return reinterpret_cast<SlotHeader*>(list->elements + static_cast<std::size_t>(slot - 1) * list->element_size);
}

bool valid(const SlotList* list, std::int32_t slot) {
    return list->elements != nullptr && slot >= 1 && slot <= list->capacity;
}

// Chains slots first..last (1-based) in index order onto the free chain's tail.
void chain_free(SlotList* list, std::int32_t first, std::int32_t last) {
    for (std::int32_t i = first; i <= last; ++i) {
        SlotHeader* h = header(list, i);
        h->previous = i - 1;  // the slot before it (0 for the first)
        h->next = i == last ? 0 : i + 1;
        h->in_use = 0;
    }
    if (list->free_tail != 0) {
        header(list, list->free_tail)->next = first;
    } else {
        list->free_head = first;
    }
    list->free_tail = last;
    list->free_count += last - first + 1;
}

// Leaves the list as it was when the allocation fails. With 20-byte elements the first growth
// gives 1024 / 20 = 51 slots, the next 102.
bool grow(SlotList* list) {
    std::int32_t capacity = list->capacity * 2;
    const std::int32_t minimum = kSlotListMinBytes / list->element_size;
    if (capacity < minimum) capacity = minimum;
    const std::size_t bytes = static_cast<std::size_t>(capacity) * list->element_size;
    auto* elements = static_cast<std::uint8_t*>(ralMemAlloc(bytes));
    if (elements == nullptr) return false;
    const std::size_t old_bytes = static_cast<std::size_t>(list->capacity) * list->element_size;
    if (list->elements != nullptr) std::memcpy(elements, list->elements, old_bytes);
    // Only the new part is zeroed; slots up to the old capacity keep their contents and numbers.
    std::memset(elements + old_bytes, 0, bytes - old_bytes);
    if (list->elements != nullptr) ralMemFree(list->elements);
    list->elements = elements;
    const std::int32_t first = list->capacity + 1;
    list->capacity = capacity;
    chain_free(list, first, capacity);
    return true;
}

}  // namespace

void slot_list_init(SlotList* list, std::int32_t payload_size) {
    *list = SlotList{};
    list->payload_size = payload_size;
    list->element_size = static_cast<std::int32_t>(sizeof(SlotHeader)) + payload_size;
}

std::int32_t slot_list_take(SlotList* list) {
    if (list->free_head == 0 && !grow(list)) return 0;
    const std::int32_t slot = list->free_head;
    SlotHeader* h = header(list, slot);
    list->free_head = h->next;
    if (list->free_head != 0) {
        header(list, list->free_head)->previous = 0;
    } else {
        list->free_tail = 0;
    }
    --list->free_count;
    h->in_use = 1;
    h->previous = 0;
    h->next = list->used_head;
    if (list->used_head != 0) header(list, list->used_head)->previous = slot;
    list->used_head = slot;
    if (list->used_tail == 0) list->used_tail = slot;
    ++list->used_count;
    return slot;
}

void* slot_list_payload(SlotList* list, std::int32_t slot) {
    if (!valid(list, slot)) return nullptr;
    return reinterpret_cast<std::uint8_t*>(header(list, slot)) + sizeof(SlotHeader);
}

void slot_list_give_back(SlotList* list, std::int32_t slot) {
    if (!valid(list, slot)) return;
    SlotHeader* h = header(list, slot);
    // A second give-back stops here, before it could link the slot into the free chain twice.
    if (h->in_use == 0) return;
    if (h->previous != 0) {
        header(list, h->previous)->next = h->next;
    } else {
        list->used_head = h->next;
    }
    if (h->next != 0) {
        header(list, h->next)->previous = h->previous;
    } else {
        list->used_tail = h->previous;
    }
    --list->used_count;
    // Wipes the links and in_use with the payload, so the used chain must be mended before this.
    std::memset(h, 0, static_cast<std::size_t>(list->element_size));
    h->next = list->free_head;
    if (list->free_head != 0) header(list, list->free_head)->previous = slot;
    list->free_head = slot;
    if (list->free_tail == 0) list->free_tail = slot;
    ++list->free_count;
}

void slot_list_reset(SlotList* list) {
    if (list->elements == nullptr) return;
    std::memset(list->elements, 0, static_cast<std::size_t>(list->capacity) * list->element_size);
    // chain_free appends to the free tail, so the old chains are dropped first.
    list->free_head = list->free_tail = list->used_head = list->used_tail = 0;
    list->free_count = list->used_count = 0;
    chain_free(list, 1, list->capacity);
}

void slot_list_destroy(SlotList* list) {
    if (list->elements != nullptr) ralMemFree(list->elements);
    // The payload size survives, so slot_list_take can use the list again without a new init.
    const std::int32_t payload = list->payload_size;
    *list = SlotList{};
    list->payload_size = payload;
    list->element_size = static_cast<std::int32_t>(sizeof(SlotHeader)) + payload;
}

}  // namespace lorvana
