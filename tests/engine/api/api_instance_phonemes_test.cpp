// The front-end API's phoneme output: a request synthesized into the
// client's phoneme buffer with the output restored afterwards, and the
// relay of phoneme text (kind 2) and phoneme events (kind 3, a 24-byte
// record in the low region).
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"
#include "engine/engine_object/engine_holder.h"
#include "engine/instance/instance_shared_setup.h"
#include "engine/language/phoneme_table.h"
#include "engine/instance/zpi_handle.h"
#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "engine/scripted_language.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kCode = 0x70000;

struct ClientMessage {
    std::int32_t type;
    std::uint32_t value;
    std::string text;                // type 1: the phoneme buffer; type 3: the 24 bytes
};

// An API instance over a handle whose engine is the scripted language, in
// queued mode with buffer output, its relay registered.
class ApiPhonemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_script();
        void* memory = ralMemAlloc(sizeof(ZPIHandle));
        ASSERT_NE(memory, nullptr);
        // No language for 0x10000: the scripted one is selected afterwards.
        handle = new (memory) ZPIHandle(0x10000u);
        ASSERT_NE(handle->instance, nullptr);
        ASSERT_NE(engine_holder_make(handle->instance->languages(), kCode, scripted_language()), nullptr);
        ASSERT_EQ(cmd_set_dialect(handle, kCode), kZpiOk);
        api.handle = handle;
        api.params[kIpQueued] = 1;
        api.params[kIpOutputRate] = 11025;
        api.params[kIpDialect] = static_cast<std::int32_t>(kCode);
        api.user_callback = &client;
        api.user_data = this;
        ASSERT_EQ(cmd_register_callback(handle, &instance_callback_relay, reinterpret_cast<std::uintptr_t>(&api), 0, 0),
                  kZpiOk);
        api.output_buffer = samples;
        api.output_samples = 512;
        ASSERT_EQ(instance_open_buffer(&api, 11025), 1);
    }
    void TearDown() override {
        if (handle != nullptr) cmd_destroy(handle);
        reset_script();
    }

    static std::int32_t client(ZPIHandle*, std::int32_t type, std::uint32_t value, void* data) {
        auto* self = static_cast<ApiPhonemeTest*>(data);
        ClientMessage m{type, value, {}};
        if (type == kApiMsgPhonemeText) m.text.assign(self->phonemes, value);
        if (type == kApiMsgPhonemeEvent) {
            m.text.assign(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value)), 24);
        }
        self->messages.push_back(m);
        return self->answer;
    }

    std::vector<ClientMessage> of_type(std::int32_t type) const {
        std::vector<ClientMessage> out;
        for (const ClientMessage& m : messages)
            if (m.type == type) out.push_back(m);
        return out;
    }

    std::uintptr_t handleValue() const { return reinterpret_cast<std::uintptr_t>(handle); }
    std::uintptr_t apiValue() { return reinterpret_cast<std::uintptr_t>(&api); }

    ZPIHandle* handle = nullptr;
    ApiInstance api;
    std::int16_t samples[512] = {};
    char phonemes[16] = {};
    std::vector<ClientMessage> messages;
    std::int32_t answer = 1;
};

TEST_F(ApiPhonemeTest, SynthesizedOutputReadsBackAndTheBufferOutputReturns) {
    // The queue is empty: the scripted engine's text is the one it writes
    // for the annotations that switch phoneme output on, as many times as
    // it reads them; seven units fill the buffer of capacity 8.
    script().output_text = "a~ E s ";
    script().output_entry = kEntryRemaining;
    ASSERT_EQ(instance_synthesize_output(&api, 8, phonemes), 1);
    EXPECT_EQ(api.busy, 0);
    EXPECT_EQ(api.error_flags, 0u);
    const auto texts = of_type(kApiMsgPhonemeText);
    ASSERT_FALSE(texts.empty());
    for (const ClientMessage& m : texts) {
        EXPECT_EQ(m.value, 7u);
        EXPECT_EQ(m.text, "a~ E s ");
    }
    EXPECT_EQ(phonemes[7], '\0');
    EXPECT_NE(script().texts.find("`espr1 `esp0|"), std::string::npos) << script().texts;
    EXPECT_NE(script().texts.find("`espr0 `esp1|"), std::string::npos) << script().texts;
    // Buffer output again, at parameter 5.
    EXPECT_EQ(api.output_mode, kOutputBuffer);
    EXPECT_EQ(api.pushed_params[kIpOutputRate], 11025);
    EXPECT_FALSE(handle->instance->phonemeOutputOn());
    script().output_text.clear();
    messages.clear();
    script().samples = 10;
    ASSERT_EQ(cmd_add_text(handle, "abc", 3, 0, 0, 0), kZpiOk);
    ASSERT_EQ(cmd_synthesize(handle), kZpiOk);
    ASSERT_EQ(cmd_wait(handle), kSyncReached);
    EXPECT_FALSE(of_type(kApiMsgAudio).empty());
    EXPECT_TRUE(of_type(kApiMsgPhonemeText).empty());

    // From device output the device is opened again.
    api.params[kIpDevice0] = 10;
    api.params[kIpDevice1] = 2200;
    api.params[kIpDevice3] = 2200;
    ASSERT_EQ(instance_open_device(&api, 11025, &api.params[kIpDevice0]), 1);
    ASSERT_EQ(instance_synthesize_output(&api, 8, phonemes), 1);
    EXPECT_EQ(api.output_mode, kOutputDevice);
    EXPECT_FALSE(handle->instance->phonemeOutputOn());
    EXPECT_EQ(cmd_set_phoneme_output(handle, phonemes, 8), kZpiDeviceOpen);
}

TEST_F(ApiPhonemeTest, SynthesizedOutputRefusals) {
    struct Case {
        const char* name;
        std::int32_t busy;
        bool callback;
        std::int32_t queued;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"busy", 1, true, 1, kApiErrBusy},
        {"no callback", 0, false, 1, 0},
        {"not queued", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api.busy = c.busy;
        api.user_callback = c.callback ? &client : nullptr;
        api.params[kIpQueued] = c.queued;
        api.error_flags = 0;
        EXPECT_EQ(instance_synthesize_output(&api, 8, phonemes), 0);
        EXPECT_EQ(api.busy, c.busy);
        EXPECT_EQ(api.error_flags, c.error);
        EXPECT_EQ(api.output_mode, kOutputBuffer);
        EXPECT_FALSE(handle->instance->phonemeOutputOn());
    }
    api.busy = 0;
    api.user_callback = &client;
    api.params[kIpQueued] = 1;
    // A capacity the engine cannot take.
    EXPECT_EQ(instance_synthesize_output(&api, 1, phonemes), 0);
    EXPECT_EQ(api.busy, 0);
    EXPECT_EQ(api.error_flags, kApiErrArgument);
}

// The 24-byte record: the name (widened for dialects of 16-bit text), the
// dialect code at byte 10, the low byte of each shape value from byte 14;
// the rest keeps what the scratch held.
TEST_F(ApiPhonemeTest, PhonemeEventsReachTheClientAsALowRegionRecord) {
    const std::uint32_t row = phoneme_row_lookup(shared_phoneme_tables(), handle->instance->dialect(), 'a' | '~' << 8);
    ASSERT_NE(row, 0u);
    struct Case {
        const char* name;
        std::uint32_t dialect;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<std::uint8_t> shape = {100, 125, 128, 200, 150, 130, 150, 150};
    std::vector<std::uint8_t> narrow = {97, 126, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x07, 0x00};
    std::vector<std::uint8_t> wide = {97, 0, 126, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x07, 0x00};
    narrow.insert(narrow.end(), shape.begin(), shape.end());
    wide.insert(wide.end(), shape.begin(), shape.end());
    narrow.insert(narrow.end(), {0, 0});
    wide.insert(wide.end(), {0, 0});
    const Case cases[] = {{"narrow", kCode, narrow}, {"wide", kCode | 0x800, wide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(api.phoneme_event, 0, sizeof api.phoneme_event);
        messages.clear();
        api.params[kIpDialect] = static_cast<std::int32_t>(c.dialect);
        EXPECT_EQ(instance_callback_relay(handleValue(), kCbPhoneme, static_cast<std::int32_t>(row), apiValue()), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, kApiMsgPhonemeEvent);
        // A 32-bit address, as the client receives it.
        EXPECT_NE(messages[0].value, 0u);
        EXPECT_EQ(std::vector<std::uint8_t>(messages[0].text.begin(), messages[0].text.end()), c.bytes);
    }
    // Bytes the record does not write keep the scratch's contents.
    api.params[kIpDialect] = static_cast<std::int32_t>(kCode);
    api.phoneme_event[23] = 0x5A;
    messages.clear();
    instance_callback_relay(handleValue(), kCbPhoneme, static_cast<std::int32_t>(row), apiValue());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(static_cast<std::uint8_t>(messages[0].text[23]), 0x5A);
}

TEST_F(ApiPhonemeTest, RelayOfPhonemeTextAndEventsAnswersAndErrors) {
    const std::uint32_t row = phoneme_row_lookup(shared_phoneme_tables(), handle->instance->dialect(), 'E');
    ASSERT_NE(row, 0u);
    // The client's answer: 0 comes again (-1), 2 stops (-18), others go on.
    struct Case {
        std::int32_t client_answer;
        std::int32_t relay_answer;
    };
    const Case cases[] = {{0, -1}, {1, 0}, {2, -18}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client_answer);
        answer = c.client_answer;
        messages.clear();
        EXPECT_EQ(instance_callback_relay(handleValue(), kCbPhonemeText, 5, apiValue()), c.relay_answer);
        EXPECT_EQ(instance_callback_relay(handleValue(), kCbPhoneme, static_cast<std::int32_t>(row), apiValue()),
                  c.relay_answer);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].type, kApiMsgPhonemeText);
        EXPECT_EQ(messages[0].value, 5u);
        EXPECT_EQ(messages[1].type, kApiMsgPhonemeEvent);
    }
    // An event without a row is an engine error, and reaches nobody.
    answer = 1;
    messages.clear();
    EXPECT_EQ(instance_callback_relay(handleValue(), kCbPhoneme, 0, apiValue()), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(api.error_flags, kApiErrEngine);
    EXPECT_EQ(api.last_error, kApiErrEngine);
    // Without a client callback nothing is asked and nothing recorded.
    api.user_callback = nullptr;
    api.error_flags = 0;
    EXPECT_EQ(instance_callback_relay(handleValue(), kCbPhonemeText, 5, apiValue()), 0);
    EXPECT_EQ(instance_callback_relay(handleValue(), kCbPhoneme, static_cast<std::int32_t>(row), apiValue()), 0);
    EXPECT_EQ(instance_callback_relay(handleValue(), kCbPhoneme, 0, apiValue()), 0);
    EXPECT_EQ(api.error_flags, 0u);
    // A failed device: the message and the statuses of later posts give
    // the same error bit.
    EXPECT_EQ(instance_callback_relay(handleValue(), kCbDeviceFailure, 0, apiValue()), 0);
    EXPECT_EQ(api.error_flags, kApiErrDevice);
    EXPECT_EQ(status_error_bit(kZpiDeviceFailed), kApiErrDevice);
}

}  // namespace
}  // namespace lorvana::test
