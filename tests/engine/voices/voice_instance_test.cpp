/*
 * Checks the voice functions of an API instance: copying, reading and setting parameters, naming,
 * registering and resetting. Voice 0 is the active voice, 1 to 8 are presets that cannot be
 * written, and 9 to 16 are the user's own. A registered voice is kept in the instance's voice
 * table under its dialect, rate index and number, and stands in for the preset of that number
 * until it is unregistered. Several tests compare the active settings with their pushed copies,
 * which show what has already been sent on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/api_instance_test_support.h"
#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"

namespace lorvana {
namespace {

using test::ApiInstanceTest;

TEST_F(ApiInstanceTest, CopyingAPresetToTheActiveVoiceSelectsIt) {
    // Going through voice 2 first gives the second copy a real change to record, from 2 to 1.
    ASSERT_EQ(voice_copy(instance, 2, 0), 1);
    EXPECT_STREQ(instance->active_voice.name, "Adult Female 1");
    ASSERT_EQ(voice_copy(instance, 1, 0), 1);
    EXPECT_STREQ(instance->active_voice.name, "Adult Male 1");
    // These are the eight parameters of preset 1 in the order of their numbers; the index 6 holds
    // the speed, 50.
    const std::int32_t expected[8] = {0, 50, 65, 30, 0, 0, 50, 92};
    EXPECT_EQ(std::memcmp(instance->active_voice.params, expected, sizeof expected), 0);
    EXPECT_EQ(instance->params[kIpVoice], 1);
    EXPECT_EQ(instance->pushed_params[kIpVoice], 2);  // the voice before, so the push sends the change
    EXPECT_EQ(instance->voice_changed, 1);
}

// The rows run in order on one instance, so later ones build on earlier ones: voice 9 is filled
// from preset 3 before it is copied to 0, and 12 is filled from 0 before it is copied to 13.
TEST_F(ApiInstanceTest, CopiesGoOnlyToTheActiveAndTheUserVoices) {
    struct Case {
        std::int32_t source;
        std::int32_t target;
        int answer;
    };
    // Targets 1, 5 and 8 are presets and are refused, as are 17 and -1 on either side. The
    // accepted targets 9 and 16 are the two ends of the user voices.
    const Case cases[] = {{3, 5, 0},  {3, 1, 0},  {3, 8, 0},   {3, 17, 0}, {3, -1, 0}, {17, 0, 0},
                          {-1, 0, 0}, {3, 9, 1},  {3, 16, 1},  {9, 0, 1},  {0, 12, 1}, {12, 13, 1}};
    for (const Case& c : cases) EXPECT_EQ(voice_copy(instance, c.source, c.target), c.answer) << c.source << c.target;
    // user_voices counts from 0, so its first element is voice 9, which took "Child 1" from preset
    // 3.
    EXPECT_STREQ(instance->user_voices[0].name, "Child 1");
    EXPECT_EQ(voice_copy(nullptr, 1, 0), 0);
    // A preset of a language without presets cannot be copied.
    instance->params[kIpDialect] = 0x10000;
    EXPECT_EQ(voice_copy(instance, 1, 0), 0);
}

TEST_F(ApiInstanceTest, VoiceParametersInUnits) {
    // Instance parameter 8 switches voice parameters to units. Setting it answers the former
    // value, hence 0 here and 1 when it is switched off below.
    ASSERT_EQ(instance_set_param(instance, 8, 1), 0);
    // Preset 1 has pitch 65 and speed 50 on the engine's scale, which read as 118 Hz and 176 words
    // per minute.
    EXPECT_EQ(voice_get_param(instance, 1, 2), 118);
    EXPECT_EQ(voice_get_param(instance, 1, 6), 176);
    EXPECT_EQ(voice_get_param(instance, 1, 1), 50);  // no unit
    ASSERT_EQ(voice_copy(instance, 2, 0), 1);
    const std::int32_t old_wpm = voice_get_param(instance, 0, 6);
    // A set answers the value it replaces, in the units in force, so it must equal what the read
    // before it gave.
    EXPECT_EQ(voice_set_param(instance, 0, 6, 176), old_wpm);
    // The parameters are stored on the engine's scale even while units are on: 176 words per
    // minute is kept as 50.
    EXPECT_EQ(instance->active_voice.params[kVoiceSpeed], 50);
    EXPECT_EQ(voice_get_param(instance, 0, 6), 176);
    // Within the unit range but outside the units of the scale: 0..250 is
    // 70..1297 words per minute.
    EXPECT_EQ(voice_set_param(instance, 0, 6, 69), -1);
    EXPECT_EQ(voice_set_param(instance, 0, 6, 1298), -1);
    // Pitch runs from 40 to 422 Hz over the scale 0..100, so 39 and 423 are the first values off
    // each end.
    EXPECT_EQ(voice_set_param(instance, 0, 2, 39), -1);
    EXPECT_EQ(voice_set_param(instance, 0, 2, 423), -1);
    EXPECT_EQ(voice_set_param(instance, 0, 1, 0), -1);  // units start at 1
    // Head size has no unit, so 70 is stored as given and the former 50 is answered.
    EXPECT_EQ(voice_set_param(instance, 0, 1, 70), 50);
    EXPECT_EQ(instance->active_voice.params[kVoiceHeadSize], 70);
    ASSERT_EQ(instance_set_param(instance, 8, 0), 1);
    EXPECT_EQ(voice_get_param(instance, 1, 2), 65);
}

// With units off, each parameter is checked against its own range, and a refused call answers -1
// and leaves the voice as it was.
TEST_F(ApiInstanceTest, VoiceParametersOnTheEngineScale) {
    struct Case {
        std::int32_t voice;
        std::int32_t parameter;
        std::int32_t value;
        std::int32_t answer;
    };
    // Speed goes up to 250, parameter 3 stops at 100 and parameter 0 takes only 0 or 1. Voices 1
    // and 8 are presets and refuse a write, while 9 and 16 accept one and answer the old value, 0
    // and 90.
    const Case cases[] = {
        {0, 6, 251, -1}, {0, 6, 250, 50}, {0, 0, 2, -1},  {0, 3, 101, -1}, {0, 3, -1, -1},
        {1, 0, 1, -1},   {8, 0, 1, -1},   {17, 0, 1, -1}, {-1, 0, 1, -1},  {0, 8, 1, -1},
        {0, -1, 1, -1},  {9, 0, 1, 0},    {16, 7, 10, 90},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voice_set_param(instance, c.voice, c.parameter, c.value), c.answer)
            << c.voice << " " << c.parameter << " " << c.value;
    }
    EXPECT_EQ(instance->active_voice.params[kVoiceSpeed], 250);
    // The unit field follows the scale value even with units off: speed 250 is 1297 words per
    // minute.
    EXPECT_EQ(instance->active_voice.speed_wpm, 1297);
    EXPECT_EQ(voice_get_param(instance, 9, 0), 1);
    for (std::int32_t voice : {17, -1}) EXPECT_EQ(voice_get_param(instance, voice, 0), -1);
    for (std::int32_t parameter : {8, -1}) EXPECT_EQ(voice_get_param(instance, 0, parameter), -1);
    EXPECT_EQ(voice_get_param(nullptr, 0, 0), -1);
    EXPECT_EQ(voice_set_param(nullptr, 0, 0, 0), -1);
}

TEST_F(ApiInstanceTest, VoiceNames) {
    char name[64];
    ASSERT_EQ(voice_get_name(instance, 10, name), 1);
    EXPECT_STREQ(name, "User-Defined");
    ASSERT_EQ(voice_get_name(instance, 6, name), 1);
    EXPECT_STREQ(name, "Adult Female 2");
    EXPECT_EQ(voice_get_name(instance, 17, name), 0);
    EXPECT_EQ(voice_get_name(nullptr, 1, name), 0);
    EXPECT_EQ(voice_get_name(instance, 1, nullptr), 0);
    // The null buffer and the number out of range leave the argument flag and no other.
    EXPECT_EQ(instance->error_flags, kApiErrArgument);

    EXPECT_EQ(voice_set_name(instance, 10, "Minha voz com um nome bem comprido"), 1);
    ASSERT_EQ(voice_get_name(instance, 10, name), 1);
    // Names keep 30 characters: the 34 given here are cut after "comp".
    EXPECT_STREQ(name, "Minha voz com um nome bem comp");
    EXPECT_EQ(voice_set_name(instance, 0, "Ativa"), 1);
    EXPECT_STREQ(instance->active_voice.name, "Ativa");
    // A preset's name cannot change; the call still answers 1.
    EXPECT_EQ(voice_set_name(instance, 3, "Outra"), 1);
    ASSERT_EQ(voice_get_name(instance, 3, name), 1);
    EXPECT_STREQ(name, "Child 1");
    EXPECT_EQ(voice_set_name(nullptr, 0, "x"), 0);
}

// A registration is checked by slot, rate index and dialect, and unregistering applies the same
// checks to the place it is given.
TEST_F(ApiInstanceTest, RegistrationChecksEveryIndex) {
    VoiceRegistration request{1, 0x70000, "Registrada", {1, 40, 70, 30, 0, 0, 60, 80}};
    // The place starts with values no valid registration could have, so the checks below prove
    // that the call filled it in.
    VoicePlace place{-1, 0};
    EXPECT_EQ(voice_register(instance, 4, &request, &place), 0);
    EXPECT_EQ(place.rate_index, 1);
    EXPECT_EQ(place.dialect, 0x70000u);
    VoiceSlot* entry = voice_dataset_entry(instance->voice_table, 0x70000, 1, 4);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->present, 1);
    EXPECT_STREQ(entry->name, "Registrada");
    // The request carries scale values only; the unit fields of the slot are worked out on
    // registration, here from speed 60.
    EXPECT_EQ(entry->speed_wpm, voice_param_to_unit(kVoiceSpeed, 60));
    // At rate index 1 (11025 Hz) the registered voice stands for preset 4.
    char name[64];
    ASSERT_EQ(voice_get_name(instance, 4, name), 1);
    EXPECT_STREQ(name, "Registrada");

    struct Case {
        std::int32_t slot;
        std::int32_t rate_index;
        std::uint32_t dialect;
    };
    // Each row spoils one thing: slots 0 and 17 lie outside 1 to 16, rate indexes 3 and -1 outside
    // 0 to 2. Of the dialects, 0x130000 is language 19, 0x70002 is dialect 2 of language 7, and
    // 0x0 is language 0.
    const Case refused[] = {{0, 1, 0x70000},  {17, 1, 0x70000}, {4, 3, 0x70000}, {4, -1, 0x70000},
                            {4, 1, 0x130000}, {4, 1, 0x70002},  {4, 1, 0x0}};
    for (const Case& c : refused) {
        VoiceRegistration bad = request;
        bad.rate_index = c.rate_index;
        bad.dialect = c.dialect;
        EXPECT_EQ(voice_register(instance, c.slot, &bad, &place), 1) << c.slot << " " << c.rate_index;
        const VoicePlace where{c.rate_index, c.dialect};
        std::uint64_t out = 9;
        EXPECT_EQ(voice_unregister(instance, c.slot, &where, &out), 1) << c.slot << " " << c.rate_index;
    }
    EXPECT_EQ(voice_register(nullptr, 4, &request, &place), 1);
    EXPECT_EQ(voice_register(instance, 4, nullptr, &place), 1);
    EXPECT_EQ(voice_register(instance, 4, &request, nullptr), 1);

    const VoicePlace where{1, 0x70000};
    std::uint64_t out = 9;
    // The registration may have set the flag already, so it is cleared to show that unregistering
    // sets it by itself.
    instance->voice_changed = 0;
    EXPECT_EQ(voice_unregister(instance, 4, &where, &out), 0);
    EXPECT_EQ(out, 0u);
    // The slot stays in the table and only its mark is cleared, so entry can still be read, and
    // the name falls back to the preset's.
    EXPECT_EQ(entry->present, 0);
    EXPECT_EQ(instance->voice_changed, 1);
    ASSERT_EQ(voice_get_name(instance, 4, name), 1);
    EXPECT_STREQ(name, "Adult Male 2");
}

// The voice table must not change under a running request, so both calls are refused until
// instance_wait has seen it through. The same registration then succeeds.
TEST_F(ApiInstanceTest, RegistrationIsRefusedWhileARequestIsInProgress) {
    select_buffer();
    ASSERT_EQ(cmd_insert_index(instance->handle, 7), kZpiOk);
    ASSERT_EQ(cmd_synthesize(instance->handle), kZpiOk);
    ASSERT_EQ(cmd_is_busy(instance->handle), 3);  // until the client has seen the end
    VoiceRegistration request{1, 0x70000, "Nova", {1, 40, 70, 30, 0, 0, 60, 80}};
    VoicePlace place{};
    EXPECT_EQ(voice_register(instance, 2, &request, &place), 1);
    const VoicePlace where{1, 0x70000};
    std::uint64_t out = 0;
    EXPECT_EQ(voice_unregister(instance, 2, &where, &out), 1);
    EXPECT_EQ(instance->error_flags, kApiErrSynthesizing);
    // The refused call must not have touched the slot either.
    EXPECT_EQ(voice_dataset_entry(instance->voice_table, 0x70000, 1, 2)->present, 0);
    EXPECT_EQ(instance_wait(instance), 1);
    EXPECT_EQ(voice_register(instance, 2, &request, &place), 0);
}

// When the slot registered is the one the instance currently uses, the active voice is replaced at
// once, and unregistering brings the preset back in the same way.
TEST_F(ApiInstanceTest, RegisteringTheCurrentVoiceMakesItActive) {
    VoiceRegistration request{1, 0x70000, "Nova", {1, 40, 70, 30, 0, 0, 60, 80}};
    VoicePlace place{};
    ASSERT_EQ(voice_register(instance, 1, &request, &place), 0);
    EXPECT_STREQ(instance->active_voice.name, "Nova");
    // The whole slots are compared, name and unit fields included, so nothing of the new voice is
    // left waiting to be pushed.
    EXPECT_EQ(std::memcmp(&instance->active_voice, &instance->pushed_voice, sizeof(VoiceSlot)), 0);
    const VoicePlace where{1, 0x70000};
    std::uint64_t out = 0;
    ASSERT_EQ(voice_unregister(instance, 1, &where, &out), 0);
    EXPECT_STREQ(instance->active_voice.name, "Adult Male 1");
}

TEST_F(ApiInstanceTest, ResetVoiceTakesTheCurrentPreset) {
    // The voice number is written directly, without a copy, so the active voice still holds the
    // old settings until the reset.
    instance->params[kIpVoice] = 7;
    // A speed that differs from the preset's gives the reset something to overwrite.
    instance->active_voice.params[kVoiceSpeed] = 200;
    ASSERT_EQ(instance_reset_voice(instance, 0), 1);
    EXPECT_STREQ(instance->active_voice.name, "Elderly Female 1");
    // Roughness 3 belongs to preset 7, which shows that the reset took the parameters along with
    // the name.
    EXPECT_EQ(instance->active_voice.params[kVoiceRoughness], 3);
    EXPECT_EQ(std::memcmp(&instance->active_voice, &instance->pushed_voice, sizeof(VoiceSlot)), 0);
    EXPECT_EQ(instance_reset_voice(nullptr, 0), 0);
}

}  // namespace
}  // namespace lorvana
