// An engine instance over the scripted language with buffer output, and a
// client callback that records what reaches the client.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_object/engine_holder.h"
#include "engine/instance/param_block.h"
#include "engine/instance/zpi_instance.h"
#include "platform/messages/callback_mailbox.h"
#include "scripted_language.h"

namespace lorvana::test {

struct ClientEvent {
    std::int32_t kind;
    std::int32_t value;
    std::size_t samples_before;  // audio samples the client had received before it
};

struct ClientRecord {
    std::int16_t* buffer = nullptr;
    std::vector<ClientEvent> events;
    std::vector<std::int16_t> audio;
    std::int32_t answer = 0;

    std::vector<std::int32_t> kinds() const {
        std::vector<std::int32_t> out;
        for (const ClientEvent& e : events) out.push_back(e.kind);
        return out;
    }
    std::vector<ClientEvent> of_kind(std::int32_t kind) const {
        std::vector<ClientEvent> out;
        for (const ClientEvent& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
};

inline std::int32_t record_event(std::uintptr_t, std::int32_t first, std::int32_t second, std::uintptr_t data) {
    auto* record = reinterpret_cast<ClientRecord*>(data);
    record->events.push_back({first, second, record->audio.size()});
    if (first == kCbAudio && record->buffer != nullptr) {
        record->audio.insert(record->audio.end(), record->buffer, record->buffer + second / 2);
    }
    return record->answer;
}

class InstanceTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kCode = 0x70000;
    static constexpr std::uint32_t kBufferSamples = 512;

    void SetUp() override {
        reset_script();
        instance = zpi_instance_new(&mailbox, &params, 0);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->constructionStatus(), 0);
        record.buffer = buffer;
    }
    void TearDown() override {
        if (instance != nullptr) instance->destroy(1);
        reset_script();
    }

    // The scripted language's engine in the instance's table, then the
    // language set-up, the callback and buffer output at 11025 Hz.
    void select(bool with_callback = true) {
        ASSERT_NE(engine_holder_make(instance->languages(), kCode, scripted_language()), nullptr);
        ASSERT_EQ(instance->selectLanguage(kCode), 0);
        if (with_callback) {
            ASSERT_EQ(instance->registerCallback(&record_event, reinterpret_cast<std::uintptr_t>(&record), 0, 0), 0);
        }
        const OutputFormat format{2, 11025, 16};
        ASSERT_EQ(instance->setAudioOutput(buffer, sizeof(buffer), &format), 0);
    }

    // hold, the texts, release, end of request; then waits for the end.
    int speak(const std::vector<std::string>& texts) {
        if (instance->insertHold() != 0) return -100;
        for (const std::string& text : texts) {
            if (instance->addText(text.c_str(), static_cast<std::uint32_t>(text.size()), 0) != 0) return -101;
        }
        if (instance->releaseHold() != 0) return -102;
        if (instance->synthesize() != 0) return -103;
        return instance->wait();
    }

    CallbackMailbox mailbox;
    ParamBlock params;
    ZPIInstance* instance = nullptr;
    std::int16_t buffer[kBufferSamples] = {};
    ClientRecord record;
};

}  // namespace lorvana::test
