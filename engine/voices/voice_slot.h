// VoiceSlot: one named voice of eight voice parameters with the unit
// values of three of them, and the per-voice operations on the units.
//
// Voice numbers: 0 the active voice of an instance, 1 to 8 the presets
// (read only), 9 to 16 the instance's user voices.
//
// Threads: any thread; pure functions over the caller's slot. No lock.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/voices/voice_units.h"

namespace lorvana {

inline constexpr std::int32_t kVoiceNameMax = 30;
inline constexpr std::int32_t kVoiceParamCount = 8;
inline constexpr std::int32_t kVoiceCount = 16;       // voice numbers 1 to 16
inline constexpr std::int32_t kPresetCount = 8;       // 1 to 8
inline constexpr std::int32_t kFirstUserVoice = 9;    // 9 to 16
inline constexpr std::int32_t kLastUserVoice = 16;

struct VoiceSlot {
    char name[kVoiceNameMax + 1];
    std::int32_t params[kVoiceParamCount];  // engine scale, kVoiceGender .. kVoiceVolume
    std::int32_t present;                   // 1: a configured or registered voice
    std::int32_t pitch_hz;                  // unit value of the pitch baseline
    std::int32_t speed_wpm;                 // unit value of the speed
    std::int32_t volume_amplitude;          // unit value of the volume
};
static_assert(sizeof(VoiceSlot) == 80);
static_assert(std::is_trivially_copyable_v<VoiceSlot>);

struct VoiceRange {
    std::int32_t low;
    std::int32_t high;
};

// The engine-scale range of each voice parameter.
inline constexpr VoiceRange kVoiceParamRange[kVoiceParamCount] = {
    {0, 1}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 250}, {0, 100},
};
// The range a client working in units may give: gender 0..1, pitch
// baseline 40..422 Hz, every other parameter 1..65535.
inline constexpr VoiceRange kVoiceUnitRange[kVoiceParamCount] = {
    {0, 1}, {1, 65535}, {40, 422}, {1, 65535}, {1, 65535}, {1, 65535}, {1, 65535}, {1, 65535},
};

// True for the parameters that have a unit value (2, 6 and 7).
bool voice_param_has_unit(std::int32_t parameter);
// For 2, 6 and 7 the unit value, else the engine-scale value; -1 for a
// parameter outside 0..7.
std::int32_t voice_param_value(std::int32_t parameter, const VoiceSlot* voice);
// For 2, 6 and 7 stores the unit value and answers the old one; for the
// others answers the engine-scale value and stores nothing (-1 outside 0..7).
std::int32_t voice_set_unit(VoiceSlot* voice, std::int32_t parameter, std::int32_t value);
// Recomputes the unit value of 2, 6 or 7 from the engine-scale value; -1
// recomputes all three (voice_update_units); other parameters do nothing.
void voice_update_unit(VoiceSlot* voice, std::int32_t parameter);
void voice_update_units(VoiceSlot* voice);
// Copies at most 30 characters of the name and a NUL.
void voice_store_name(VoiceSlot* voice, const char* name);

}  // namespace lorvana
