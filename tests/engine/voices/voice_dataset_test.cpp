// Voice datasets: loading them from a configuration and choosing one.
#include "engine/voices/voice_dataset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lorvana {
namespace {

using namespace std::string_literals;

// Two language sections with dataset keys, lines ended by NUL as the
// engine's own configuration text.
const std::string kDatasetText =
    "[6.0]\0"
    "Voice1Corpus6.0.7938=12\0"
    "Voice1Dataset6.0.11025=13\0"
    "Voice1Dataset6.0.11025.mrcp=Mei Li\0"
    "Voice3Dataset6.0.22050=14\0"
    "\n\n"
    "[7.0]\0"
    "Voice4Corpus7.0.7938=99\0"
    "Voice2Dataset7.0.11025=5\0"
    "Voice2Dataset7.0.11025.mrcp=Maria\0"
    "Voice5Dataset7.0.8000=6\0"
    "\xFF"s;

// Each test starts from a new list filled from kDatasetText, with blank criteria; TearDown also
// checks that freeing a loaded list answers 0.
class VoiceDatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = voice_dataset_list_new();
        ASSERT_NE(list, nullptr);
        // The size is passed explicitly because the text has NUL bytes within it: measured as a C
        // string it would end after "[6.0]".
        ConfigReader reader{kDatasetText.data(), 0, static_cast<std::int32_t>(kDatasetText.size())};
        voice_datasets_load_from(list, &reader);
    }
    void TearDown() override { EXPECT_EQ(voice_dataset_list_free(list), 0); }

    VoiceDataset criteria{};
    VoiceDatasetList* list = nullptr;
};

TEST_F(VoiceDatasetTest, LoadsEveryDatasetKeyInOrder) {
    EXPECT_EQ(list->capacity, 32);
    // A section's number becomes a code with the language in the upper 16 bits, so "[6.0]" gives
    // 0x60000.
    EXPECT_EQ(list->dialect_codes[0], 0x60000u);
    EXPECT_EQ(list->dialect_codes[1], 0x70000u);
    struct Expected {
        std::uint32_t code;
        std::int32_t voice, dataset, rate, age_class, ordinal;
        const char* name;
    };
    // The corpus key stands in for 8000 Hz only in language 6.
    const Expected expected[] = {
        {0x60000, 1, 12, 8000, 1, 0, ""},   {0x60000, 1, 13, 11025, 1, 0, "Mei"},
        {0x60000, 3, 14, 22050, 0, 0, ""},  {0x70000, 2, 5, 11025, 1, 0, "Maria"},
        {0x70000, 5, 6, 8000, 1, 2, ""},
    };
    // The count must hold before the loop, since expected has just five rows to index.
    ASSERT_EQ(list->count, 5);
    for (int i = 0; i < list->count; ++i) {
        const VoiceDataset& r = *list->records[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.dialect_code, e.code) << i;
        EXPECT_EQ(r.voice_number, e.voice) << i;
        EXPECT_EQ(r.dataset_number, e.dataset) << i;
        EXPECT_EQ(r.rate, e.rate) << i;
        EXPECT_EQ(r.age_class, e.age_class) << i;
        EXPECT_EQ(r.ordinal, e.ordinal) << i;
        EXPECT_STREQ(r.name, e.name) << i;
        EXPECT_EQ(r.texts[0], nullptr);
    }
}

// A successful voice_select writes the record it found back into the criteria, so the same object
// is both question and answer.
TEST_F(VoiceDatasetTest, SelectsTheOneDatasetThatFits) {
    // The name is matched without regard to case: "MEI" finds "Mei", and the stored spelling
    // replaces the one asked for.
    std::strcpy(criteria.name, "MEI");
    ASSERT_EQ(voice_select(list, &criteria, kVoiceSelectName), 0);
    EXPECT_EQ(criteria.dataset_number, 13);
    EXPECT_EQ(criteria.rate, 11025);
    EXPECT_STREQ(criteria.name, "Mei");

    // The first selection has filled every field checked above, so the criteria are blanked before
    // the next question.
    criteria = VoiceDataset{};
    criteria.dialect_code = 0x60000;
    criteria.rate = 22050;
    // Language 6 has three records, at 8000, 11025 and 22050 Hz; the rate narrows them to dataset
    // 14, which is voice 3.
    ASSERT_EQ(voice_select(list, &criteria, kVoiceSelectDialect | kVoiceSelectRate), 0);
    EXPECT_EQ(criteria.voice_number, 3);
    EXPECT_EQ(criteria.age_class, 0);
}

// Two kinds of refusal are told apart: -12 when a criterion is missing, -17 when the criteria are
// usable but do not lead to exactly one record.
TEST_F(VoiceDatasetTest, RefusesMissingCriteriaAndNoSingleFit) {
    struct Case {
        std::uint32_t flags;
        std::uint32_t dialect;
        std::int32_t voice;
        const char* name;
        std::int32_t answer;
    };
    // Flags combine, so a record must fit them all: "Mei" exists, but under 0x60000, and asking
    // for it with 0x70000 finds nothing. Voice 2 has a single record, so the last row succeeds.
    const Case cases[] = {
        {0, 0x70000, 0, "", -12},                                    // no flags
        {kVoiceSelectName, 0, 0, "", -12},                           // empty name
        {kVoiceSelectDialect, 0x60000, 0, "", -17},                  // three fit
        {kVoiceSelectVoice, 0, 6, "", -17},                          // none fits
        {kVoiceSelectName | kVoiceSelectDialect, 0x70000, 0, "Mei", -17},
        {kVoiceSelectLastWord | kVoiceSelectVoice, 0, 2, "", 0},     // all last words are 0
    };
    for (const Case& c : cases) {
        // Starting each row from blank criteria keeps a field left by an earlier row from deciding
        // the answer.
        criteria = VoiceDataset{};
        criteria.dialect_code = c.dialect;
        criteria.voice_number = c.voice;
        std::strcpy(criteria.name, c.name);
        EXPECT_EQ(voice_select(list, &criteria, c.flags), c.answer) << c.flags;
    }
}

TEST(VoiceDatasetBuiltin, TheBuiltInConfigurationHasNoDataset) {
    VoiceDatasetList* list = voice_dataset_list_new();
    ASSERT_NE(list, nullptr);
    VoiceDataset criteria{};
    criteria.dialect_code = 0x70000;
    // Here the criteria asked for are filled in, so the answer is -17 for no fit and not -12 for a
    // missing criterion.
    for (std::uint32_t flags : {1u, 4u, 63u}) {
        std::strcpy(criteria.name, "Maria");
        EXPECT_EQ(voice_select(list, &criteria, flags), -17) << flags;
    }
    EXPECT_EQ(list->count, 0);
    // The test itself loads nothing, yet the code of language 7 is there: the list took its
    // dialects from the built-in configuration although that gave no record.
    EXPECT_EQ(list->dialect_codes[0], 0x70000u);
    EXPECT_EQ(voice_dataset_list_free(list), 0);
    EXPECT_EQ(voice_dataset_list_free(nullptr), 0);

    VoiceDatasetList* reference = list;
    voice_dataset_list_clear(&reference);
    EXPECT_EQ(reference, nullptr);
}

}  // namespace
}  // namespace lorvana
