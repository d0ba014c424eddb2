// The process-wide registry of romanizer factories: one slot per language
// 1..18 and dialect 0..1, empty at start. Process-wide because a factory
// belongs to the program, not to an instance; nothing in this program
// registers one.
//
// Threads: any thread; each slot is one atomic word, no lock.
#pragma once

#include <cstdint>

#include "engine/romanizer/romanizer_ops.h"

namespace lorvana {

// 1 when the pair may have a romanizer: languages 6 and 11 with dialect 0
// or 1, languages 8, 10 and 16 with dialect 0; else 0.
int romEligible(std::uint32_t language, std::uint32_t dialect);

// Ignored outside languages 1..18 and dialects 0..1.
void registerRomanizer(std::uint32_t language, std::uint32_t dialect, RomanizerFactory factory);
// Null outside those ranges or when the slot is empty.
RomanizerFactory findRomanizerFactory(std::uint32_t language, std::uint32_t dialect);

}  // namespace lorvana
