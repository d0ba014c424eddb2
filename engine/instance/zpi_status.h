// Statuses of the engine instance's operations, as the command interface
// answers them: 0 success, negative failure.
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr std::int32_t kZpiOk = 0;
inline constexpr std::int32_t kZpiNoMemory = -2;        // also: refused by a stopping worker
inline constexpr std::int32_t kZpiBadArgument = -3;
inline constexpr std::int32_t kZpiRateNotSupported = -4;
inline constexpr std::int32_t kZpiBadAudioFormat = -5;
inline constexpr std::int32_t kZpiBadParam = -6;         // parameter kind or code out of range
inline constexpr std::int32_t kZpiBadEncoding = -7;
inline constexpr std::int32_t kZpiReservedNotZero = -8;
inline constexpr std::int32_t kZpiBusy = -9;
inline constexpr std::int32_t kZpiDeviceOpen = -10;
inline constexpr std::int32_t kZpiCallerOutput = -11;   // output to the caller's buffer is selected
inline constexpr std::int32_t kZpiPhonemeOutput = -12;  // phoneme output is on
inline constexpr std::int32_t kZpiDeviceRefuses = -13;
inline constexpr std::int32_t kZpiNoEngine = -14;
inline constexpr std::int32_t kZpiEngineRefused = -15;
inline constexpr std::int32_t kZpiDeviceFailed = -16;
inline constexpr std::int32_t kZpiNothingMatches = -17;
inline constexpr std::int32_t kZpiCallbackRefused = -18;
inline constexpr std::int32_t kZpiBackendRefused = -19;
inline constexpr std::int32_t kZpiRomanizerRefused = -21;
inline constexpr std::int32_t kZpiNoBackend = -22;

}  // namespace lorvana
