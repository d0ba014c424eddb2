/*
 * Tests an instance's life cycle and the state around it: creation from defaults, switching
 * between device and buffer output, restoring defaults, refusal while busy, error bits, and the
 * rate and dialect lookups. Output switches are checked on both sides, through the instance's
 * fields and through the number of devices open in the shared cache. A failed switch must leave
 * the earlier output fully in place. Behaviour that depends on environment variables is tested in
 * pairs, where a parent sets the variable and reruns a child test in a process of its own.
 */
#include "engine/api/api_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/api_instance_test_support.h"
#include "engine/devices/audio_device_thread.h"
#include "engine/instance/command_interface.h"
#include "engine/engine_object/engine_object.h"
#include "engine/instance/instance_shared_setup.h"
#include "engine/instance/zpi_instance.h"
#include "filters/filter_manager.h"
#include "filters/heteronym_filter.h"
#include "rules/runtime/rerun_child.h"

namespace lorvana {
namespace {

using test::ApiInstanceTest;

// Counts the devices held by the cache all instances share. No cache counts as 0, so the tests can
// use this to show that a device was released.
std::uint32_t open_devices() {
    AudioDeviceCache* cache = shared_device_cache();
    return cache == nullptr ? 0 : cache->cache().count();
}

// Pins down the whole starting state, which many other tests here rely on without setting it up.
TEST_F(ApiInstanceTest, CreationTakesTheDefaultsAndOpensDeviceOutput) {
    EXPECT_EQ(instance->output_mode, kOutputDevice);
    EXPECT_STREQ(instance->output_name, "0");
    EXPECT_EQ(open_devices(), 1u);
    struct Expected {
        std::int32_t index;
        std::int32_t value;
    };
    const Expected expected[] = {{0, 0},  {1, 0},       {2, 0},   {3, 1},     {5, 1},  {7, 0},   {8, 0},
                                 {9, 0x70000}, {10, 1}, {12, 0},  {13, 10},   {14, 2200}, {15, 0}, {16, 2200},
                                 {32, 0}, {33, 1},      {34, 1}};
    for (const Expected& e : expected) EXPECT_EQ(instance_get_param(instance, e.index), e.value) << e.index;
    EXPECT_EQ(instance->params[kIpVoice], 1);
    // The pushed copies start equal to the parameters, so the two change flags checked next are
    // what mark the voice and engine table as still to be sent.
    for (int i = 0; i < kInstanceParamCount; ++i) EXPECT_EQ(instance->pushed_params[i], instance->params[i]) << i;
    EXPECT_EQ(instance->voice_changed, 1);
    EXPECT_EQ(instance->engine_table_changed, 1);
    EXPECT_STREQ(instance->active_voice.name, "Adult Male 1");
    EXPECT_EQ(std::memcmp(&instance->active_voice, &instance->pushed_voice, sizeof(VoiceSlot)), 0);
    for (int v = 0; v < 8; ++v) {
        const VoiceSlot& user = instance->user_voices[v];
        EXPECT_STREQ(user.name, "User-Defined");
        // User slots count from 0 and presets from 1, so slot 0 starts with the values of preset 1
        // and slot 7 with those of preset 8. The name is not taken from the preset.
        EXPECT_EQ(std::memcmp(user.params, voice_global_preset(0x70000, v + 1)->params, sizeof user.params), 0);
    }
    EXPECT_NE(instance->filter_manager, nullptr);
    EXPECT_NE(instance->code_converter, nullptr);
    EXPECT_EQ(instance->error_flags, 0u);
    EXPECT_EQ(instance->busy, 0);
}

TEST(ApiInstanceCreation, RefusesAnUnregisteredDialectAndMakesTheDefault) {
    engine_global_init();
    // An unregistered dialect gives a null pointer instead of an instance in some default
    // language.
    EXPECT_EQ(instance_create_for_dialect(0x10000), nullptr);
    ApiInstance* instance = instance_create_default();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance_get_param(instance, 9), 0x70000);
    EXPECT_EQ(instance_delete(instance), 0);
    // Deleting the instance also has to close the device opened at creation, or the count would
    // stay at 1.
    EXPECT_EQ(open_devices(), 0u);
    EXPECT_EQ(instance_delete(nullptr), 0);
}

TEST_F(ApiInstanceTest, BufferOutputNeedsACallbackAndLeavesNoDeviceThread) {
    // Refused because no callback is registered yet: the client would never learn that its buffer
    // had been filled. The device output stays selected.
    EXPECT_EQ(instance_set_output_buffer(instance, kSamples, samples), 0);
    EXPECT_EQ(instance->output_mode, kOutputDevice);
    select_buffer();
    EXPECT_EQ(instance->output_mode, kOutputBuffer);
    EXPECT_EQ(instance->output_buffer, samples);
    EXPECT_EQ(instance->output_samples, kSamples);
    // Changing to the buffer closes the device, so none may remain in the cache.
    EXPECT_EQ(open_devices(), 0u);
    EXPECT_EQ(instance->handle->instance->outputFormat().rate, 11025);
}

// The new buffer and count must not be stored when the engine refuses them, since later audio
// would then go to `other` with a wrong length.
TEST_F(ApiInstanceTest, AFailedBufferSelectionKeepsThePreviousOutput) {
    select_buffer();
    std::int16_t other[16] = {};
    // A negative count gives no valid byte length.
    EXPECT_EQ(instance_set_output_buffer(instance, -5, other), 0);
    EXPECT_EQ(instance->output_mode, kOutputBuffer);
    EXPECT_EQ(instance->output_buffer, samples);
    EXPECT_EQ(instance->output_samples, kSamples);
    EXPECT_STREQ(instance->output_name, "0");
    EXPECT_EQ(instance->last_error, 0x80u);  // the command interface's -3
}

TEST_F(ApiInstanceTest, ANullBufferGoesBackToDeviceOutputAtTheDefaultRate) {
    select_buffer();
    // Set to something other than the default, so that the 1 expected below must come from the
    // switch itself.
    instance->params[kIpOutputRate] = 2;
    EXPECT_EQ(instance_set_output_buffer(instance, 0, nullptr), 1);
    EXPECT_EQ(instance->output_mode, kOutputDevice);
    EXPECT_EQ(instance->params[kIpOutputRate], 1);
    EXPECT_EQ(instance->output_buffer, nullptr);
    EXPECT_EQ(open_devices(), 1u);
}

// The device number is kept as text, and a negative number is written as "0". When opening fails,
// the previous name returns, so "5" must not be left behind.
TEST_F(ApiInstanceTest, DeviceSelectionWritesTheNumberAndRestoresOnFailure) {
    EXPECT_EQ(instance_set_output_device(instance, 3), 1);
    EXPECT_STREQ(instance->output_name, "3");
    EXPECT_EQ(instance_set_output_device(instance, -7), 1);
    EXPECT_STREQ(instance->output_name, "0");
    // Written directly, as instance_set_param would refuse a 7. It makes the next open fail after
    // a valid device number was given.
    instance->params[kIpOutputRate] = 7;  // neither an index nor a rate
    EXPECT_EQ(instance_set_output_device(instance, 5), 0);
    EXPECT_STREQ(instance->output_name, "0");
}

TEST_F(ApiInstanceTest, RestoreDefaultsOpensTheDeviceClearsErrorsAndMakesAFreshEngine) {
    select_buffer();
    // A parameter, the active voice, the output and the error fields are all moved off their
    // defaults first, so each check below proves a real change.
    ASSERT_EQ(instance_set_param(instance, 2, 3), 0);
    ASSERT_EQ(voice_copy(instance, 2, 0), 1);
    instance->error_flags = 0x30;
    instance->last_error = 0x20;
    EngineObject* before = instance->handle->instance->engine();
    ASSERT_NE(before, nullptr);
    before->AddRef();  // keeps its memory, so a new engine cannot share its address
    EXPECT_EQ(instance_restore_defaults(instance), 1);
    EngineObject* after = instance->handle->instance->engine();
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // Gives back the reference taken above, now that the two addresses have been compared.
    before->Release();
    EXPECT_EQ(instance->output_mode, kOutputDevice);
    EXPECT_EQ(open_devices(), 1u);
    EXPECT_EQ(instance->error_flags, 0u);
    EXPECT_EQ(instance->last_error, 0u);
    EXPECT_EQ(instance->busy, 0);
    EXPECT_EQ(instance_get_param(instance, 2), 0);
    EXPECT_EQ(instance->params[kIpVoice], 1);
    EXPECT_STREQ(instance->active_voice.name, "Adult Male 1");
    EXPECT_EQ(instance->voice_changed, 1);
}

// With a user dictionary present for the language, the restore has to keep the same engine object,
// in contrast to the test above.
TEST_F(ApiInstanceTest, RestoreDefaultsKeepsTheEngineOfALanguageWithUserDictionaries) {
    UserDictionaryHandle* dictionary = nullptr;
    ASSERT_EQ(cmd_new_dictionary(instance->handle, kDialect, &dictionary), kZpiOk);
    EngineObject* before = instance->handle->instance->engine();
    EXPECT_EQ(instance_restore_defaults(instance), 1);
    EXPECT_EQ(instance->handle->instance->engine(), before);
    EXPECT_EQ(cmd_delete_dictionary(instance->handle, dictionary), kZpiOk);
}

// The flag is set by hand to stand for a call already in progress. The refusal value depends on
// the call: parameter setters answer -1, while the others answer 0.
TEST_F(ApiInstanceTest, EveryBlockingOperationRefusesWhileBusy) {
    instance->busy = 1;
    EXPECT_EQ(instance_set_param(instance, 2, 1), -1);
    EXPECT_EQ(instance_set_output_device(instance, 0), 0);
    EXPECT_EQ(instance_set_output_buffer(instance, kSamples, samples), 0);
    EXPECT_EQ(instance_synthesize_output(instance, 64, nullptr), 0);
    EXPECT_EQ(instance_reset(instance), 0);
    EXPECT_EQ(instance_is_speaking(instance), 0);
    EXPECT_EQ(instance_wait(instance), 0);
    EXPECT_EQ(instance_set_pause(instance, 1), 0);
    EXPECT_EQ(instance_restore_defaults(instance), 0);
    EXPECT_EQ(instance_test_phrase(instance), 0);
    EXPECT_EQ(voice_copy(instance, 1, 0), 0);
    EXPECT_EQ(voice_set_param(instance, 0, 1, 5), -1);
    EXPECT_EQ(voice_set_name(instance, 9, "x"), 0);
    EXPECT_EQ(instance_reserved_checked_1(instance), 0);
    instance_register_callback(instance, &test::record_api_message, &client);
    // Registration has no result to check, so the refusal shows in the callback still being null.
    EXPECT_EQ(instance->user_callback, nullptr);
    // If this went through, the checks that follow would read freed memory.
    EXPECT_EQ(instance_delete(instance), 0);  // refused: the instance stays
    EXPECT_EQ(instance->error_flags, kApiErrBusy);
    EXPECT_EQ(instance->last_error, kApiErrBusy);
    // Reading a parameter is not blocked, and the value shows that the refused set at the top
    // stored nothing.
    EXPECT_EQ(instance_get_param(instance, 2), 0);
    EXPECT_EQ(instance->busy, 1);
    // Cleared again because a busy instance refuses to be deleted.
    instance->busy = 0;
}

TEST(ApiInstanceErrors, StatusToErrorBits) {
    struct Case {
        std::int32_t status;
        std::uint32_t bit;
    };
    // Several statuses share one bit: -3, -6, -7 and -8 all give 0x80. Others, such as -18 and
    // -12, give none, and neither do 0 and positive values.
    const Case cases[] = {
        {-22, 0},      {-21, 0x4000}, {-20, 0},  {-19, 0},   {-18, 0},    {-17, 0},   {-16, 0x20}, {-15, 0x10},
        {-14, 0x4000}, {-13, 0x200},  {-12, 0},  {-11, 0},   {-10, 0},    {-9, 0x100}, {-8, 0x80}, {-7, 0x80},
        {-6, 0x80},    {-5, 0x20},    {-4, 0x20}, {-3, 0x80}, {-2, 0x2},  {-1, 0x1},  {0, 0},      {4, 0},
    };
    ApiInstance instance;
    for (const Case& c : cases) {
        EXPECT_EQ(status_error_bit(c.status), c.bit) << c.status;
        // The seeded bit tells adding from replacing. Status -13 turns the flags into 0x8200 and
        // last_error into 0x200, while -12 has no bit and leaves both at 0x8000.
        instance.error_flags = 0x8000;
        instance.last_error = 0x8000;
        EXPECT_EQ(instance_set_error(c.status, &instance), c.status);
        EXPECT_EQ(instance.error_flags, 0x8000 | c.bit) << c.status;
        EXPECT_EQ(instance.last_error, c.bit != 0 ? c.bit : 0x8000u) << c.status;
    }
    // The status is passed through even without an instance, so callers can return the result
    // directly.
    EXPECT_EQ(instance_set_error(-3, nullptr), -3);
}

TEST(ApiInstanceErrors, FlagsAccumulate) {
    ApiInstance instance;
    instance_set_error(-13, &instance);
    instance_set_error(-1, &instance);
    // The flags hold both bits, 0x200 and 0x1, while last_error holds just the later one.
    EXPECT_EQ(instance.error_flags, 0x201u);
    EXPECT_EQ(instance.last_error, 0x1u);
}

// ---- The heteronym filter of creation, decided by QLM_HETERO ----------------

TEST(ApiInstanceHeteronymChild, Registered) {
    // Skipped in a normal run, because the test ends by leaving the process and would cut off the
    // tests after it.
    if (!test::in_rerun()) GTEST_SKIP();
    engine_global_init();
    ApiInstance* instance = instance_create_for_dialect(0x70000);
    ASSERT_NE(instance, nullptr);
    // Being set is what counts; the variable's value is not looked at.
    const bool want = std::getenv("QLM_HETERO") != nullptr;
    char description[256] = {};
    cmd_filter_description(instance->handle, 0, kHeteronymFilterIndex, description);
    EXPECT_EQ(std::string(description) == kHeteronymFilterDescription, want) << description;
    // Registration and activation are checked separately, since a filter could be listed without
    // being active.
    EXPECT_EQ(filter_active(instance->filter_manager, 0, kHeteronymFilterIndex) != 0, want);
    instance_delete(instance);
    // Leaves at once with the result as exit code, so nothing else runs in the child.
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(ApiInstanceHeteronym, CreationRegistersTheFilterOnlyWhenAskedTo) {
    // Set before the child starts, so that the child finds it in its environment from the
    // beginning.
    setenv("QLM_HETERO", "on", 1);
    const std::string on = test::rerun_alone("ApiInstanceHeteronymChild.Registered", nullptr);
    unsetenv("QLM_HETERO");
    EXPECT_EQ(on.find("<child failed>"), std::string::npos) << on;
    const std::string off = test::rerun_alone("ApiInstanceHeteronymChild.Registered", nullptr);
    EXPECT_EQ(off.find("<child failed>"), std::string::npos) << off;
}

// ---- The effective output rate, decided once per process by QLM_UPSAMPLE -----

TEST(OutputRateChild, Effective) {
    if (!test::in_rerun()) GTEST_SKIP();
    // Upsampling is on unless the variable exists, the reverse of the heteronym switch.
    const bool upsampling = std::getenv("QLM_UPSAMPLE") == nullptr;
    struct Case {
        std::int32_t rate;
        std::int32_t upsampled;
        std::int32_t kept;
    };
    // With upsampling, 22050, 44100 and 48000 all come down to 11025. Without it rates stay as
    // they are, except that 48000 gives 0. An unlisted rate such as 10000 gives 0 either way.
    const Case cases[] = {{22050, 11025, 22050}, {48000, 11025, 0}, {44100, 11025, 44100}, {10000, 0, 0},
                          {8000, 8000, 8000},    {11025, 11025, 11025}, {7999, 0, 0},      {48001, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(output_rate_effective(c.rate), upsampling ? c.upsampled : c.kept) << c.rate;
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

// The choice is made once per process, so one process could not see both settings; each gets its
// own child.
TEST(OutputRate, EffectiveWithAndWithoutUpsampling) {
    const std::string on = test::rerun_alone("OutputRateChild.Effective", nullptr);
    EXPECT_EQ(on.find("<child failed>"), std::string::npos) << on;
    setenv("QLM_UPSAMPLE", "none", 1);
    const std::string off = test::rerun_alone("OutputRateChild.Effective", nullptr);
    unsetenv("QLM_UPSAMPLE");
    EXPECT_EQ(off.find("<child failed>"), std::string::npos) << off;
}

TEST(OutputRate, ValuesAndAvailability) {
    // The order is part of the contract, as clients select by index, and it is not ascending:
    // 16000 stands at index 3, after 22050.
    const std::uint32_t values[] = {8000, 11025, 22050, 16000, 32000, 44100, 48000};
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(output_rate_value(i), values[i]);
    EXPECT_EQ(output_rate_value(7), 0u);
    // Numbers from 7 to 7999 are neither an index nor a rate. From 8000 to 48000 the number is
    // taken as the rate itself, with both ends included.
    EXPECT_EQ(output_rate_value(7999), 0u);
    EXPECT_EQ(output_rate_value(8000), 8000u);
    EXPECT_EQ(output_rate_value(48000), 48000u);
    EXPECT_EQ(output_rate_value(48001), 0u);
    for (std::int32_t i = 0; i <= 6; ++i) EXPECT_EQ(output_rate_available(i), 1) << i;
    EXPECT_EQ(output_rate_available(7), 0);
    EXPECT_EQ(output_rate_available(22050), 1);
    EXPECT_EQ(output_rate_available(50000), 0);
    // A negative number must be refused as it is, not wrapped into a large unsigned rate.
    EXPECT_EQ(output_rate_available(-1), 0);
}

TEST(DialectAvailable, OnlyTheBuiltInDialect) {
    EXPECT_EQ(dialect_available(0x70000), 1);
    // Near misses on either side of 0x70000 are included, so a match on part of the code would
    // fail here.
    for (std::uint32_t code : {0x70100u, 0x70001u, 0x60000u, 0x0u}) EXPECT_EQ(dialect_available(code), 0) << code;
}

}  // namespace
}  // namespace lorvana
