/*
 * Exercises parameter reads and writes on an instance, the process-wide defaults new instances
 * start from, and the push that carries settings to the engine. A set changes the client-side
 * value and normally answers the old one, with -1 for a refusal. Settings are held beside a pushed
 * copy, and instance_push_changed compares the two, posts the differences and updates the copy.
 * The push tests therefore push once to settle a new instance before they count posted commands.
 */
#include <gtest/gtest.h>

#include "engine/api_instance_test_support.h"
#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"

namespace lorvana {
namespace {

using test::ApiInstanceTest;

// The value read or set is the opposite of what params[3] holds: setting 0 stores 1. The answered
// old value is inverted as well, so the first set answers 1 while the stored value was 0.
TEST_F(ApiInstanceTest, ParameterThreeIsStoredInverted) {
    EXPECT_EQ(instance_get_param(instance, 3), 1);
    EXPECT_EQ(instance_set_param(instance, 3, 0), 1);
    EXPECT_EQ(instance->params[3], 1);
    EXPECT_EQ(instance_get_param(instance, 3), 0);
    EXPECT_EQ(instance_set_param(instance, 3, 1), 0);
    EXPECT_EQ(instance->params[3], 0);
    EXPECT_EQ(instance_get_param(instance, 3), 1);
    EXPECT_EQ(instance_set_param(instance, 3, 2), -1);
}

// Covers indexes that cannot be set and values outside a parameter's range. The whole array is
// compared afterwards, so a refusal that wrote to a neighbouring entry would be caught too.
TEST_F(ApiInstanceTest, RefusedIndexesAndValuesChangeNothing) {
    struct Case {
        std::int32_t index;
        std::int32_t value;
    };
    // Several values sit one past the limit: 2 takes 3 but not 4, 4 takes 100 but not 101, and 33
    // takes 2 but not 3.
    const Case refused[] = {{11, 1}, {17, 1}, {17, 0}, {18, 0}, {31, 0}, {35, 0}, {-1, 0}, {0, 2},  {2, 4},
                            {4, 101}, {7, -1}, {10, 2}, {13, 1}, {14, 219}, {16, 0}, {32, 2}, {33, 3}, {34, 2},
                            {9, 0x70100}, {9, 0x10000}};
    std::int32_t params[kInstanceParamCount];
    for (int i = 0; i < kInstanceParamCount; ++i) params[i] = instance->params[i];
    for (const Case& c : refused) EXPECT_EQ(instance_set_param(instance, c.index, c.value), -1) << c.index;
    for (int i = 0; i < kInstanceParamCount; ++i) EXPECT_EQ(instance->params[i], params[i]) << i;
    for (std::int32_t index : {11, 17, 18, 31, 35, -1}) EXPECT_EQ(instance_get_param(instance, index), -1) << index;
    EXPECT_EQ(instance_get_param(nullptr, 0), -1);
    EXPECT_EQ(instance_set_param(nullptr, 0, 0), -1);
}

// Each row sets one index once on the same instance, so `old` is the value the instance was
// created with. Dialect 0x70000 is set to itself and still answers as a normal change.
TEST_F(ApiInstanceTest, SetAnswersTheOldValue) {
    struct Case {
        std::int32_t index;
        std::int32_t value;
        std::int32_t old;
    };
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 3, 0}, {4, 100, 0}, {6, 7, 0},   {7, 1, 0},    {8, 1, 0},
                          {10, 0, 1}, {12, 1, 0}, {32, 1, 0}, {33, 2, 1}, {34, 0, 1}, {9, 0x70000, 0x70000}};
    for (const Case& c : cases) {
        EXPECT_EQ(instance_set_param(instance, c.index, c.value), c.old) << c.index;
        EXPECT_EQ(instance_get_param(instance, c.index), c.value) << c.index;
    }
}

// Parameters 13 and 14 break the usual pattern: success answers 0, not the old value. Setting one
// in buffer mode stores it without switching the output back to the device.
TEST_F(ApiInstanceTest, DeviceValuesAnswerZeroAndStoreInEveryMode) {
    EXPECT_EQ(instance_set_param(instance, 13, 20), 0);
    EXPECT_EQ(instance_get_param(instance, 13), 20);
    select_buffer();
    EXPECT_EQ(instance_set_param(instance, 14, 3000), 0);
    EXPECT_EQ(instance_get_param(instance, 14), 3000);
    EXPECT_EQ(instance->output_mode, kOutputBuffer);
}

TEST_F(ApiInstanceTest, TheRateReopensTheOutputOrStays) {
    select_buffer();
    // Parameter 5 takes an index or a rate in hertz, and keeps whichever form it was given. Index
    // 0 opens the output at 8000, yet the next set answers 0, not 8000.
    EXPECT_EQ(instance_set_param(instance, 5, 0), 1);
    EXPECT_EQ(instance->handle->instance->outputFormat().rate, 8000);
    EXPECT_EQ(instance_set_param(instance, 5, 22050), 0);
    EXPECT_EQ(instance->handle->instance->outputFormat().rate, 22050);
    // 7 is in the parameter's range but is neither an index nor a rate.
    EXPECT_EQ(instance_set_param(instance, 5, 7), -1);
    // The failed set leaves the earlier 22050 in place, and the next call answers it as the old
    // value.
    EXPECT_EQ(instance_get_param(instance, 5), 22050);
    EXPECT_EQ(instance_set_param(instance, 5, 1), 22050);
    ASSERT_EQ(instance_set_output_device(instance, 0), 1);
    // The new rate is applied to whichever output is selected, so device mode must still be on
    // afterwards.
    EXPECT_EQ(instance_set_param(instance, 5, 2), 1);
    EXPECT_EQ(instance->output_mode, kOutputDevice);
}

TEST(ApiDefaults, ReadAndSet) {
    EXPECT_EQ(default_get_param(3), 1);
    EXPECT_EQ(default_get_param(9), 0x70000);
    EXPECT_EQ(default_get_param(5), 1);
    EXPECT_EQ(default_get_param(17), 1);
    EXPECT_EQ(default_get_param(33), 1);
    EXPECT_EQ(default_get_param(34), 1);
    // The readable sets differ: 32 can be read on an instance but has no default, while 17 has a
    // default but cannot be read on an instance.
    for (std::int32_t index : {18, 32, 35, -1}) EXPECT_EQ(default_get_param(index), -1) << index;
    struct Case {
        std::int32_t index;
        std::int32_t value;
    };
    // Index 17 is read-only here: it reads as 1, and setting even that same value is refused.
    const Case refused[] = {{17, 1}, {9, 0x70100}, {5, 7}, {5, 50000}, {33, 3}, {34, 2}, {18, 0}, {-1, 0}, {0, 2}};
    for (const Case& c : refused) EXPECT_EQ(default_set_param(c.index, c.value), -1) << c.index;
    EXPECT_EQ(default_get_param(17), 1);
    // Put back what other tests expect; the store itself is what is tested.
    EXPECT_EQ(default_set_param(3, 0), 1);
    EXPECT_EQ(default_get_param(3), 0);
    EXPECT_EQ(default_set_param(3, 1), 0);
    EXPECT_EQ(default_set_param(33, 2), 1);
    EXPECT_EQ(default_set_param(33, 1), 2);
    // Any old value is accepted here; the exact answer is checked by the second call, once the
    // value is known.
    EXPECT_NE(default_set_param(9, 0x70000), -1);
    EXPECT_EQ(default_set_param(9, 0x70000), 0x70000);
    EXPECT_EQ(default_get_param(9), 0x70000);
}

TEST(ApiDefaults, NewInstancesTakeThem) {
    engine_global_init();
    ASSERT_EQ(default_set_param(10, 0), 1);
    ASSERT_EQ(default_set_param(34, 0), 1);
    ApiInstance* instance = instance_create_for_dialect(0x70000);
    // The defaults are shared by the whole process, so they are put back before the assertion on
    // the instance can leave the test. The reads below also show that the instance keeps its own
    // values after this change.
    EXPECT_EQ(default_set_param(10, 1), 0);
    EXPECT_EQ(default_set_param(34, 1), 0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance_get_param(instance, 10), 0);
    EXPECT_EQ(instance_get_param(instance, 34), 0);
    instance_delete(instance);
}

// Parameter 2 falls back to its default 0, while 4 and 6 survive. The pushed copies are brought
// level with the result, so a later push finds no difference in the parameters.
TEST_F(ApiInstanceTest, ResetParamsTakesTheDefaultsAndKeepsTheClientValues) {
    instance_set_param(instance, 2, 2);
    instance_set_param(instance, 4, 40);
    instance_set_param(instance, 6, 60);
    ASSERT_EQ(instance_reset_params(instance, 0), 1);
    EXPECT_EQ(instance_get_param(instance, 2), 0);
    EXPECT_EQ(instance_get_param(instance, 4), 40);
    EXPECT_EQ(instance_get_param(instance, 6), 60);
    EXPECT_EQ(instance_get_param(instance, 9), 0x70000);
    for (int i = 0; i < kInstanceParamCount; ++i) EXPECT_EQ(instance->pushed_params[i], instance->params[i]) << i;
}

// ---- The push ----------------------------------------------------------------

// Every command posted to the worker takes the next sequence number.
std::int32_t posted(ApiInstance* instance) { return instance->handle->callbacks.awaitedSync(); }

TEST_F(ApiInstanceTest, APushSendsOnlyWhatDiffersFromThePushedCopies) {
    EXPECT_EQ(instance_push_changed(instance), 1);
    EXPECT_EQ(instance->voice_changed, 0);
    EXPECT_EQ(instance->engine_table_changed, 0);
    // Taken after the first push, because a new instance starts with its change flags set and
    // would otherwise disturb the count.
    const std::int32_t before = posted(instance);
    EXPECT_EQ(instance_push_changed(instance), 1);
    EXPECT_EQ(posted(instance), before);

    // One change of each sort: a parameter, the end pause behind index 33, and a value of the
    // active voice.
    ASSERT_EQ(instance_set_param(instance, 2, 3), 0);
    ASSERT_EQ(instance_set_param(instance, 33, 2), 1);
    ASSERT_EQ(voice_set_param(instance, 0, kVoiceSpeed, 120), 50);
    EXPECT_EQ(posted(instance), before);  // settings stay on the client side
    EXPECT_EQ(instance_push_changed(instance), 1);
    EXPECT_GT(posted(instance), before);
    EXPECT_EQ(instance->pushed_params[2], 3);
    EXPECT_EQ(instance->pushed_end_pause, 2);
    EXPECT_EQ(instance->pushed_voice.params[kVoiceSpeed], 120);
    const std::int32_t after = posted(instance);
    EXPECT_EQ(instance_push_changed(instance), 1);
    EXPECT_EQ(posted(instance), after);
}

TEST_F(ApiInstanceTest, AForcedPushSendsAgainAndClearsTheVoiceFlag) {
    ASSERT_EQ(instance_push_changed(instance), 1);
    const std::int32_t before = posted(instance);
    // Nothing differs from the pushed copies at this point, so the commands counted below can come
    // only from this flag.
    instance->voice_changed = 1;
    EXPECT_EQ(instance_push_changed(instance), 1);
    EXPECT_GT(posted(instance), before);
    EXPECT_EQ(instance->voice_changed, 0);
}

TEST_F(ApiInstanceTest, AFailingSendEndsThePush) {
    ASSERT_EQ(instance_push_changed(instance), 1);
    // Written straight to the field, because instance_set_param refuses values above 2 for index
    // 33.
    instance->end_pause = 5;  // the engine takes 0 to 2
    ASSERT_EQ(instance_set_param(instance, 2, 3), 0);
    EXPECT_EQ(instance_push_changed(instance), 0);
    // The copy keeps the last accepted value, so the difference remains for the next push to find.
    EXPECT_EQ(instance->pushed_end_pause, 1);
    EXPECT_EQ(instance->pushed_params[2], 0);  // never reached
    EXPECT_EQ(instance->last_error, 0x80u);
    // A voice value the engine refuses still counts as pushed.
    instance->end_pause = 1;
    instance->active_voice.params[kVoiceGender] = 2;
    EXPECT_EQ(instance_push_changed(instance), 0);
    EXPECT_EQ(instance->pushed_voice.params[kVoiceGender], 2);
    // Parameter 2, held back by the failed end pause, gets through this time even though the push
    // as a whole answers 0.
    EXPECT_EQ(instance->pushed_params[2], 3);
}

}  // namespace
}  // namespace lorvana
