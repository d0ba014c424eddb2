// The SSML filter over the engine: the services an instance hands it, and a
// document added through the command interface with the filter registered,
// loaded for every language, switched on and off.
#include <gtest/gtest.h>

#include <string>

#include "engine/instance/command_interface.h"
#include "engine/engine_object/engine_holder.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/romanizer/romanizer_ops.h"
#include "engine/romanizer/romanizer_registry.h"
#include "engine/instance/ssml_engine_services.h"
#include "engine/voices/voice_units.h"
#include "filters/filter_manager.h"
#include "filters/ssml_conversions.h"
#include "filters/ssml_filter.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "engine/zpi_test_support.h"

namespace lorvana {
namespace {

TEST(SsmlEngineServicesTest, TheBuiltInConfigurationHasOneDialectAndNoDataset) {
    SsmlEngineServices* services = engine_ssml_services();
    std::int32_t count = 0;
    ASSERT_EQ(services->ssmlListDialects(nullptr, &count), 0);
    ASSERT_EQ(count, 1);
    std::uint32_t code = 0;
    ASSERT_EQ(services->ssmlListDialects(&code, &count), 0);
    EXPECT_EQ(code, 0x70000u);

    void* list = services->ssmlLoadVoiceDatasets();
    ASSERT_NE(list, nullptr);
    std::int32_t voice = -5;
    EXPECT_EQ(services->ssmlSelectVoice(list, "Adult Female 1", &voice), -17);
    EXPECT_EQ(services->ssmlSelectVoice(list, std::string(300, 'x').c_str(), &voice), -17);
    EXPECT_EQ(voice, -5);
    services->ssmlFreeVoiceDatasets(list);
    services->ssmlFreeVoiceDatasets(nullptr);
}

// The filter's own speed conversion is the engine's voice unit conversion.
TEST(SsmlEngineServicesTest, RateSpeedMatchesTheVoiceUnits) {
    for (std::int32_t wpm = 70; wpm <= 1297; ++wpm) {
        ASSERT_EQ(speed_from_words_per_minute(wpm), voice_param_from_unit(1, kVoiceSpeed, wpm, 0, 250)) << wpm;
    }
}

class SsmlThroughTheEngineTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kDefaultCode = 0x70000;
    virtual std::uint32_t code() const { return kDefaultCode; }

    void SetUp() override {
        reset_script();
        void* memory = ralMemAlloc(sizeof(ZPIHandle));
        ASSERT_NE(memory, nullptr);
        handle = new (memory) ZPIHandle(0x10000u);
        ASSERT_NE(handle->instance, nullptr);
        const LanguageRecord* language =
            code() == kDefaultCode ? scripted_language() : second_scripted_language(code());
        ASSERT_NE(engine_holder_make(handle->instance->languages(), code(), language), nullptr);
        ASSERT_EQ(cmd_set_dialect(handle, code()), kZpiOk);
        ASSERT_EQ(cmd_register_callback(handle, &test::record_event, reinterpret_cast<std::uintptr_t>(&record), 0, 0),
                  kZpiOk);
        const OutputFormat format{2, 11025, 16};
        ASSERT_EQ(cmd_set_audio_output(handle, buffer, sizeof(buffer), &format), kZpiOk);
        record.buffer = buffer;

        // What a client does: register the kind and load it at language 0;
        // each test decides whether it is switched on.
        FilterInfo info{};
        const FilterFactory factory = &ssml_filter_create;
        ASSERT_EQ(filter_register(cmd_get_filter_manager(handle), &info, 0, &factory, 1), kFilterDone);
        ASSERT_EQ(info.language, 0u);
        ASSERT_EQ(cmd_load_filter(handle, 0, 0, &filter), 0);
        ASSERT_NE(filter, nullptr);
    }
    void TearDown() override {
        if (handle != nullptr) cmd_destroy(handle);
        reset_script();
    }

    // Adds the document as one request and waits for its end.
    void speak(const std::string& document) {
        ASSERT_EQ(cmd_insert_hold(handle), kZpiOk);
        ASSERT_EQ(cmd_add_text(handle, document.c_str(), -1, 0, 1, 0), kZpiOk);
        ASSERT_EQ(cmd_release_hold(handle), kZpiOk);
        ASSERT_EQ(cmd_synthesize(handle), kZpiOk);
        EXPECT_EQ(cmd_wait(handle), kSyncReached);
    }

    ZPIHandle* handle = nullptr;
    FilterInterface* filter = nullptr;
    std::int16_t buffer[512] = {};
    test::ClientRecord record;
};

// "ação" in UTF-8, and in the engine's one-byte code.
constexpr char kDocument[] =
    "<speak version=\"1.0\" xml:lang=\"pt-BR\">a\xC3\xA7\xC3\xA3o <mark name=\"m1\"/> dois</speak>";
constexpr char kWordInEngineCode[] = "a\xE7\xE3o";
constexpr char kWordInUtf8[] = "a\xC3\xA7\xC3\xA3o";

TEST_F(SsmlThroughTheEngineTest, TheEngineReadsTheFilteredTextAndTheMarkReachesTheClient) {
    ASSERT_EQ(cmd_activate_filter(handle, filter), 0);
    speak(kDocument);

    const auto named = record.of_kind(kCbNamedMark4);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(record.of_kind(kCbIndexMark).empty());
    auto* text = static_cast<char*>(region_address(static_cast<std::uint32_t>(named[0].value)));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "m1");
    region_free(text);

    // The filter's UTF-8 reaches the rules in the engine's own code.
    const std::string& texts = script().texts;
    EXPECT_NE(texts.find(kWordInEngineCode), std::string::npos) << texts;
    EXPECT_EQ(texts.find(kWordInUtf8), std::string::npos) << texts;
    EXPECT_NE(texts.find("dois"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("speak"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("`l"), std::string::npos) << texts;  // the instance's own language
}

// A filter that is loaded but not on neither filters nor converts: the
// document is read as it was written.
TEST_F(SsmlThroughTheEngineTest, WithTheFilterOffTheDocumentGoesThroughAsWritten) {
    for (const bool switched_on_before : {false, true}) {
        SCOPED_TRACE(switched_on_before ? "switched on, then off" : "never switched on");
        reset_script();
        record.events.clear();
        if (switched_on_before) {
            ASSERT_EQ(cmd_activate_filter(handle, filter), 0);
            ASSERT_EQ(cmd_deactivate_filter(handle, filter), 0);
        }
        speak(kDocument);

        const std::string& texts = script().texts;
        EXPECT_NE(texts.find("<speak version="), std::string::npos) << texts;
        EXPECT_NE(texts.find("mark name=\"m1\""), std::string::npos) << texts;
        EXPECT_NE(texts.find(kWordInUtf8), std::string::npos) << texts;
        EXPECT_TRUE(record.of_kind(kCbNamedMark4).empty());
    }
}

// A romanizer for the dialect takes the filter's text as 16-bit units.
struct WideRomanizer {
    Romanizer base;
};

std::u16string wide_units;
std::uint32_t wide_last_argument = 0;
int wide_calls = 0;

const RomanizerOps wide_ops = [] {
    RomanizerOps ops{};
    ops.destroy = [](Romanizer* self) { delete reinterpret_cast<WideRomanizer*>(self); };
    ops.variant_call = [](Romanizer*, std::uint32_t units, std::uint32_t, std::uint32_t last) {
        ++wide_calls;
        wide_units = static_cast<const char16_t*>(region_address(units));
        wide_last_argument = last;
        return 0;
    };
    return ops;
}();

Romanizer* wide_factory(const char*) {
    auto* made = new WideRomanizer;
    made->base.ops = &wide_ops;
    return &made->base;
}

class SsmlToARomanizerTest : public SsmlThroughTheEngineTest {
protected:
    static constexpr std::uint32_t kRomanizedLanguage = 6;  // has a cell in the built-in table
    std::uint32_t code() const override { return kRomanizedLanguage << 16; }

    void SetUp() override {
        wide_units.clear();
        wide_last_argument = 0;
        wide_calls = 0;
        registerRomanizer(kRomanizedLanguage, 0, &wide_factory);
        SsmlThroughTheEngineTest::SetUp();
    }
    void TearDown() override {
        SsmlThroughTheEngineTest::TearDown();
        registerRomanizer(kRomanizedLanguage, 0, nullptr);
    }
};

TEST_F(SsmlToARomanizerTest, TheFilteredTextGoesToTheRomanizerAsUnits) {
    ASSERT_NE(handle->instance->romanizerHost()->romCurrent(), nullptr);
    ASSERT_EQ(cmd_activate_filter(handle, filter), 0);
    speak("<speak version=\"1.0\" xml:lang=\"pt-BR\">a\xC3\xA7\xE2\x82\xAC</speak>");
    ASSERT_EQ(wide_calls, 1);
    EXPECT_NE(wide_units.find(u"a\u00E7\u20AC"), std::u16string::npos);
    EXPECT_EQ(wide_last_argument, 1u);

    // Switched off, the romanizer sees no units.
    ASSERT_EQ(cmd_deactivate_filter(handle, filter), 0);
    speak(kDocument);
    EXPECT_EQ(wide_calls, 1);
}

}  // namespace
}  // namespace lorvana
