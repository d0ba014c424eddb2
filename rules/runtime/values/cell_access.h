// Reading and writing a value's cell through a machine pointer of any
// alignment: cells sit in units and frames at byte offsets.
//
// Threads: any; no lock.
#pragma once

#include <cstdint>
#include <cstring>

namespace lorvana {

inline std::int32_t cell_read32(const void* p) {
    std::int32_t x;
    std::memcpy(&x, p, 4);
    return x;
}

inline std::int16_t cell_read16(const void* p) {
    std::int16_t x;
    std::memcpy(&x, p, 2);
    return x;
}

inline void cell_write32(void* p, std::int32_t x) { std::memcpy(p, &x, 4); }

// Stores the low 16 bits, wrapping.
inline void cell_write16(void* p, std::int32_t x) {
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
    std::memcpy(p, &low, 2);
}

}  // namespace lorvana
