// The k-th allocation fails while an instance is made, or while it speaks
// its first request; a control request follows. Every k must either be
// refused cleanly or recover: nothing hangs, and the control request ends
// with its own mark exactly once, none of the failed request's reaching it.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "engine/api_instance_test_support.h"
#include "engine/text_queue/text_queue.h"
#include "platform/region/arena_test_hooks.h"

namespace lorvana {
namespace {

using test::ApiClient;
using test::record_api_message;

constexpr std::uint32_t kDialect = 0x70000;
constexpr std::int32_t kSamples = 512;
constexpr std::uint32_t kFirstMark = 3;
constexpr std::uint32_t kControlMark = 9;
// A bound for a wait, far above any real request: reaching it is a hang.
constexpr int kMaxPolls = 20000;

void sleep_ms(int ms) {
    timespec rest{0, static_cast<long>(ms) * 1000000L};
    while (nanosleep(&rest, &rest) != 0) {
    }
}

struct Speaker {
    ApiInstance* instance = nullptr;
    ApiClient client;
    std::int16_t samples[kSamples] = {};

    // The callback, buffer output and queued mode, as the module uses them.
    bool select() {
        instance_register_callback(instance, &record_api_message, &client);
        return instance_set_output_buffer(instance, kSamples, samples) == 1 &&
               instance_set_param(instance, kIpQueued, 1) >= 0;
    }
    // Text, a mark, text; then the wait. A request that cannot be started
    // is reset, as the module does, so nothing of it stays behind. False
    // when the wait did not end.
    bool speak(std::uint32_t mark) {
        instance_add_text(instance, "Um ");
        instance_insert_index(instance, mark);
        instance_add_text(instance, "dois.");
        if (instance_synchronize(instance) == 0) {
            instance_reset(instance);
            return true;
        }
        for (int polls = 0; instance_is_speaking(instance) != 0; ++polls) {
            if (polls == kMaxPolls) return false;
            sleep_ms(1);
        }
        return true;
    }
    // The control request: its mark once, no other mark, some audio.
    void control(const std::string& where) {
        client.messages.clear();
        ASSERT_TRUE(speak(kControlMark)) << where << ": the control request hangs";
        EXPECT_EQ(client.values_of(kApiMsgIndexMark), std::vector<std::uint32_t>{kControlMark}) << where;
        EXPECT_FALSE(client.values_of(kApiMsgAudio).empty()) << where;
    }
};

class InstanceMemorySweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine_global_init(); }
    void TearDown() override { arena_fail_after(0); }
};

// The next k of the sweep: every one at first, then in growing steps, so
// that the sweep stays short however many allocations a request makes.
std::uint64_t next_k(std::uint64_t k) { return k < 32 ? k + 1 : k + k / 6; }

TEST_F(InstanceMemorySweep, CreationFailsCleanlyOrGivesAWorkingInstance) {
    int refused = 0;
    for (std::uint64_t k = 1;; k = next_k(k)) {
        arena_fail_after(k);
        Speaker s;
        s.instance = instance_create_for_dialect(kDialect);
        const bool hit = !arena_fail_pending();
        arena_fail_after(0);
        const std::string where = "creation, allocation " + std::to_string(k);
        if (s.instance == nullptr) {
            ++refused;
        } else {
            ASSERT_TRUE(s.select()) << where;
            s.control(where);
            instance_delete(s.instance);
        }
        if (!hit) break;
    }
    EXPECT_GT(refused, 0);
}

TEST_F(InstanceMemorySweep, AFirstRequestThatRunsOutOfMemoryLeavesNothingBehind) {
    Speaker s;
    s.instance = instance_create_for_dialect(kDialect);
    ASSERT_NE(s.instance, nullptr);
    ASSERT_TRUE(s.select());
    for (std::uint64_t k = 1;; k = next_k(k)) {
        const std::string where = "first request, allocation " + std::to_string(k);
        s.client.messages.clear();
        arena_fail_after(k);
        const bool ended = s.speak(kFirstMark);
        const bool hit = !arena_fail_pending();
        arena_fail_after(0);
        ASSERT_TRUE(ended) << where << ": the request hangs";
        // The failed request's mark came at most once.
        EXPECT_LE(s.client.values_of(kApiMsgIndexMark).size(), 1u) << where;
        s.control(where);
        if (!hit) break;
    }
    instance_delete(s.instance);
}

}  // namespace
}  // namespace lorvana
