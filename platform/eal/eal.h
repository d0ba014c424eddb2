// The eal audio-device layer: a null back end. It reports one device that
// supports every output rate, hands out one fixed device handle and accepts
// every device operation without doing anything, so no sound device is
// ever opened (speech leaves the program through the engine's callbacks).
//
// Every operation answers 0 and, when RAL_TRACE was set, prints one ral
// trace line with rc=0. Any thread; no lock beyond the stderr stream's.
#pragma once

#include <cstdint>

namespace lorvana {

struct EalDevCaps {
    std::uint8_t reserved[16];  // written as 0
    std::uint32_t reserved_word;  // written as 0
    std::uint32_t rates;        // one bit per output-rate index: 0x1110111
};

inline constexpr std::uint32_t kEalAllRates = 0x1110111;  // bits 0, 4, 8, 16, 20, 24
inline constexpr std::uint32_t kEalCapsSize = 16;  // the size the layer reports

// Stores 1 into *count when given. Trace key 1.
int ealQueryDevCount(void* unused, std::uint32_t* count);
// Stores kEalCapsSize into *size and fills *caps, each when given.
// Trace key: the device number.
int ealQueryDevCaps(std::int32_t device, void* unused, std::uint32_t* size, EalDevCaps* caps);
// Stores the fixed device handle into *handle when given. Trace key: the
// device number.
int ealDevCreate(std::int32_t device, void* unused1, void* unused2, void* unused3, void** handle);

// These read only their first argument, which is the trace key (a negative
// one prints sign-extended, as sixteen hexadecimal digits).
int ealDevDestroy(std::int32_t first);
int ealDevClose(std::int32_t first);
int ealDevStop(std::int32_t first);
int ealDevReset(std::int32_t first);
int ealDevOpen(std::int32_t first);
int ealDevStart(std::int32_t first);
int ealDevRegisterBuffer(std::int32_t first);
int ealDevRegisterBufDoneCB(std::int32_t first);
int ealDevRegisterErrorCB(std::int32_t first);
int ealDevRegisterStateCB(std::int32_t first);
int ealDevUnregisterErrorCB(std::int32_t first);
int ealDevUnregisterStateCB(std::int32_t first);

}  // namespace lorvana
