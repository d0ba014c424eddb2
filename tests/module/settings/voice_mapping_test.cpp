// The maps from the server's and the file's values to voice 0, and the
// options word.
#include <gtest/gtest.h>

#include "module/settings/settings_record.h"
#include "module/settings/voice_mapping.h"

namespace lorvana {
namespace {

SettingsRecord defaults() {
    SettingsRecord record;
    settings_defaults(record);
    return record;
}

// Each rate is checked directly and through voice_values, which uses the server's rate because the
// defaults do not ask for an own speed. The curve is not symmetric around the normal 50: rate 5
// adds 6 while -5 takes off 2, and -1 still gives 50.
TEST(VoiceMapping, ServerRateGivesSpeedThroughTheRateTable) {
    const struct {
        int rate, speed;
    } cases[] = {
        {0, 50},   {5, 56},    {-5, 48},  {55, 109}, {-55, 23}, {100, 156}, {-100, 0},
        {10, 61},  {-10, 45},  {99, 155}, {-99, 1},  {-1, 50},  {1, 51},
    };
    const SettingsRecord record = defaults();
    for (const auto& c : cases) {
        EXPECT_EQ(rate_to_speed(c.rate), c.speed) << "rate " << c.rate;
        EXPECT_EQ(voice_values(record, c.rate, 0, 100).speed, c.speed) << "rate " << c.rate;
    }
}

// Rates are held to -100 and 100 before the lookup, so they give the same speeds as the two ends.
TEST(VoiceMapping, RatesBeyondTheServerRangeAreHeldToIt) {
    EXPECT_EQ(rate_to_speed(150), 156);
    EXPECT_EQ(rate_to_speed(-1000), 0);
}

// The factor is a percentage, 100 plus 0.4 for each step of pitch, applied to the base of 65.
// Pitch 50 gives 120, and 65 x 120 / 100 = 78. A single step either way is too small to move the
// whole-number factor.
TEST(VoiceMapping, ServerPitchScalesTheBase) {
    const struct {
        int pitch, factor, baseline;
    } cases[] = {{0, 100, 65}, {100, 140, 91}, {-100, 60, 39}, {1, 100, 65}, {-1, 100, 65}, {50, 120, 78}};
    const SettingsRecord record = defaults();
    for (const auto& c : cases) {
        EXPECT_EQ(pitch_factor(c.pitch), c.factor) << "pitch " << c.pitch;
        EXPECT_EQ(voice_values(record, 0, c.pitch, 100).pitch, c.baseline) << "pitch " << c.pitch;
    }
}

// 100 x 140 / 100 would be 140 and is held to 100; a negative factor gives 0 and never a negative
// pitch.
TEST(VoiceMapping, PitchScaleIsCappedAndIgnoresNegativeFactors) {
    EXPECT_EQ(pitch_scale(100, 140), 100);
    EXPECT_EQ(pitch_scale(65, -20), 0);
    EXPECT_EQ(pitch_scale(50, 60), 30);
}

// The value in "Tom" has no effect until its switch is on. It then replaces only the base: the
// server's pitch still scales it, as 80 x 60 / 100 = 48 shows.
TEST(VoiceMapping, OwnPitchBaseOnlyWhenAskedFor) {
    SettingsRecord record = defaults();
    record.Tom = 80;
    EXPECT_EQ(voice_values(record, 0, 0, 100).pitch, 65);
    record.UsarTomProprio = 1;
    EXPECT_EQ(voice_values(record, 0, 0, 100).pitch, 80);
    EXPECT_EQ(voice_values(record, 0, 100, 100).pitch, 100);  // 80 x 1.4, capped
    EXPECT_EQ(voice_values(record, 0, -100, 100).pitch, 48);
}

// The server's -100 to 100 is first brought to 0 to 100 and then to the engine's 0 to 92: 50
// becomes 75, and 75 x 92 / 100 = 69. The step next to silence, -99, already gives 1.
TEST(VoiceMapping, ServerVolumeGivesEngineVolume) {
    const struct {
        int volume, engine;
    } cases[] = {{100, 92}, {0, 46}, {-100, 0}, {-99, 1}, {99, 92}, {50, 69}};
    const SettingsRecord record = defaults();
    for (const auto& c : cases) {
        EXPECT_EQ(voice_values(record, 0, 0, c.volume).volume, c.engine) << "volume " << c.volume;
    }
}

// The server's rate is -100, which alone would give 0, so each match shows that the own speed
// replaces it. Own speeds start at 40, reach the server's normal 50 at 9, and are held to the
// range 0 to 100.
TEST(VoiceMapping, OwnSpeed) {
    const struct {
        int own, speed;
    } cases[] = {{0, 40}, {9, 50}, {100, 156}, {50, 98}, {-5, 40}, {200, 156}};
    SettingsRecord record = defaults();
    record.UsarVelocidadePropria = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(own_speed_to_speed(c.own), c.speed) << "own " << c.own;
        record.Velocidade = c.own;
        EXPECT_EQ(voice_values(record, -100, 0, 100).speed, c.speed) << "own " << c.own;
    }
}

// No scaling happens at this stage, so 100 stays 100. An own volume of 0 is a real value and
// silences a server at full volume.
TEST(VoiceMapping, OwnVolumeReplacesTheServersAsItStands) {
    SettingsRecord record = defaults();
    record.UsarVolumeProprio = 1;
    record.Volume = 100;  // already scaled, or the file said "Escala"
    EXPECT_EQ(voice_values(record, 0, 0, -100).volume, 100);
    record.Volume = 0;
    EXPECT_EQ(voice_values(record, 0, 0, 100).volume, 0);
}

TEST(VoiceMapping, FileVolumeReachesVoiceZeroScaledOrAsWritten) {
    SettingsRecord record;
    settings_parse_text("UsarVolumeProprio=1\nVolume=100\n", record);
    EXPECT_EQ(voice_values(record, 0, 0, 0).volume, 92);
    settings_parse_text("UsarVolumeProprio=1\nVolume=100\nEscala=100\n", record);
    EXPECT_EQ(voice_values(record, 0, 0, 0).volume, 100);
    // The record still holds the earlier text's switch. Getting the server's 46 shows that parsing
    // sets every key missing from the text back to its default.
    settings_parse_text("Volume=100\nEscala=100\n", record);  // not asked for: the server's
    EXPECT_EQ(voice_values(record, 0, 0, 0).volume, 46);
}

TEST(VoiceMapping, VolumeToEngineCoversZeroTo92) {
    EXPECT_EQ(volume_to_engine(0), 0);
    EXPECT_EQ(volume_to_engine(50), 46);
    EXPECT_EQ(volume_to_engine(100), 92);
    EXPECT_EQ(volume_to_engine(101), 92);
    EXPECT_EQ(volume_to_engine(-1), 0);
}

// The bits are independent: 1 + 2 + 4 gives 7, and clearing the first option leaves the other two
// set. The last three checks pin the bit values, so reordering the options fails here.
TEST(VoiceMapping, OptionsWordHasOneBitPerOption) {
    SettingsRecord record = defaults();
    EXPECT_EQ(settings_options_word(record), 0u);
    record.FalaMelhorada = 1;
    EXPECT_EQ(settings_options_word(record), kOptionFalaMelhorada);
    record.SepararPalavras = 1;
    EXPECT_EQ(settings_options_word(record), kOptionFalaMelhorada | kOptionSepararPalavras);
    record.NumerosPorDigitos = 1;
    EXPECT_EQ(voice_values(record, 0, 0, 100).options, 7u);
    record.FalaMelhorada = 0;
    EXPECT_EQ(settings_options_word(record), kOptionNumerosPorDigitos | kOptionSepararPalavras);
    EXPECT_EQ(kOptionFalaMelhorada, 1u);
    EXPECT_EQ(kOptionNumerosPorDigitos, 2u);
    EXPECT_EQ(kOptionSepararPalavras, 4u);
}

}  // namespace
}  // namespace lorvana
