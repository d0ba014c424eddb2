/*
 * Holds one atomic factory pointer for each language and dialect pair; registering and finding
 * both reach it through romanizer_slot, and neither asks romEligible.
 */
#include "engine/romanizer/romanizer_registry.h"

#include <atomic>

namespace lorvana {

namespace {

// The one registry of the process (see the header).
std::atomic<RomanizerFactory> registry[kRomanizerSlots];

}  // namespace

int romEligible(std::uint32_t language, std::uint32_t dialect) {
    switch (language) {
        case 6:
        case 11: return dialect <= 1 ? 1 : 0;
        case 8:
        case 10:
        case 16: return dialect == 0 ? 1 : 0;
        default: return 0;
    }
}

void registerRomanizer(std::uint32_t language, std::uint32_t dialect, RomanizerFactory factory) {
    const int slot = romanizer_slot(language, dialect);
    // Pairs with the acquire load in findRomanizerFactory: a thread that sees the pointer also
    // sees what was written before registration.
    if (slot >= 0) registry[slot].store(factory, std::memory_order_release);
}

RomanizerFactory findRomanizerFactory(std::uint32_t language, std::uint32_t dialect) {
    const int slot = romanizer_slot(language, dialect);
    return slot >= 0 ? registry[slot].load(std::memory_order_acquire) : nullptr;
}

}  // namespace lorvana
