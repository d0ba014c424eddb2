/*
 * Checks the conversion between the engine's scale and units in both directions. Scale to unit is
 * a direct conversion that holds values to the scale; unit to scale looks for the value in a given
 * interval whose unit lies nearest. Parameters without a unit, and calls with the mode switched
 * off, pass the number through.
 */
#include "engine/voices/voice_units.h"

#include <gtest/gtest.h>

namespace lorvana {
namespace {

TEST(VoiceUnitsTest, ToUnitGivesHzWordsPerMinuteAndAmplitude) {
    struct Case {
        std::int32_t parameter, value, unit;
    };
    // Values off the scale count as its nearest end: speed 300 gives 1297 as 250 does, and -4
    // gives 70 as 0 does. Volume rises by 655 a step, so 99 gives 64845, but the ends are set
    // apart: 0 gives 1, and 100 gives 65535, not 65500.
    const Case cases[] = {
        {kVoiceSpeed, 0, 70},         {kVoiceSpeed, 50, 176},        {kVoiceSpeed, 250, 1297},
        {kVoiceSpeed, 300, 1297},     {kVoiceSpeed, -4, 70},         {kVoiceVolume, 0, 1},
        {kVoiceVolume, 1, 655},       {kVoiceVolume, 99, 64845},     {kVoiceVolume, 100, 65535},
        {kVoicePitchBaseline, 0, 40}, {kVoicePitchBaseline, 50, 78}, {kVoicePitchBaseline, 100, 422},
        {kVoicePitchBaseline, 101, 422}, {kVoiceGender, 5, 1},      {kVoiceHeadSize, 120, 100},
        {kVoiceRoughness, 37, 37},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voice_param_to_unit(c.parameter, c.value), c.unit) << c.parameter << "/" << c.value;
    }
    EXPECT_EQ(voice_param_to_unit_if(1, kVoiceSpeed, 50), 176);
    EXPECT_EQ(voice_param_to_unit_if(0, kVoiceSpeed, 50), 50);
}

TEST(VoiceUnitsTest, FromUnitSearchesTheNearestValue) {
    struct Case {
        std::int32_t mode, parameter, unit, low, high, value;
    };
    // When several values give the very unit asked for, the highest is answered, as with 41 Hz;
    // when two different units are equally near, the lower value wins.
    const Case cases[] = {
        {1, kVoiceSpeed, 176, 0, 250, 50},
        {0, kVoiceSpeed, 176, 0, 250, 176},          // mode 0: the unit itself
        {1, kVoicePitchBaseline, 41, 0, 100, 7},     // 5 to 7 all give 41 Hz
        {1, kVoicePitchBaseline, 78, 0, 100, 50},
        {1, kVoicePitchBaseline, 400, 0, 100, 99},
        {1, kVoicePitchBaseline, 500, 0, 100, 100},
        {1, kVoicePitchBaseline, 81, 0, 100, 51},    // 80 and 82 Hz tie: the lower value
        {1, kVoiceVolume, 65535, 0, 100, 100},
        {1, kVoiceVolume, 1, 0, 100, 0},
        {1, kVoiceSpeed, 1297, 0, 250, 250},
        {1, kVoiceSpeed, 176, 60, 250, 60},          // the search stays inside [low, high]
        {1, kVoiceRoughness, 33, 0, 100, 33},        // no unit: the value itself
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voice_param_from_unit(c.mode, c.parameter, c.unit, c.low, c.high), c.value)
            << c.parameter << "/" << c.unit;
    }
}

// An interval off the scale is brought back to its nearest end, giving 0 and 100, and one given
// upside down still finds speed 50. With both bounds at 7 the answer is 7, although a volume of
// 655 belongs to 1.
TEST(VoiceUnitsTest, FromUnitEndsOnIntervalsOffTheScaleOrUpsideDown) {
    EXPECT_EQ(voice_param_from_unit(1, kVoiceSpeed, 176, -5, -3), 0);
    EXPECT_EQ(voice_param_from_unit(1, kVoiceSpeed, 176, 250, 0), 50);
    EXPECT_EQ(voice_param_from_unit(1, kVoicePitchBaseline, 78, 400, 300), 100);
    EXPECT_EQ(voice_param_from_unit(1, kVoiceVolume, 655, 7, 7), 7);
}

}  // namespace
}  // namespace lorvana
