// A front-end API instance over the built-in language, and a client
// callback that records what reaches it and answers as scripted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/api/api_instance.h"
#include "engine/instance/zpi_handle.h"

namespace lorvana::test {

struct ApiMessage {
    std::int32_t type;
    std::uint32_t value;
};

struct ApiClient {
    std::vector<ApiMessage> messages;
    std::vector<std::int32_t> answers;  // answered in turn; then `otherwise`
    std::int32_t otherwise = 1;

    std::vector<std::uint32_t> values_of(std::int32_t type) const {
        std::vector<std::uint32_t> out;
        for (const ApiMessage& m : messages)
            if (m.type == type) out.push_back(m.value);
        return out;
    }
};

inline std::int32_t record_api_message(ZPIHandle*, std::int32_t type, std::uint32_t value, void* user) {
    auto* client = static_cast<ApiClient*>(user);
    client->messages.push_back({type, value});
    if (client->answers.empty()) return client->otherwise;
    const std::int32_t answer = client->answers.front();
    client->answers.erase(client->answers.begin());
    return answer;
}

class ApiInstanceTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kDialect = 0x70000;
    static constexpr std::int32_t kSamples = 512;

    static void SetUpTestSuite() { engine_global_init(); }
    void SetUp() override {
        instance = instance_create_for_dialect(kDialect);
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override {
        if (instance != nullptr) {
            instance->busy = 0;
            instance_delete(instance);
        }
    }

    // The recording callback and buffer output, as the module selects them.
    void select_buffer() {
        instance_register_callback(instance, &record_api_message, &client);
        ASSERT_EQ(instance_set_output_buffer(instance, kSamples, samples), 1);
    }

    ApiInstance* instance = nullptr;
    ApiClient client;
    std::int16_t samples[kSamples] = {};
};

}  // namespace lorvana::test
