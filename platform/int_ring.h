// IntRing: the growable ring of 32-bit words with 16-bit indices that holds
// the points of a stream array (one per parameter track). The ring
// operations belong to the stream arrays; here are the record and the two
// queries of its size (nothing in the running system calls them).
//
// Threads: no lock; the owner of the track serialises.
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

}  // namespace lorvana
