/*
 * Turns the server's rate, pitch and volume, or the user's own settings, into the integers for one
 * utterance. voice_values picks the source of each value separately, then calls the small maps.
 * The speed, volume and pitch-factor maps clamp their input, so an out-of-range value gives an end
 * of the scale.
 */
#include "module/settings/voice_mapping.h"

#include <algorithm>
#include <array>

namespace lorvana {
namespace {

// Engine speed at the server rates -100, -90, ... 100: linear to 50 at the
// server's default 0, then about 10.6 a step up to 156.
constexpr std::array<int, 21> kRateTable{0,  5,  10, 15,  20,  25,  30,  35,  40,  45, 50,
                                         61, 71, 82, 92, 103, 114, 124, 135, 145, 156};

int rate_entry(int index) { return kRateTable[static_cast<std::size_t>(index + 10)]; }

// floor(a / b) for b > 0.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

int rate_to_speed(int rate) {
    // Holding the rate holds the index to -10..10 and keeps f at 0..9.
    rate = std::clamp(rate, -100, 100);
    // Floor, not truncation, keeps f non-negative: -95 gives i = -10 and f = 5, so the speed is 0
    // + (5 * 5 + 5) / 10 = 3.
    const int i = floor_div(rate, 10);
    const int f = rate - 10 * i;
    // Needed at rate 100, where i is 10 and rate_entry(i + 1) would read past the table's end.
    if (f == 0) return rate_entry(i);
    return rate_entry(i) + ((rate_entry(i + 1) - rate_entry(i)) * f + 5) / 10;
}

int own_speed_to_speed(int value) {
    const int v = std::clamp(value, 0, 100);
    return (v * 116 + 4050) / 100;
}

int volume_to_engine(int value) {
    const int x = std::clamp(value, 0, 100);
    return (x * 92 + 50) / 100;
}

int pitch_factor(int pitch) {
    const int p = std::clamp(pitch, -100, 100);
    return p >= 0 ? 100 + (4 * p + 5) / 10 : 100 - (4 * -p + 5) / 10;
}

int pitch_scale(int base, int factor) {
    return std::min(base * std::max(factor, 0) / 100, 100);
}

SettingsOptions settings_options_word(const SettingsRecord& record) {
    SettingsOptions word = 0;
    if (record.FalaMelhorada != 0) word |= kOptionFalaMelhorada;
    if (record.NumerosPorDigitos != 0) word |= kOptionNumerosPorDigitos;
    if (record.SepararPalavras != 0) word |= kOptionSepararPalavras;
    return word;
}

VoiceValues voice_values(const SettingsRecord& record, int server_rate, int server_pitch,
                         int server_volume) {
    VoiceValues out{};
    out.speed = record.UsarVelocidadePropria == 1 ? own_speed_to_speed(record.Velocidade)
                                                  : rate_to_speed(server_rate);
    const int base = record.UsarTomProprio == 1 ? record.Tom : 65;
    out.pitch = pitch_scale(base, pitch_factor(server_pitch));
    // The file's volume is taken as it stands because the parser has already scaled it where
    // needed; scaling again would turn 92 into 85. A server volume of 0 becomes 101 / 2 = 50, then
    // 46.
    if (record.UsarVolumeProprio == 1) {
        out.volume = record.Volume;
    } else {
        // The server's -100..100 onto 0..100 first.
        out.volume = volume_to_engine(floor_div(std::clamp(server_volume, -100, 100) + 101, 2));
    }
    out.options = settings_options_word(record);
    return out;
}

}  // namespace lorvana
