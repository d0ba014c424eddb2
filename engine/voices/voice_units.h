// Voice values between the engine's scale and physical units: the pitch
// baseline in Hz, the speed in words per minute and the volume as a
// sample amplitude. The scale is 0 to 1 for the gender, 0 to 250 for the
// speed and 0 to 100 for the other voice parameters.
//
// Threads: any thread; pure functions.
#pragma once

#include <cstdint>

namespace lorvana {

// Voice parameter numbers (the voice codes 5 to 12 less 5).
inline constexpr std::int32_t kVoiceGender = 0;
inline constexpr std::int32_t kVoiceHeadSize = 1;
inline constexpr std::int32_t kVoicePitchBaseline = 2;
inline constexpr std::int32_t kVoicePitchRange = 3;
inline constexpr std::int32_t kVoiceRoughness = 4;
inline constexpr std::int32_t kVoiceBreathiness = 5;
inline constexpr std::int32_t kVoiceSpeed = 6;
inline constexpr std::int32_t kVoiceVolume = 7;

// The value clamped to the parameter's scale, then in its unit (the value
// itself for the parameters without one).
std::int32_t voice_param_to_unit(std::int32_t parameter, std::int32_t value);
// The same when mode is 1; otherwise the value unchanged.
std::int32_t voice_param_to_unit_if(std::int32_t mode, std::int32_t parameter, std::int32_t value);
// The value of the scale, within [low, high], whose unit is nearest to
// `unit` (a binary search; the lower value on a tie). With a mode other
// than 1, or a parameter without a unit, `unit` itself.
std::int32_t voice_param_from_unit(std::int32_t mode, std::int32_t parameter, std::int32_t unit, std::int32_t low,
                                   std::int32_t high);

}  // namespace lorvana
