// The annotation pre-pass of added text: keeps a client-side copy of the
// parameters and the active voice in step with the setting annotations that
// the engine will obey, and rewrites the numbers of the pitch, speed and
// volume annotations into the engine's scale.
//
// Threads: the client's thread; no lock (the global presets are only read).
#pragma once

#include <cstdint>

#include "engine/voices/voice_presets.h"
#include "engine/voices/voice_slot.h"

namespace lorvana {

// Applies the setting annotations of `text` to copy A and, when given, to
// copy B (each a voice and 18 parameters), and rewrites the numbers of the
// pitch, speed and volume annotations in place into the engine's scale
// (`units` 1: the text gives them in Hz, words per minute and amplitude).
// The text can only get shorter.
void annotation_prepass(VoiceTable* table, VoiceSlot* voice_a, std::int32_t* params_a, VoiceSlot* voice_b,
                        std::int32_t* params_b, std::int32_t units, char* text);

}  // namespace lorvana
