/*
 * Keeps the unit fields for pitch, speed and volume in step with a voice's plain parameters, and
 * stores names. unit_place decides which parameters have such a field, and the readers and writers
 * here go through it. Code that writes params directly must call an update function afterwards.
 */
#include "engine/voices/voice_slot.h"

#include <cstring>

namespace lorvana {
namespace {

std::int32_t* unit_place(VoiceSlot* voice, std::int32_t parameter) {
    switch (parameter) {
    case kVoicePitchBaseline: return &voice->pitch_hz;
    case kVoiceSpeed: return &voice->speed_wpm;
    case kVoiceVolume: return &voice->volume_amplitude;
    default: return nullptr;
    }
}

bool valid_parameter(std::int32_t parameter) { return parameter >= 0 && parameter < kVoiceParamCount; }

}  // namespace

bool voice_param_has_unit(std::int32_t parameter) {
    return parameter == kVoicePitchBaseline || parameter == kVoiceSpeed || parameter == kVoiceVolume;
}

std::int32_t voice_param_value(std::int32_t parameter, const VoiceSlot* voice) {
    if (!valid_parameter(parameter)) return -1;
    if (const std::int32_t* unit = unit_place(const_cast<VoiceSlot*>(voice), parameter)) return *unit;
    return voice->params[parameter];
}

// Without a unit field nothing is stored and the current plain value is answered, so the caller
// must write params itself, as voice_set_param does.
std::int32_t voice_set_unit(VoiceSlot* voice, std::int32_t parameter, std::int32_t value) {
    if (!valid_parameter(parameter)) return -1;
    std::int32_t* unit = unit_place(voice, parameter);
    if (unit == nullptr) return voice->params[parameter];
    const std::int32_t old = *unit;
    *unit = value;
    return old;
}

void voice_update_unit(VoiceSlot* voice, std::int32_t parameter) {
    // The value -1 stands for all three unit fields.
    if (parameter == -1) {
        voice_update_units(voice);
        return;
    }
    if (std::int32_t* unit = unit_place(voice, parameter)) {
        *unit = voice_param_to_unit_if(1, parameter, voice->params[parameter]);
    }
}

void voice_update_units(VoiceSlot* voice) {
    voice_update_unit(voice, kVoicePitchBaseline);
    voice_update_unit(voice, kVoiceSpeed);
    voice_update_unit(voice, kVoiceVolume);
}

void voice_store_name(VoiceSlot* voice, const char* name) {
    // strncpy adds no terminator when the name fills the limit, so the next line sets one.
    std::strncpy(voice->name, name, kVoiceNameMax);
    voice->name[kVoiceNameMax] = '\0';
}

}  // namespace lorvana
