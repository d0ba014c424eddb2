// The two roads of a language change: the language command on the worker
// (no stop, the settings re-applied to the new engine) and cmd_set_dialect
// (a stop, then the language set-up on the client's thread), between two
// scripted languages and with the built-in one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/api_instance_test_support.h"
#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"
#include "engine/language/dialect_key.h"
#include "engine/engine_object/engine_holder.h"
#include "engine/engine_object/engine_object.h"
#include "engine/instance/param_block.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "engine/thread_test_support.h"
#include "engine/zpi_test_support.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kFirst = 0x70000;
constexpr std::uint32_t kSecond = 0x30000;   // language 3 has a cell in the table of the built-in configuration
constexpr std::uint32_t kUnknown = 0x20000;  // a cell, but no language

bool has(const std::string& texts, const char* part) { return texts.find(part) != std::string::npos; }

// A holder that a language switch does not remove, as the holder of a
// language with user dictionaries is kept.
EngineHolder* pinned_holder(LanguageTable* table, std::uint32_t code, const LanguageRecord* language) {
    EngineHolder* holder = engine_holder_make(table, code, language);
    if (holder != nullptr) holder->dictionary_count = 1;
    return holder;
}

class LanguageSwitchTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        first = pinned_holder(instance->languages(), kFirst, scripted_language());
        second = pinned_holder(instance->languages(), kSecond, second_scripted_language(kSecond));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(first->engine, nullptr);
        ASSERT_NE(second->engine, nullptr);
        ASSERT_EQ(instance->selectLanguage(kFirst), 0);
        ASSERT_EQ(instance->registerCallback(&record_event, reinterpret_cast<std::uintptr_t>(&record), 0, 0), 0);
        const OutputFormat format{2, 11025, 16};
        ASSERT_EQ(instance->setAudioOutput(buffer, sizeof(buffer), &format), 0);
        // Settings held in the block, as the worker stores them.
        param_put(&params, 0, 2);    // text mode
        param_put(&params, 11, 77);  // speed
        param_put(&params, 13, 1);   // "pp"
        param_put(&params, 16, 3);   // voice preset: not re-applied by the switch
        script().texts.clear();
        second_script().texts.clear();
    }

    // The language command, then a request with one text.
    int switchThenSpeak(std::uint32_t code, const std::string& text) {
        if (instance->setDialect(code) != 0) return -110;
        return speak({text});
    }

    bool engineFailed() const { return !record.of_kind(kCbEngineFailure).empty(); }

    EngineHolder* first = nullptr;
    EngineHolder* second = nullptr;
};

TEST_F(LanguageSwitchTest, CommandSwitchesThereAndBackAndReappliesTheSettings) {
    ASSERT_EQ(switchThenSpeak(kSecond, "segunda"), kSyncReached);
    EXPECT_EQ(instance->dialect().code, kSecond);
    EXPECT_STREQ(instance->dialect().text, "3.0");
    EXPECT_EQ(instance->engine(), second->engine);
    EXPECT_EQ(param_value(&params, kParamDialect), static_cast<std::int32_t>(kSecond));
    const std::string& b = second_script().texts;
    EXPECT_TRUE(has(b, "`ts2")) << b;
    EXPECT_TRUE(has(b, "`vs77")) << b;
    EXPECT_TRUE(has(b, "`pp1")) << b;
    EXPECT_TRUE(has(b, "`espr0 `esp1")) << b;
    EXPECT_FALSE(has(b, "`v3")) << b;
    EXPECT_FALSE(has(b, "`v1 `ts0")) << b;  // not the selection text of a new selection
    EXPECT_TRUE(has(b, "segunda")) << b;
    EXPECT_FALSE(has(script().texts, "segunda")) << script().texts;
    // The settings block itself is left as it was.
    EXPECT_EQ(param_value(&params, 11), 77);
    EXPECT_EQ(param_value(&params, 16), 3);

    script().texts.clear();
    second_script().texts.clear();
    ASSERT_EQ(switchThenSpeak(kFirst, "primeira"), kSyncReached);
    EXPECT_EQ(instance->dialect().code, kFirst);
    EXPECT_EQ(instance->engine(), first->engine);
    EXPECT_TRUE(has(script().texts, "`vs77")) << script().texts;
    EXPECT_TRUE(has(script().texts, "primeira")) << script().texts;
    EXPECT_FALSE(has(second_script().texts, "primeira"));
    EXPECT_EQ(param_value(&params, kParamDialect), static_cast<std::int32_t>(kFirst));
    EXPECT_FALSE(engineFailed());
    // Buffer output goes on at the same rate.
    EXPECT_EQ(instance->outputFormat().rate, 11025);
}

TEST_F(LanguageSwitchTest, TheInputBeforeTheSwitchIsFinishedInTheOldLanguage) {
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("antes", 5, 0), 0);
    ASSERT_EQ(instance->setDialect(kSecond), 0);
    ASSERT_EQ(instance->addText("depois", 6, 0), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_TRUE(has(script().texts, "antes")) << script().texts;
    EXPECT_FALSE(has(script().texts, "depois"));
    EXPECT_TRUE(has(second_script().texts, "depois")) << second_script().texts;
    EXPECT_EQ(instance->pendingCount(), 0);
    EXPECT_EQ(instance->isBusy(), 0u);
}

TEST_F(LanguageSwitchTest, DialectThreeTakesTheFirstUsableDialect) {
    ASSERT_EQ(switchThenSpeak(kSecond | 3, "tres"), kSyncReached);
    EXPECT_EQ(instance->dialect().code, kSecond);
    EXPECT_STREQ(instance->dialect().text, "3.0");
    EXPECT_EQ(instance->engine(), second->engine);
    EXPECT_TRUE(has(second_script().texts, "tres"));

    DialectKey key = dialect_key_of(kSecond | 3);
    EXPECT_EQ(instance->resolveDialect(&key), 1);
    EXPECT_EQ(key.code, kSecond);
    key = dialect_key_of(kUnknown | 3);
    EXPECT_EQ(instance->resolveDialect(&key), 0);
    EXPECT_EQ(key.code, kUnknown | 3);
    key = dialect_key_of(kSecond | 1);  // no such dialect in the table
    EXPECT_EQ(instance->resolveDialect(&key), 0);
}

TEST_F(LanguageSwitchTest, AnUnknownCodeIsNotRefusedAndKeepsTheCurrentDialect) {
    for (const std::uint32_t code : {kUnknown, kUnknown | 3, 0x1F0000u}) {
        script().texts.clear();
        ASSERT_EQ(switchThenSpeak(code, "mesma"), kSyncReached) << std::hex << code;
        EXPECT_EQ(instance->dialect().code, kFirst);
        EXPECT_EQ(instance->engine(), first->engine);
        EXPECT_EQ(param_value(&params, kParamDialect), static_cast<std::int32_t>(kFirst));
        EXPECT_TRUE(has(script().texts, "`vs77")) << script().texts;  // the same engine, set up again
        EXPECT_TRUE(has(script().texts, "mesma")) << script().texts;
    }
    EXPECT_FALSE(engineFailed());
}

TEST_F(LanguageSwitchTest, AVariantOnlyChangesTheCode) {
    ASSERT_EQ(switchThenSpeak(kFirst | 0x100, "variante"), kSyncReached);
    EXPECT_EQ(instance->dialect().code, kFirst | 0x100);
    EXPECT_STREQ(instance->dialect().text, "7.0");
    EXPECT_EQ(instance->engine(), first->engine);
    EXPECT_FALSE(has(script().texts, "`vs77")) << script().texts;
    EXPECT_TRUE(has(script().texts, "variante"));
}

// The new engine's first flush fills the output buffer while the switch
// holds the instance mutex, so the worker waits in a synchronous send; a
// stop from the client must still get through. (The stop runs on a thread
// of its own so that a hang fails the test instead of stalling it.)
TEST_F(LanguageSwitchTest, AStopGetsThroughWhileTheSwitchWaitsForTheClient) {
    second_script().samples = 600;
    second_script().samples_entry = kEntryFlush;
    ASSERT_EQ(instance->setDialect(kSecond), 0);
    for (int i = 0; i < 10000 && mailbox.queued() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(mailbox.queued(), 0u);

    std::atomic<bool> stopped{false};
    std::int32_t status = -100;
    std::thread stopper([&] {
        status = instance->stopSpeech();
        stopped.store(true);
    });
    for (int i = 0; i < 10000 && !stopped.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool got_through = stopped.load();
    // Unblock a hung worker, so the test can end either way.
    while (!stopped.load()) {
        instance->queryState();
        std::this_thread::yield();
    }
    stopper.join();
    ASSERT_TRUE(got_through);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(instance->dialect().code, kSecond);
    EXPECT_EQ(instance->isBusy(), 0u);
    EXPECT_EQ(instance->pendingCount(), 0);
    second_script().samples = 0;
    EXPECT_EQ(switchThenSpeak(kFirst, "depois"), kSyncReached);
    EXPECT_TRUE(has(script().texts, "depois"));
}

// The current language's holder is removed by the switch: a key without an
// engine makes the current dialect's holder again, from its registered
// record (the built-in language here, no longer the scripted one).
TEST_F(InstanceTest, AnUnknownCodeMakesTheCurrentHolderAgainWhenItWasRemoved) {
    select();
    const int starts = script().calls[kEntryStart];
    ASSERT_EQ(instance->setDialect(kUnknown), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(instance->dialect().code, kFirst);
    EXPECT_EQ(script().calls[kEntryStart], starts);  // the scripted engine was not started again
    auto* holder = dynamic_cast<EngineHolder*>(language_table_get(instance->languages(), kFirst));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(instance->engine(), holder->engine);
}

// ---- cmd_set_dialect ----------------------------------------------------------

class SetDialectTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_script();
        void* memory = ralMemAlloc(sizeof(ZPIHandle));
        ASSERT_NE(memory, nullptr);
        handle = new (memory) ZPIHandle(kUnknown);  // made without a dialect
        ASSERT_NE(handle->instance, nullptr);
        first = pinned_holder(handle->instance->languages(), kFirst, scripted_language());
        second = pinned_holder(handle->instance->languages(), kSecond, second_scripted_language(kSecond));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(cmd_set_dialect(handle, kFirst), kZpiOk);
        ASSERT_EQ(cmd_register_callback(handle, &record_event, reinterpret_cast<std::uintptr_t>(&record), 0, 0),
                  kZpiOk);
        const OutputFormat format{2, 11025, 16};
        ASSERT_EQ(cmd_set_audio_output(handle, buffer, sizeof(buffer), &format), kZpiOk);
        record.buffer = buffer;
        param_put(&handle->params, 11, 77);
        param_put(&handle->params, 4, 1);
        script().texts.clear();
        second_script().texts.clear();
    }
    void TearDown() override {
        if (handle != nullptr) cmd_destroy(handle);
        reset_script();
    }

    int speak(const char* text) {
        if (cmd_add_text(handle, text, static_cast<std::int32_t>(std::string(text).size()), 0, 0, 0) != 0) return -1;
        if (cmd_synthesize(handle) != 0) return -2;
        return cmd_wait(handle);
    }
    std::uint32_t heldCode() const { return static_cast<const DialectKey*>(handle->params.owned_block)->code; }

    ZPIHandle* handle = nullptr;
    EngineHolder* first = nullptr;
    EngineHolder* second = nullptr;
    std::int16_t buffer[512] = {};
    ClientRecord record;
};

TEST_F(SetDialectTest, SelectsThereAndBackWithTheSelectionTextAndNoReapply) {
    struct Step {
        std::uint32_t code;
        Script* engine_script;
        Script* other_script;
        const char* text;
    };
    const Step steps[] = {{kSecond, &second_script(), &script(), "segunda"},
                          {kFirst, &script(), &second_script(), "primeira"}};
    for (const Step& step : steps) {
        script().texts.clear();
        second_script().texts.clear();
        ASSERT_EQ(cmd_set_dialect(handle, step.code), kZpiOk);
        EXPECT_EQ(handle->instance->dialect().code, step.code);
        EXPECT_EQ(heldCode(), step.code);
        std::int32_t value = 0;
        ASSERT_EQ(cmd_get_param(handle, 0, 2, &value), kZpiOk);
        EXPECT_EQ(value, static_cast<std::int32_t>(step.code));
        ASSERT_EQ(cmd_get_param(handle, 0, 4, &value), kZpiOk);
        EXPECT_EQ(value, 0);  // the selection resets the control value
        EXPECT_EQ(param_value(&handle->params, 11), 77);  // kept in the block, not sent
        ASSERT_EQ(speak(step.text), kSyncReached);
        const std::string& texts = step.engine_script->texts;
        EXPECT_TRUE(has(texts, "`v1 `ts0 `da0 `ty1 `pp0")) << texts;
        EXPECT_FALSE(has(texts, "`vs77")) << texts;
        EXPECT_FALSE(has(texts, "`espr0 `esp1")) << texts;
        EXPECT_TRUE(has(texts, step.text)) << texts;
        EXPECT_FALSE(has(step.other_script->texts, step.text));
        param_put(&handle->params, 4, 1);
    }
}

TEST_F(SetDialectTest, DialectThreeIsNotResolvedBySelection) {
    EXPECT_EQ(cmd_set_dialect(handle, kSecond | 3), kZpiNoEngine);
    EXPECT_EQ(handle->instance->engine(), nullptr);
}

// An unknown code answers -14 and leaves the instance with no engine and
// dialect 0; the block keeps the last selected code, the handle the key
// asked for. Texts are then dropped, requests still complete, and a later
// selection works again.
TEST_F(SetDialectTest, AnUnknownCodeAnswersMinusFourteenAndLeavesNoEngine) {
    EXPECT_EQ(cmd_set_dialect(handle, kUnknown), kZpiNoEngine);
    EXPECT_EQ(handle->instance->engine(), nullptr);
    EXPECT_EQ(handle->instance->dialect().code, 0u);
    EXPECT_EQ(heldCode(), kUnknown);
    std::int32_t value = 0;
    ASSERT_EQ(cmd_get_param(handle, 0, 2, &value), kZpiOk);
    EXPECT_EQ(value, static_cast<std::int32_t>(kFirst));
    EXPECT_EQ(speak("perdida"), kSyncReached);
    EXPECT_FALSE(has(script().texts, "perdida"));
    EXPECT_FALSE(has(second_script().texts, "perdida"));

    ASSERT_EQ(cmd_set_dialect(handle, kSecond), kZpiOk);
    EXPECT_EQ(speak("volta"), kSyncReached);
    EXPECT_TRUE(has(second_script().texts, "volta"));
}

// Each cycle makes the first language's engine (on the test thread, while
// the worker is idle), switches to it and away again, which removes its
// holder and ends the engine; none of it stays behind.
TEST(LanguageSwitchMemory, HundredSwitchesLeaveTheArenaAsTheyFoundIt) {
    // The arena is the process's: a thread of an earlier test that is still
    // ending gives its frame stack back, and the census must not see that.
    test::settled_thread_count();
    reset_script();
    CallbackMailbox mailbox;
    ParamBlock params;
    ZPIInstance* instance = zpi_instance_new(&mailbox, &params, 0);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(pinned_holder(instance->languages(), kSecond, second_scripted_language(kSecond)), nullptr);
    ASSERT_EQ(instance->selectLanguage(kSecond), 0);
    std::int16_t buffer[512];
    const OutputFormat format{2, 11025, 16};
    ASSERT_EQ(instance->setAudioOutput(buffer, sizeof(buffer), &format), 0);
    auto cycle = [&] {
        return engine_holder_make(instance->languages(), kFirst, scripted_language()) != nullptr &&
               instance->setDialect(kFirst) == 0 && instance->addText("abc", 3, 0) == 0 &&
               instance->setDialect(kSecond) == 0 && instance->synthesize() == 0 && instance->wait() == kSyncReached;
    };
    // The worker may still hold the last command message when the wait
    // returns; a stop waits until it has let go.
    ASSERT_TRUE(cycle());
    ASSERT_EQ(instance->stopSpeech(), 0);
    const ArenaCensus before = arena_census();
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(cycle()) << i;  // 100 switches
    ASSERT_EQ(instance->stopSpeech(), 0);
    const ArenaCensus after = arena_census();
    // The blocks are counted exactly; their sizes only nearly: a block that
    // first fit finds in a hole keeps the hole's unsplit rest, so the same
    // allocation (the romanizer host keeps its last output) may come back
    // 16 or 32 bytes larger or smaller as the worker's timing moves the
    // holes. One block kept per cycle would be 50 blocks and 800 bytes.
    EXPECT_EQ(after.used_blocks, before.used_blocks);
    const std::int64_t grown = static_cast<std::int64_t>(after.used_bytes) - static_cast<std::int64_t>(before.used_bytes);
    EXPECT_LT(grown < 0 ? -grown : grown, 50 * 16 / 2) << before.used_bytes << " then " << after.used_bytes;
    EXPECT_EQ(language_table_get(instance->languages(), kFirst), nullptr);
    EXPECT_EQ(instance->dialect().code, kSecond);
    instance->destroy(1);
    reset_script();
}

// The same with the built-in language, whose engine the switch itself
// makes and starts again each time it comes back to it.
TEST(LanguageSwitchMemory, HundredSwitchesWithTheBuiltInLanguage) {
    reset_script();
    CallbackMailbox mailbox;
    ParamBlock params;
    ZPIInstance* instance = zpi_instance_new(&mailbox, &params, 0);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(pinned_holder(instance->languages(), kSecond, second_scripted_language(kSecond)), nullptr);
    ASSERT_EQ(instance->selectLanguage(kFirst), 0);
    auto cycle = [&] {
        return instance->setDialect(kSecond) == 0 && instance->addText("abc", 3, 0) == 0 &&
               instance->setDialect(kFirst) == 0 && instance->synthesize() == 0 && instance->wait() == kSyncReached;
    };
    ASSERT_TRUE(cycle());
    ASSERT_EQ(instance->stopSpeech(), 0);
    const std::uint64_t before = arena_census().used_bytes;
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(cycle()) << i;
    ASSERT_EQ(instance->stopSpeech(), 0);
    // The built-in program's run-time pools may trade a small block or two
    // for others depending on timing; a leak of even one 16-byte block per
    // cycle would add 800 bytes.
    EXPECT_LT(arena_census().used_bytes, before + 50 * 16 / 2);
    EXPECT_EQ(instance->dialect().code, kFirst);
    EXPECT_NE(instance->engine(), nullptr);
    EXPECT_TRUE(has(second_script().texts, "abc"));
    instance->destroy(1);
    reset_script();
}

// ---- The front-end API's parameter 9 --------------------------------------------

// An unknown code is refused on the client's side; nothing reaches the
// engine, whose dialect stays, also after a push.
TEST_F(ApiInstanceTest, ParameterNineRefusesAnUnknownCode) {
    for (const std::uint32_t code : {kUnknown, kSecond, kFirst | 3}) {
        EXPECT_EQ(instance_set_param(instance, 9, static_cast<std::int32_t>(code)), -1) << std::hex << code;
        EXPECT_EQ(instance_get_param(instance, 9), static_cast<std::int32_t>(kFirst));
    }
    EXPECT_EQ(instance_push_changed(instance), 1);
    // What the push posted is handled before the dialect is read.
    ASSERT_EQ(cmd_synthesize(instance->handle), kZpiOk);
    ASSERT_EQ(cmd_wait(instance->handle), kSyncReached);
    std::int32_t dialect = 0;
    ASSERT_EQ(cmd_get_param(instance->handle, 0, 2, &dialect), kZpiOk);
    EXPECT_EQ(dialect, static_cast<std::int32_t>(kFirst));
    EXPECT_EQ(instance_set_param(instance, 9, static_cast<std::int32_t>(kFirst)), static_cast<std::int32_t>(kFirst));
}

}  // namespace
}  // namespace lorvana::test
