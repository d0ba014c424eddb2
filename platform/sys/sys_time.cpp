// The millisecond clock and the sleep, both on the monotonic clock.
#include <cstdint>
#include <ctime>

#include "platform/sys/sys.h"

namespace lorvana {

std::uint32_t sysTimeMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Unsigned 32-bit on purpose: the trace shows a wrapping counter.
    return static_cast<std::uint32_t>(t.tv_sec) * 1000u +
           static_cast<std::uint32_t>(t.tv_nsec / 1000000L);
}

void sysSleepMs(std::int32_t ms) {
    if (ms < 0) ms = 0;
    timespec t{};
    t.tv_sec = ms / 1000;
    t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    nanosleep(&t, nullptr);
}

}  // namespace lorvana
