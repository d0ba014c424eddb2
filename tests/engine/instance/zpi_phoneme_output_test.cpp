// Phoneme output and phoneme events of the engine instance, over the
// scripted language: its sentence entry writes output text and places
// phoneme events by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/instance/instance_shared_setup.h"
#include "engine/language/phoneme_table.h"
#include "platform/region/region.h"
#include "engine/zpi_test_support.h"

namespace lorvana::test {
namespace {

constexpr std::int32_t name_word(std::uint8_t a, std::uint8_t b = 0) { return a | b << 8; }

class PhonemeOutputTest : public InstanceTest {
protected:
    static constexpr std::uint32_t kCapacity = 8;

    // What the client found in its phoneme buffer at each kind 2.
    static std::int32_t record_text(std::uintptr_t, std::int32_t kind, std::int32_t value, std::uintptr_t data) {
        auto* self = reinterpret_cast<PhonemeOutputTest*>(data);
        if (kind == kCbPhonemeText) {
            self->texts.emplace_back(self->phonemes, static_cast<std::size_t>(value));
            self->terminated.push_back(self->phonemes[value] == '\0');
        }
        self->kinds.push_back(kind);
        return 0;
    }

    void selectPhonemeOutput() {
        ASSERT_NO_FATAL_FAILURE(select(false));
        ASSERT_EQ(instance->registerCallback(&record_text, reinterpret_cast<std::uintptr_t>(this), 0, 0), 0);
        ASSERT_EQ(instance->setAudioOutput(nullptr, 0, nullptr), 0);
        ASSERT_EQ(instance->setPhonemeOutput(phonemes, kCapacity), 0);
    }

    char phonemes[kCapacity] = {};
    std::vector<std::string> texts;
    std::vector<bool> terminated;
    std::vector<std::int32_t> kinds;
};

TEST_F(PhonemeOutputTest, TextArrivesInFullBuffersAndTheRestAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(selectPhonemeOutput());
    EXPECT_NE(script().texts.find("`espr1 `esp0|"), std::string::npos) << script().texts;
    EXPECT_EQ(param_phoneme_output(&params), 1);
    // A capacity of 8 holds 7 units and the terminator.
    script().output_text = "a~ E s i k";
    script().samples = 30;
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_EQ(texts, (std::vector<std::string>{"a~ E s ", "i k"}));
    EXPECT_EQ(terminated, (std::vector<bool>{true, true}));
    // The rest of the last buffer was cleared.
    EXPECT_EQ(std::string(phonemes, kCapacity), std::string("i k\0\0\0\0\0", kCapacity));
    // Phoneme output sends no audio.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{kCbPhonemeText, kCbPhonemeText}));

    // A second request starts with an empty buffer.
    texts.clear();
    script().output_text = "ab";
    ASSERT_EQ(speak({"def"}), kSyncReached);
    EXPECT_EQ(texts, (std::vector<std::string>{"ab"}));

    ASSERT_EQ(instance->setPhonemeOutput(nullptr, 0), 0);
    EXPECT_NE(script().texts.find("`espr0 `esp1|"), std::string::npos) << script().texts;
    EXPECT_EQ(param_phoneme_output(&params), 0);
    EXPECT_FALSE(instance->phonemeOutputOn());
}

// The text read before a mark reaches the client before the mark.
TEST_F(PhonemeOutputTest, AMarkSendsThePhonemeTextBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(selectPhonemeOutput());
    script().output_text = "a~ ";
    script().word_is_input = true;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->insertIndex(9), 0);
    ASSERT_EQ(instance->addText("def", 3, 0), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{kCbPhonemeText, kCbIndexMark, kCbPhonemeText}));
    EXPECT_EQ(texts, (std::vector<std::string>{"a~ ", "a~ "}));
}

TEST_F(PhonemeOutputTest, OutputModesExcludeOneAnother) {
    ASSERT_NO_FATAL_FAILURE(select());
    // Buffer output is on.
    EXPECT_EQ(instance->setPhonemeOutput(phonemes, kCapacity), kZpiCallerOutput);
    ASSERT_EQ(instance->setAudioOutput(nullptr, 0, nullptr), 0);
    EXPECT_EQ(instance->setPhonemeOutput(phonemes, 1), kZpiBadArgument);
    EXPECT_FALSE(instance->phonemeOutputOn());
    ASSERT_EQ(instance->setPhonemeOutput(phonemes, 2), 0);
    const OutputFormat format{2, 11025, 16};
    EXPECT_EQ(instance->setAudioOutput(buffer, sizeof(buffer), &format), kZpiPhonemeOutput);
    DeviceRequest request = kDefaultDeviceRequest;
    EXPECT_EQ(instance->setOutputDevice(&request), kZpiPhonemeOutput);
    // While a request is queued nothing changes.
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    EXPECT_EQ(instance->setPhonemeOutput(nullptr, 0), kZpiBusy);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    ASSERT_EQ(instance->setPhonemeOutput(nullptr, 0), 0);
    // A device excludes phoneme output.
    ASSERT_EQ(instance->setOutputDevice(&request), 0);
    EXPECT_EQ(instance->setPhonemeOutput(phonemes, kCapacity), kZpiDeviceOpen);
    EXPECT_EQ(instance->closeAudioDevice(), 0);
}

// Each event reaches the client after the samples before it, as the
// region value of the dialect's row of that name; a name the table does
// not have reaches nobody.
TEST_F(PhonemeOutputTest, EventsCarryTheRowsFoundByName) {
    ASSERT_NO_FATAL_FAILURE(select());
    script().samples = 20;
    const std::int32_t nasal_a = name_word('a', '~');
    const std::int32_t open_e = name_word('E');
    script().phoneme_events[0] = nasal_a;
    script().phoneme_events[1] = name_word('z', 'z');
    script().phoneme_events[2] = open_e;
    script().phoneme_event_count = 3;
    ASSERT_EQ(speak({"abc"}), kSyncReached);

    const auto events = record.of_kind(kCbPhoneme);
    ASSERT_EQ(events.size(), 2u);
    struct Expected {
        std::int32_t name;
        std::uint8_t bytes[4];
        std::int32_t shape[8];
    };
    const Expected expected[] = {
        {nasal_a, {97, 126, 0, 0}, {100, 125, 128, 200, 150, 130, 150, 150}},
        {open_e, {69, 0, 0, 0}, {50, 100, 128, 75, 130, 175, 0, 125}},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].samples_before, 20u);
        EXPECT_EQ(static_cast<std::uint32_t>(events[i].value),
                  phoneme_row_lookup(shared_phoneme_tables(), instance->dialect(), expected[i].name));
        const auto* row = static_cast<const PhonemeRow*>(region_address(static_cast<std::uint32_t>(events[i].value)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::memcmp(row->name, expected[i].bytes, 4), 0);
        EXPECT_EQ(row->dialect, kCode);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(row->shape[k], expected[i].shape[k]) << k;
    }
    // The samples of the "remaining" entry follow the events.
    EXPECT_EQ(record.audio.size(), 40u);
}

}  // namespace
}  // namespace lorvana::test
