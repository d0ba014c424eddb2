/*
 * Checks how the relay turns engine callbacks into client messages, error bits and return codes,
 * first on bare instances and then through a running engine. The direct tests call
 * instance_callback_relay with an instance address as its data argument and read back what the
 * recording client saw. The client's answer travels the other way: it decides whether the relay
 * tells the engine to go on, to repeat the message or to stop. The engine tests queue index marks,
 * synthesize, and drive delivery by polling, because messages reach the client while
 * instance_is_speaking or instance_wait runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/api_instance_test_support.h"
#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"
#include "engine/language/phoneme_table.h"
#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

using test::ApiClient;
using test::ApiInstanceTest;
using test::record_api_message;

std::uintptr_t as_data(ApiInstance* instance) { return reinterpret_cast<std::uintptr_t>(instance); }

// Each row feeds one kind to a fresh instance, so flags left by an earlier row cannot hide a
// missing or extra error bit. A kind either reaches the client as a message, sets an error bit, or
// does neither, as kinds 7, 11, 15 and -1 show.
TEST(ApiRelay, KindsBecomeClientTypesOrErrorBits) {
    struct Case {
        std::int32_t kind;
        std::int32_t value;
        std::int32_t type;     // -1: the client is not asked
        std::uint32_t relayed;
        std::uint32_t error;
    };
    // Kind 1 reaches the client with its value halved and rounded down: 1023 becomes 511 and 1024
    // becomes 512. The other kinds that are relayed here pass their value unchanged.
    const Case cases[] = {
        {0, 41, 2, 41, 0},     {1, 1023, 0, 511, 0}, {1, 1024, 0, 512, 0}, {2, 9, 1, 9, 0},
        {4, 0, -1, 0, 0x10},   {5, 0, -1, 0, 0x20},  {6, 0, -1, 0, 0x2},   {7, 3, -1, 0, 0},
        {8, 12, 4, 12, 0},     {9, 0, -1, 0, 0x1000}, {10, 0, -1, 0, 0x4000}, {11, 5, -1, 0, 0},
        {12, 77, 50, 77, 0},   {15, 1, -1, 0, 0},    {-1, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        ApiInstance instance;
        ApiClient client;
        instance.user_callback = &record_api_message;
        instance.user_data = &client;
        // The handle argument is 0 throughout these direct calls; the relay finds the instance
        // through the data argument alone.
        EXPECT_EQ(instance_callback_relay(0, c.kind, c.value, as_data(&instance)), 0) << c.kind;
        if (c.type < 0) {
            EXPECT_TRUE(client.messages.empty()) << c.kind;
        } else {
            ASSERT_EQ(client.messages.size(), 1u) << c.kind;
            EXPECT_EQ(client.messages[0].type, c.type) << c.kind;
            EXPECT_EQ(client.messages[0].value, c.relayed) << c.kind;
        }
        EXPECT_EQ(instance.error_flags, c.error) << c.kind;
        EXPECT_EQ(instance.last_error, c.error) << c.kind;
        // Of these kinds, 0 and 8 alone leave their value in last_callback_value. Kind 12 is
        // relayed too, yet its 77 must not show up there.
        const bool keeps_value = c.kind == 0 || c.kind == 8;
        EXPECT_EQ(instance.last_callback_value, keeps_value ? c.value : 0) << c.kind;
    }
}

TEST(ApiRelay, TheClientsAnswerDecidesWhetherTheEngineGoesOn) {
    struct Case {
        std::int32_t client;
        std::int32_t relay;
    };
    // Answer 0 asks for the message again (-1) and 2 stops the engine (-18). Other answers,
    // negative ones included, let it go on with 0.
    const Case cases[] = {{0, -1}, {1, 0}, {2, -18}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        ApiInstance instance;
        ApiClient client;
        client.otherwise = c.client;
        instance.user_callback = &record_api_message;
        instance.user_data = &client;
        EXPECT_EQ(instance_callback_relay(0, kCbIndexMark, 5, as_data(&instance)), c.relay) << c.client;
        EXPECT_EQ(instance_callback_relay(0, kCbAudio, 10, as_data(&instance)), c.relay) << c.client;
    }
}

TEST(ApiRelay, WithoutAnInstanceOrCallbackNothingIsAsked) {
    // A zero data value is answered with 0 before any instance is touched, so the engine simply
    // goes on.
    EXPECT_EQ(instance_callback_relay(0, kCbIndexMark, 5, 0), 0);
    ApiInstance instance;
    // Kinds 0 and 8 still store their 5 when there is no client to ask, which the next check reads
    // back.
    for (std::int32_t kind : {0, 1, 2, 8, 12}) EXPECT_EQ(instance_callback_relay(0, kind, 5, as_data(&instance)), 0);
    EXPECT_EQ(instance.last_callback_value, 5);  // marks still count as relayed
    // An empty phoneme event is an engine failure only for a client.
    EXPECT_EQ(instance_callback_relay(0, kCbPhoneme, 0, as_data(&instance)), 0);
    EXPECT_EQ(instance.error_flags, 0u);
    ApiClient client;
    instance.user_callback = &record_api_message;
    instance.user_data = &client;
    EXPECT_EQ(instance_callback_relay(0, kCbPhoneme, 0, as_data(&instance)), 0);
    // The same empty event that left the flags at 0 above now sets 0x10, and the client gets no
    // message for it.
    EXPECT_EQ(instance.error_flags, 0x10u);
    EXPECT_TRUE(client.messages.empty());
}

// Copies the 24 bytes the relay hands over before they are released.
std::uint8_t g_event[24];
// Works as the client callback. The value is a 32-bit address, valid while the callback runs, so
// the bytes are copied here rather than the pointer kept.
std::int32_t copy_event(ZPIHandle*, std::int32_t type, std::uint32_t value, void*) {
    EXPECT_EQ(type, kApiMsgPhonemeEvent);
    std::memcpy(g_event, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(value)), sizeof g_event);
    return 1;
}

TEST(ApiRelay, APhonemeEventBecomesATwentyFourByteRecord) {
    // The event value has 32 bits, so the row is allocated with ralMemAlloc and passed through
    // region_value instead of being a local variable.
    auto* row = static_cast<PhonemeRow*>(ralMemAlloc(sizeof(PhonemeRow)));
    ASSERT_NE(row, nullptr);
    *row = PhonemeRow{{'a', '~', 0, 0}, {5, 6, 7}, 0x70000, {0x101, 2, 3, 4, 5, 6, 7, 0x1FF}};
    // One row serves both passes and is freed by the test at the end, so the relay must leave it
    // allocated.
    for (std::int32_t dialect : {0x70000, 0x70800}) {
        ApiInstance instance;
        instance.params[kIpDialect] = dialect;
        instance.user_callback = &copy_event;
        // Filled with a byte the expected record has at no unwritten position, so a callback that
        // never ran cannot pass the comparison.
        std::memset(g_event, 0xEE, sizeof g_event);
        EXPECT_EQ(instance_callback_relay(0, kCbPhoneme, static_cast<std::int32_t>(region_value(row)),
                                          as_data(&instance)),
                  0);
        // The scratch of a new instance is zero, so bytes the relay does not write, such as 22 and
        // 23, are expected to be 0.
        std::vector<std::uint8_t> expected(24, 0);
        // For 0x70800 each character of the name takes two bytes, which moves '~' from byte 1 to
        // byte 2.
        if (dialect == 0x70800) {
            expected[0] = 'a';
            expected[2] = '~';
        } else {
            expected[0] = 'a';
            expected[1] = '~';
        }
        // The code comes from the instance's dialect parameter, not from the row, which holds
        // 0x70000 in both passes.
        const std::uint32_t code = dialect == 0x70800 ? 0x70800 : 0x70000;
        std::memcpy(&expected[10], &code, 4);
        // Just the low byte of each shape value survives: 0x101 becomes 1 and 0x1FF becomes 0xFF.
        const std::uint8_t shape[8] = {1, 2, 3, 4, 5, 6, 7, 0xFF};
        std::memcpy(&expected[14], shape, 8);
        EXPECT_EQ(std::vector<std::uint8_t>(g_event, g_event + 24), expected) << dialect;
    }
    ralMemFree(row);
}

// The client's answer settles who owns the copy. After 1 it is no longer the client's and its
// address must not be read; after 3 the client keeps it and has to release it with low_free.
TEST(ApiRelay, ANamedMarkReachesTheClientAsALowCopy) {
    struct Case {
        std::int32_t client;
        bool client_keeps;
    };
    for (const Case& c : {Case{1, false}, Case{3, true}}) {
        ApiInstance instance;
        ApiClient client;
        client.otherwise = c.client;
        instance.user_callback = &record_api_message;
        instance.user_data = &client;
        char* text = region_strdup("__spd_7");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(instance_callback_relay(0, kCbNamedMark4, static_cast<std::int32_t>(region_value(text)),
                                          as_data(&instance)),
                  0);
        ASSERT_EQ(client.messages.size(), 1u);
        EXPECT_EQ(client.messages[0].type, kApiMsgNamedMark4);
        const std::uint32_t address = client.messages[0].value;
        EXPECT_NE(address, 0u);
        if (c.client_keeps) {
            EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address)), "__spd_7");
            // A kept copy leaves its address in last_callback_value, while the other case leaves
            // 0.
            EXPECT_EQ(instance.last_callback_value, static_cast<std::int32_t>(address));
            low_free(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)));
        } else {
            EXPECT_EQ(instance.last_callback_value, 0);
        }
    }
}

TEST(ApiRelay, ANamedMarkLeftForLaterKeepsItsText) {
    ApiInstance instance;
    ApiClient client;
    // The scripted answers are used up first, then `otherwise` applies: 0 for the first message, 3
    // for the repeat.
    client.answers = {0};
    instance.user_callback = &record_api_message;
    instance.user_data = &client;
    char* text = region_strdup("again");
    ASSERT_NE(text, nullptr);
    const auto value = static_cast<std::int32_t>(region_value(text));
    // After -1 the text has to stay allocated, since the engine will pass the same value again.
    EXPECT_EQ(instance_callback_relay(0, kCbNamedMark5, value, as_data(&instance)), -1);
    // The same message comes again with the same text.
    client.otherwise = 3;
    EXPECT_EQ(instance_callback_relay(0, kCbNamedMark5, value, as_data(&instance)), 0);
    ASSERT_EQ(client.messages.size(), 2u);
    const auto* copy = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(client.messages[1].value));
    EXPECT_STREQ(copy, "again");
    low_free(const_cast<char*>(copy));
}

// ---- Through the engine ----------------------------------------------------------

// Polls until the client has `count` messages of the type or the instance
// is done speaking.
void poll_until(ApiInstance* instance, const ApiClient& client, std::size_t count, std::int32_t type) {
    while (client.values_of(type).size() < count && instance_is_speaking(instance) == 1) std::this_thread::yield();
}

TEST_F(ApiInstanceTest, StopAnswerToAnIndexMarkStopsTheInstanceAndTheNextRequestWorks) {
    select_buffer();
    // The stop answer meets mark 41, so mark 42, queued behind it, must never be delivered.
    client.answers = {2};
    ASSERT_EQ(cmd_insert_index(instance->handle, 41), kZpiOk);
    ASSERT_EQ(cmd_insert_index(instance->handle, 42), kZpiOk);
    ASSERT_EQ(cmd_synthesize(instance->handle), kZpiOk);
    while (client.messages.empty()) {
        // Messages arrive from inside the poll below, so the busy flag has to be clear again each
        // time it returns.
        ASSERT_EQ(instance->busy, 0);
        instance_is_speaking(instance);
        std::this_thread::yield();
    }
    // The poll that met the stop answer reset the instance.
    EXPECT_EQ(instance->busy, 0);
    EXPECT_EQ(instance_is_speaking(instance), 0);
    EXPECT_EQ(cmd_is_busy(instance->handle), 2);
    EXPECT_EQ(instance->voice_changed, 1);
    EXPECT_EQ(client.values_of(kApiMsgIndexMark), std::vector<std::uint32_t>{41});

    ASSERT_EQ(cmd_insert_index(instance->handle, 50), kZpiOk);
    ASSERT_EQ(cmd_synthesize(instance->handle), kZpiOk);
    EXPECT_EQ(instance_wait(instance), 1);
    // Without the reset, the leftover 42 would appear between 41 and 50.
    EXPECT_EQ(client.values_of(kApiMsgIndexMark), (std::vector<std::uint32_t>{41, 50}));
    EXPECT_EQ(instance_is_speaking(instance), 0);
    EXPECT_EQ(instance->last_callback_value, 50);
}

TEST_F(ApiInstanceTest, AMessageAnsweredNotYetComesAgainAtTheNextPoll) {
    select_buffer();
    client.answers = {0};
    ASSERT_EQ(cmd_insert_index(instance->handle, 41), kZpiOk);
    ASSERT_EQ(cmd_synthesize(instance->handle), kZpiOk);
    while (client.messages.empty()) {
        EXPECT_EQ(instance_is_speaking(instance), 1);
        std::this_thread::yield();
    }
    // One more poll is enough to bring the refused mark back, as the size check after it requires.
    instance_is_speaking(instance);
    ASSERT_GE(client.messages.size(), 2u);
    EXPECT_EQ(client.messages[0].type, kApiMsgIndexMark);
    EXPECT_EQ(client.messages[1].type, kApiMsgIndexMark);
    EXPECT_EQ(client.messages[1].value, 41u);
    // Asks for three marks although two are due, so the loop runs until speech ends and a stray
    // third delivery would be recorded.
    poll_until(instance, client, 3, kApiMsgIndexMark);
    EXPECT_EQ(instance_wait(instance), 1);
    EXPECT_EQ(client.values_of(kApiMsgIndexMark), (std::vector<std::uint32_t>{41, 41}));
}

// Nothing can finish while paused, so the wait gives up at once with an error instead of blocking,
// and it must not leave the instance busy. Once the pause is lifted the same wait answers 1.
TEST_F(ApiInstanceTest, WaitingWhilePausedAnswersZeroAndSetsTheStoppedBit) {
    select_buffer();
    ASSERT_EQ(instance_set_pause(instance, 1), 1);
    EXPECT_EQ(instance_wait(instance), 0);
    EXPECT_EQ(instance->error_flags & kApiErrStopped, kApiErrStopped);
    EXPECT_EQ(instance->last_error, kApiErrStopped);
    EXPECT_EQ(instance->busy, 0);
    ASSERT_EQ(instance_set_pause(instance, 0), 1);
    EXPECT_EQ(instance_wait(instance), 1);
}

TEST_F(ApiInstanceTest, ResetEmptiesTheQueueAndMarksTheVoiceForTheNextPush) {
    // A new instance already has this flag set, so it is cleared first to prove that the reset
    // sets it.
    instance->voice_changed = 0;
    EXPECT_EQ(instance_reset(instance), 1);
    EXPECT_EQ(instance->voice_changed, 1);
    EXPECT_EQ(instance->queue_head, nullptr);
    EXPECT_EQ(instance->busy, 0);
}

}  // namespace
}  // namespace lorvana
