// The maps from the server's rate, pitch and volume (each -100..100) or the
// settings file's own values to the speed, pitch baseline and volume of
// voice 0, and the options word.
//
// Threads: any thread; no state, no lock.
#pragma once

#include "module/settings/settings_options.h"
#include "module/settings/settings_record.h"

namespace lorvana {

// Speed of the engine's scale from the server's rate r (held to
// -100..100): with i = floor(r / 10), f = r - 10 i and T the rate table of
// indexes -10..10, T(i) + ((T(i+1) - T(i)) f + 5) / 10. 0 gives 50.
int rate_to_speed(int rate);

// Speed from the file's own speed v (held to 0..100): (v 116 + 4050) / 100,
// so 0 gives 40, 9 gives 50 and 100 gives 156.
int own_speed_to_speed(int value);

// Volume 0..92 from a volume 0..100 (held there): (x 92 + 50) / 100.
int volume_to_engine(int value);

// Pitch factor in percent from the server's pitch p: 100 + (4p + 5) / 10
// for p >= 0, 100 - (4|p| + 5) / 10 below; 60 at -100, 140 at 100.
int pitch_factor(int pitch);

// base factor / 100, at most 100; a negative factor counts as 0.
int pitch_scale(int base, int factor);

// Bit 0 FalaMelhorada, bit 1 NumerosPorDigitos, bit 2 SepararPalavras, each
// set when its field is not 0.
SettingsOptions settings_options_word(const SettingsRecord& record);

// What one utterance gives voice 0.
struct VoiceValues {
    int speed;   // engine speed
    int pitch;   // pitch baseline, 0..100
    int volume;  // 0..92 from the server, the file's (possibly scaled) volume else; 0 is mute
    SettingsOptions options;
};

// The file's own values where it asks for them, the server's otherwise.
VoiceValues voice_values(const SettingsRecord& record, int server_rate, int server_pitch,
                         int server_volume);

}  // namespace lorvana
