// IntRing: the growable ring of 32-bit words with 16-bit indices that holds
// the points of a stream array (one per parameter track). A push that fills
// the ring doubles it; a pop that leaves fewer entries than half the
// capacity halves it again, never below the capacity given at creation.
// The storage comes from the arena.
//
// Threads: no lock; the owner of the track serialises. The arena calls
// take the arena lock (innermost).
#pragma once

#include <cstdint>

namespace lorvana {

struct IntRing {
    std::uint32_t* entries;             // arena storage; null after a failed allocation
    std::uint16_t capacity;             // entries the storage holds
    std::uint16_t head;                 // oldest entry (read index)
    std::uint16_t tail;                 // where the next entry goes (write index)
    std::uint16_t initial_capacity;     // what a reset returns to
};

// Entries waiting: tail - head, plus the capacity when the tail has wrapped
// below the head.
inline std::uint32_t intring_count(const IntRing& ring) {
    const std::uint32_t span = static_cast<std::uint32_t>(ring.tail) - ring.head;
    return ring.tail < ring.head ? span + ring.capacity : span;
}

inline std::uint32_t intring_capacity(const IntRing& ring) { return ring.capacity; }

// An empty ring with storage for capacity entries; the storage is null when
// the arena refuses.
void intring_init(IntRing* ring, std::uint16_t capacity);
// Gives the storage back; the ring is left empty without storage.
void intring_free(IntRing* ring);
// Fresh storage of the initial capacity, empty (storage null when refused).
void intring_reset(IntRing* ring);
// head = tail, or no storage.
bool intring_empty(const IntRing& ring);
// 1, or 0 when the ring is full and cannot grow (the word is not kept).
int intring_push(IntRing* ring, std::uint32_t word);
// The oldest entry without taking it; 0 when empty.
std::uint32_t intring_peek(const IntRing& ring);
// Takes the oldest entry; 0 when empty.
std::uint32_t intring_pop(IntRing* ring);
// A new arena array of the entries, oldest first, and their count in
// *count; null (count 0) when empty or refused. The caller frees it with
// region_free.
std::uint32_t* intring_to_array(const IntRing& ring, std::uint32_t* count);

}  // namespace lorvana
