/*
 * Stores words between head and tail, where equal indices mean empty, so one slot must stay free
 * after every push and resize. Push and pop move the indices and, when a size limit is met, copy
 * the entries in order into new storage starting at slot 0. Old storage is freed only after that
 * copy, so a refused allocation leaves the earlier entries in place.
 */
#include "platform/containers/int_ring.h"

#include <cstring>

#include "platform/region/region.h"

namespace lorvana {
namespace {

std::uint32_t* take_storage(std::uint32_t capacity) {
    return static_cast<std::uint32_t*>(region_malloc(static_cast<std::size_t>(capacity) * sizeof(std::uint32_t)));
}

std::uint16_t advance(std::uint16_t index, std::uint16_t capacity) {
    return index + 1 == capacity ? 0 : static_cast<std::uint16_t>(index + 1);
}

// Copies the count entries that start at the head into dest, oldest first.
void copy_in_order(const IntRing& ring, std::uint32_t count, std::uint32_t* dest) {
    // The entries may wrap past the end, hence two copies. With capacity 8, head 6 and count 5,
    // slots 6 and 7 are copied first, then slots 0 to 2.
    const std::uint32_t to_end = static_cast<std::uint32_t>(ring.capacity) - ring.head;
    const std::uint32_t first = to_end < count ? to_end : count;
    std::memcpy(dest, ring.entries + ring.head, first * sizeof(std::uint32_t));
    std::memcpy(dest + first, ring.entries, (count - first) * sizeof(std::uint32_t));
}

}  // namespace

void intring_init(IntRing* ring, std::uint16_t capacity) {
    ring->entries = take_storage(capacity);
    ring->capacity = capacity;
    ring->head = 0;
    ring->tail = 0;
    ring->initial_capacity = capacity;
}

void intring_free(IntRing* ring) {
    region_free(ring->entries);
    ring->entries = nullptr;
    ring->capacity = 0;
    ring->head = 0;
    ring->tail = 0;
}

void intring_reset(IntRing* ring) {
    region_free(ring->entries);
    // The initial capacity outlives both growth and intring_free, so it is still there to size the
    // new storage.
    intring_init(ring, ring->initial_capacity);
}

bool intring_empty(const IntRing& ring) { return ring.entries == nullptr || ring.head == ring.tail; }

int intring_push(IntRing* ring, std::uint32_t word) {
    if (ring->entries == nullptr || ring->capacity == 0) return 0;
    const std::uint16_t old_tail = ring->tail;
    ring->entries[old_tail] = word;
    ring->tail = advance(old_tail, ring->capacity);
    if (ring->tail != ring->head) return 1;

    // Full: every slot holds an entry. Double, or take the push back where
    // the capacity would no longer fit the 16-bit indices.
    const std::uint32_t grown = 2u * ring->capacity;
    // A capacity of 32768 would double to 65536, one more than 16 bits hold, so that ring grows no
    // further.
    std::uint32_t* storage = grown > 0xFFFFu ? nullptr : take_storage(grown);
    if (storage == nullptr) {
        // Leaving the tail equal to the head would make the full ring read as empty and lose every
        // entry.
        ring->tail = old_tail;
        return 0;
    }
    copy_in_order(*ring, ring->capacity, storage);
    region_free(ring->entries);
    ring->entries = storage;
    ring->head = 0;
    // Needs the old capacity, so it comes before the next line: growing from 4 to 8 puts the
    // entries in slots 0 to 3 and the tail at 4.
    ring->tail = ring->capacity;
    ring->capacity = static_cast<std::uint16_t>(grown);
    return 1;
}

std::uint32_t intring_peek(const IntRing& ring) { return intring_empty(ring) ? 0 : ring.entries[ring.head]; }

std::uint32_t intring_pop(IntRing* ring) {
    if (intring_empty(*ring)) return 0;
    const std::uint32_t word = ring->entries[ring->head];
    ring->head = advance(ring->head, ring->capacity);

    const std::uint32_t left = intring_count(*ring);
    // Strictly fewer than half, so the smaller ring keeps a free slot: 16 halves to 8 with 7 left,
    // while 8 left would fill it and put the tail out of range.
    if (ring->capacity > ring->initial_capacity && left < ring->capacity / 2u) {
        const auto halved = static_cast<std::uint16_t>(ring->capacity / 2u);
        std::uint32_t* storage = take_storage(halved);
        if (storage != nullptr) {  // else keep the larger storage as it is
            copy_in_order(*ring, left, storage);
            region_free(ring->entries);
            ring->entries = storage;
            ring->capacity = halved;
            ring->head = 0;
            ring->tail = static_cast<std::uint16_t>(left);
        }
    }
    return word;
}

std::uint32_t* intring_to_array(const IntRing& ring, std::uint32_t* count) {
    *count = 0;
    if (intring_empty(ring)) return nullptr;
    const std::uint32_t n = intring_count(ring);
    std::uint32_t* array = take_storage(n);
    if (array == nullptr) return nullptr;
    copy_in_order(ring, n, array);
    *count = n;
    return array;
}

}  // namespace lorvana
