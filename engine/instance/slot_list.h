// SlotList: a growable array of fixed-size elements handed out by 1-based
// number, with a free chain and a used chain. The engine instance keeps its
// queued marks in one (8-byte payloads {kind, value}): the engine carries
// the slot number through its output and hands it back when the output
// reaches it.
//
// Each element is a header {previous, next, in use} followed by the
// payload; numbers are 1-based, 0 means none. A slot given back goes to the
// head of the free chain, so it is the next one taken.
//
// Threads: no lock of its own; the owner guards it (the instance's slot
// list mutex). The array lives in the engine arena (arena lock, innermost).
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr std::int32_t kSlotListMinBytes = 1024;  // the first growth fills at least this

struct SlotHeader {
    std::int32_t previous;
    std::int32_t next;
    std::int32_t in_use;
};

struct SlotList {
    std::uint8_t* elements;   // capacity x element_size bytes, or null
    std::int32_t element_size;  // header + payload
    std::int32_t payload_size;
    std::int32_t capacity;
    std::int32_t free_head, free_tail;
    std::int32_t used_head, used_tail;
    std::int32_t free_count, used_count;
};

// Empty list for payloads of `payload_size` bytes (no array yet).
void slot_list_init(SlotList* list, std::int32_t payload_size);
// A free slot's number, grown first when none is free (twice the capacity,
// at least as many elements as fit in 1024 bytes); 0 when the growth fails.
std::int32_t slot_list_take(SlotList* list);
// The payload of a slot in use; null for a number outside the list.
void* slot_list_payload(SlotList* list, std::int32_t slot);
// Unlinks the slot from the used chain, zeroes it, puts it at the head of
// the free chain. A number outside the list or not in use is ignored.
void slot_list_give_back(SlotList* list, std::int32_t slot);
// All slots free in index order, none used (nothing without an array).
void slot_list_reset(SlotList* list);
// Frees the array and zeroes the fields.
void slot_list_destroy(SlotList* list);

}  // namespace lorvana
