/*
 * Checks the tables from which a voice number is resolved. The global presets are built from the
 * built-in configuration and found by language, dialect and voice; a VoiceTable adds the rate
 * index and holds registered voices. voice_lookup_preset takes the table's slot if that is marked
 * present and the global preset otherwise. The preset tests call voice_presets_build first, so
 * that none depends on another having run. The last tests cover the unit fields and name of a
 * single slot and the classes of status codes.
 */
#include "engine/voices/voice_presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/api/api_instance.h"

namespace lorvana {
namespace {

// The parameters stand in the order of their numbers; 2, 6 and 7 are the pitch, speed and volume,
// for which a slot also keeps a unit value.
struct PresetRow {
    const char* name;
    std::int32_t params[8];
};

// The built-in configuration's voices of language 7, dialect 0.
constexpr PresetRow kBuiltIn[8] = {
    {"Adult Male 1", {0, 50, 65, 30, 0, 0, 50, 92}},   {"Adult Female 1", {1, 50, 81, 30, 0, 50, 50, 100}},
    {"Child 1", {1, 22, 93, 35, 0, 0, 50, 90}},        {"Adult Male 2", {0, 86, 56, 47, 0, 0, 50, 93}},
    {"Adult Male 3", {0, 50, 69, 34, 0, 0, 70, 92}},   {"Adult Female 2", {1, 56, 89, 35, 0, 40, 70, 95}},
    {"Elderly Female 1", {1, 45, 68, 30, 3, 40, 50, 90}}, {"Elderly Male 1", {0, 30, 61, 44, 18, 20, 50, 90}},
};

TEST(VoicePresets, TheBuiltInConfigurationGivesEightVoicesOfLanguageSeven) {
    GlobalPresets* presets = voice_presets_build();
    // The build answers the shared presets themselves, not a copy.
    ASSERT_EQ(presets, voice_presets());
    // Languages count from 1 but dialects from 0.
    for (std::int32_t language = 1; language <= kVoiceLanguages; ++language) {
        for (std::int32_t dialect = 0; dialect < kVoiceDialects; ++dialect) {
            const bool built_in = language == 7 && dialect == 0;
            EXPECT_EQ(voice_preset_block(language, dialect)->present, built_in ? 1 : 0) << language << dialect;
        }
    }
    for (std::int32_t v = 1; v <= 8; ++v) {
        // The code holds the language in its upper 16 bits and the dialect in the lower, so
        // 0x70000 is language 7, dialect 0. Voice v is row v - 1 of kBuiltIn.
        const VoiceSlot* voice = voice_global_preset(0x70000, v);
        ASSERT_NE(voice, nullptr);
        EXPECT_STREQ(voice->name, kBuiltIn[v - 1].name);
        EXPECT_EQ(std::memcmp(voice->params, kBuiltIn[v - 1].params, sizeof voice->params), 0) << v;
        EXPECT_EQ(voice->present, 1);
        EXPECT_EQ(voice->pitch_hz, voice_param_to_unit(kVoicePitchBaseline, voice->params[2]));
        EXPECT_EQ(voice->speed_wpm, voice_param_to_unit(kVoiceSpeed, voice->params[6]));
        EXPECT_EQ(voice->volume_amplitude, voice_param_to_unit(kVoiceVolume, voice->params[7]));
    }
    // Numbers 9 to 16 of a block are never presets.
    for (std::int32_t v = 9; v <= 16; ++v) EXPECT_EQ(voice_global_preset(0x70000, v)->present, 0);
    EXPECT_EQ(voice_global_preset(0x70000, 1)->pitch_hz, 118);
    EXPECT_EQ(voice_global_preset(0x70000, 1)->speed_wpm, 176);
}

// The tables cover languages 1 to 18, dialects 0 and 1 and, in a VoiceTable, rate indexes 0 to 2.
// The place 18, 1, 2 is the last one inside; a step beyond a bound gives null and not a
// neighbouring block.
TEST(VoicePresets, PlacesOutsideTheTablesAreNone) {
    voice_presets_build();
    EXPECT_EQ(voice_preset_block(0, 0), nullptr);
    EXPECT_EQ(voice_preset_block(19, 0), nullptr);
    EXPECT_EQ(voice_preset_block(7, 2), nullptr);
    EXPECT_EQ(voice_preset_block(7, -1), nullptr);
    EXPECT_EQ(voice_global_preset(0x70000, 0), nullptr);
    EXPECT_EQ(voice_global_preset(0x70000, 17), nullptr);
    EXPECT_EQ(voice_global_preset(0x70002, 1), nullptr);  // dialect 2
    auto table = std::make_unique<VoiceTable>();
    EXPECT_EQ(voice_table_block(table.get(), 7, 0, 3), nullptr);
    EXPECT_EQ(voice_table_block(table.get(), 7, 0, -1), nullptr);
    EXPECT_EQ(voice_table_block(nullptr, 7, 0, 0), nullptr);
    EXPECT_NE(voice_table_block(table.get(), 18, 1, 2), nullptr);
}

TEST(VoiceTable, StartsWithNoRegisteredVoiceAndTheLookupFallsBackToThePreset) {
    voice_presets_build();
    auto table = std::make_unique<VoiceTable>();
    // Filling the table with nonzero bytes first makes sure that the cleared marks come from
    // voice_table_build and not from fresh memory.
    std::memset(table.get(), 0x5A, sizeof *table);
    ASSERT_EQ(voice_table_build(table.get()), table.get());
    for (const VoiceBlock& block : table->blocks) {
        EXPECT_EQ(block.present, 0);
        for (const VoiceSlot& voice : block.voices) EXPECT_EQ(voice.present, 0);
    }
    // Addresses are compared, so the lookup must hand out the preset's own slot and not a copy of
    // it.
    EXPECT_EQ(voice_lookup_preset(1, 0x70000, table.get(), 2), voice_global_preset(0x70000, 2));
    VoiceSlot* dataset = voice_dataset_entry(table.get(), 0x70000, 1, 2);
    ASSERT_NE(dataset, nullptr);
    // The mark alone decides: the slot has been given no name or parameters, yet the lookup now
    // prefers it.
    dataset->present = 1;
    EXPECT_EQ(voice_lookup_preset(1, 0x70000, table.get(), 2), dataset);
    // Only rate indexes 0 to 2 have dataset voices.
    EXPECT_EQ(voice_lookup_preset(22050, 0x70000, table.get(), 2), voice_global_preset(0x70000, 2));
    EXPECT_EQ(voice_lookup_preset(1, 0x10000, table.get(), 2), voice_global_preset(0x10000, 2));
    EXPECT_EQ(voice_table_build(nullptr), nullptr);
}

TEST(VoiceSlot, UnitValues) {
    VoiceSlot voice{};
    voice.params[kVoicePitchBaseline] = 65;
    voice.params[kVoiceSpeed] = 50;
    voice.params[kVoiceVolume] = 100;
    // With -1 for the parameter, all three unit fields are worked out from the scale values.
    voice_update_unit(&voice, -1);
    EXPECT_EQ(voice.pitch_hz, 118);
    EXPECT_EQ(voice.speed_wpm, 176);
    EXPECT_EQ(voice.volume_amplitude, 65535);
    struct Case {
        std::int32_t parameter;
        std::int32_t value;  // what voice_param_value answers
    };
    voice.params[kVoiceHeadSize] = 33;
    // Parameters 2, 6 and 7 answer their unit field, head size answers its plain value, and
    // numbers outside 0 to 7 answer -1.
    for (const Case& c : {Case{1, 33}, Case{2, 118}, Case{6, 176}, Case{7, 65535}, Case{8, -1}, Case{-1, -1}}) {
        EXPECT_EQ(voice_param_value(c.parameter, &voice), c.value) << c.parameter;
    }
    // Only the unit field changes and the old one is answered. The scale value stays 50, which is
    // why the update for speed below brings 176 back.
    EXPECT_EQ(voice_set_unit(&voice, kVoiceSpeed, 200), 176);
    EXPECT_EQ(voice.speed_wpm, 200);
    EXPECT_EQ(voice_set_unit(&voice, kVoiceHeadSize, 70), 33);  // no unit: nothing stored
    EXPECT_EQ(voice.params[kVoiceHeadSize], 33);
    voice_update_unit(&voice, kVoiceSpeed);
    EXPECT_EQ(voice.speed_wpm, 176);
    voice_store_name(&voice, "a name that is longer than thirty characters");
    // The name is cut to 30 characters, which ends it inside "thirty".
    EXPECT_STREQ(voice.name, "a name that is longer than thi");
}

// Zero is a class of its own and -24 another; -20, -22 and -23 share class 2. The rest tried here
// fall into class 1, including -21, which lies between them, and the positive 5.
TEST(VoiceStatus, Classes) {
    struct Case {
        std::int32_t status;
        std::int32_t cls;
    };
    for (const Case& c : {Case{0, 0}, Case{-24, 3}, Case{-23, 2}, Case{-22, 2}, Case{-20, 2}, Case{-21, 1},
                          Case{-25, 1}, Case{-1, 1}, Case{5, 1}}) {
        EXPECT_EQ(status_class(c.status), c.cls) << c.status;
    }
}

}  // namespace
}  // namespace lorvana
