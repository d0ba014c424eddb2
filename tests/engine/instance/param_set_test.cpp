// The settings' commands and annotations, in their order.
#include "engine/instance/param_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/instance/zpi_status.h"
#include "engine/param_target_recorder.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

using Lines = std::vector<std::string>;

// The recorder takes the place of the real target and keeps what it is asked to do as lines of
// text, a command number and then its arguments, so that order can be compared directly. Here 2006
// carries annotation text.
class ParamSetTest : public ::testing::Test {
protected:
    ParamBlock block;
    test::ParamTargetRecorder target;
};

TEST_F(ParamSetTest, EachCodePostsItsCommandsAndAnnotationsInOrder) {
    struct Case {
        std::int32_t kind, code, value;
        Lines lines;
    };
    // The order differs by code: 0 sends its annotation before 2007, while 3 sends 2007 first.
    // Code 16 with 9 posts nothing and still answers kZpiOk.
    const Case cases[] = {
        {0, 0, 3, {"2006 `ts3", "2007 0 3"}},
        {0, 1, 1, {"2006 `ty1"}},
        {0, 2, 0x70001, {"2001 458753"}},
        {0, 3, 1, {"2007 3 1", "2006 `da1"}},
        {0, 4, 1, {"2003 1"}},
        {0, 13, 0, {"2006 `pp0"}},
        {0, 14, 5, {"2007 14 5"}},
        {0, 15, 6, {"2007 15 6"}},
        {0, 16, 0, {"2010 0", "2006 `v0"}},
        {0, 16, 9, {}},
        {0, 21, 1, {"2017 1"}},
        {0, 22, 2, {"2018 2"}},
        {0, 23, 0, {"2019 0"}},
        {1, 5, 1, {"2006 `vg1"}},
        {1, 6, 70, {"2006 `vh70"}},
        {1, 7, 50, {"2012 50", "2006 `vb50"}},
        {1, 8, 40, {"2013 40", "2006 `vf40"}},
        {1, 9, 3, {"2006 `vr3"}},
        {1, 10, 4, {"2006 `vy4"}},
        {1, 11, 50, {"2011 50", "2006 `vs50"}},
        {1, 12, 80, {"2009 80", "2006 `vv80"}},
        {1, 13, 0, {"2014 0"}},
    };
    for (const Case& c : cases) {
        target.lines.clear();
        EXPECT_EQ(param_set(&block, c.kind, c.code, c.value, &target, 0), kZpiOk) << c.kind << "/" << c.code;
        EXPECT_EQ(target.lines, c.lines) << c.kind << "/" << c.code;
    }
    // Codes 14 and 16 are stored at once; the others by the worker.
    EXPECT_EQ(param_value(&block, 14), 5);
    // Code 16 was stored as 0 by its first case and 9 did not replace it. Code 0 still reads 0
    // after being set to 3, since the recorder only notes the command.
    EXPECT_EQ(param_value(&block, 16), 0);
    EXPECT_EQ(param_value(&block, 0), 0);
}

TEST_F(ParamSetTest, RangeChecksAndUnknownCodesAnswerMinusSixAndPostNothing) {
    struct Case {
        std::int32_t kind, code, value;
    };
    // First come values past a limit, such as 4 for code 0, whose 3 is accepted above. The rest
    // pair a code with the wrong kind, as 5 with kind 0, or use a code or kind that is not known.
    const Case cases[] = {{0, 0, 4},  {0, 0, -1}, {0, 1, 2}, {0, 3, 2},  {0, 4, 2},  {0, 13, 2},
                          {0, 21, 2}, {0, 22, 3}, {0, 23, 2}, {1, 5, 2}, {0, 5, 0},  {1, 4, 0},
                          {1, 14, 0}, {2, 0, 0},  {0, 17, 0}, {0, 30, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(param_set(&block, c.kind, c.code, c.value, &target, 0), kZpiBadParam) << c.kind << "/" << c.code;
    }
    EXPECT_TRUE(target.lines.empty());
}

TEST_F(ParamSetTest, AFailedValueCommandWritesNoAnnotation) {
    // The recorder notes a post even when it fails it, so the 2011 line stays while the annotation
    // that would follow is missing.
    target.failNext(kZpiNoMemory);
    EXPECT_EQ(param_set(&block, 1, 11, 50, &target, 0), kZpiNoMemory);
    EXPECT_EQ(target.lines, (Lines{"2011 50"}));
    target.lines.clear();
    target.failNext(kZpiNoMemory);
    EXPECT_EQ(param_set(&block, 0, 16, 3, &target, 0), kZpiNoMemory);
    EXPECT_EQ(target.lines, (Lines{"2010 3"}));
    // A preset whose command failed must not reach the block, although code 16 is otherwise stored
    // at once.
    EXPECT_EQ(param_value(&block, 16), 0);
    // Code 0 writes its annotation first: that answers.
    target.lines.clear();
    target.failNext(kZpiNoMemory);
    EXPECT_EQ(param_set(&block, 0, 0, 1, &target, 0), kZpiNoMemory);
    EXPECT_EQ(target.lines, (Lines{"2006 `ts1", "2007 0 1"}));
}

TEST_F(ParamSetTest, VoicePresetIsStoredOnlyWhenPosted) {
    EXPECT_EQ(param_set(&block, 0, 16, 4, &target, 0), kZpiOk);
    EXPECT_EQ(param_value(&block, 16), 4);
    EXPECT_EQ(param_set(&block, 0, 16, 9, &target, 0), kZpiOk);
    EXPECT_EQ(param_value(&block, 16), 4);
}

TEST_F(ParamSetTest, VolumeComesAfterItsAnnotationForCorporaVoices) {
    // With a corpora value set the order turns round: without one, 2009 goes before the
    // annotation, as in the case table above.
    target.corpora = 0x01020304;
    EXPECT_EQ(param_set(&block, 1, 12, 70, &target, 0), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2006 `vv70", "2009 70"}));
}

TEST_F(ParamSetTest, TextValuesPostACopyAndTheirTextAnnotation) {
    // The value parameter is a 32-bit integer, so the string must live in the region, where
    // region_value can turn its address into one.
    char* text = region_strdup("x-fast");
    ASSERT_NE(text, nullptr);
    const auto value = static_cast<std::int32_t>(region_value(text));
    EXPECT_EQ(param_set(&block, 1, 30, value, &target, 0), kZpiOk);
    EXPECT_EQ(param_set(&block, 1, 31, value, &target, 0), kZpiOk);
    EXPECT_EQ(param_set(&block, 1, 32, value, &target, 0), kZpiOk);
    // 0 stands for no text: the command carries none and the annotation is the bare `vs.
    EXPECT_EQ(param_set(&block, 1, 30, 0, &target, 0), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2011 text30 x-fast", "2006 `vsx-fast", "2011 text31 x-fast", "2006 `vbx-fast",
                                   "2013 text32 x-fast", "2006 `vfx-fast", "2011 text30 (none)", "2006 `vs"}));
    // The caller's text is still the caller's.
    EXPECT_STREQ(text, "x-fast");
    region_free(text);
}

TEST_F(ParamSetTest, FilterCodes) {
    // Code 19 posts 2008. For code 20 the last argument picks the direction: 1 loads and then
    // activates, 0 deactivates and then unloads.
    EXPECT_EQ(param_set(&block, 0, 19, 7, &target, 1), kZpiOk);
    EXPECT_EQ(param_set(&block, 0, 20, 8, &target, 1), kZpiOk);
    EXPECT_EQ(param_set(&block, 0, 20, 8, &target, 0), kZpiOk);
    // A failed load stops before activation, so only the load of 9 is noted, and the answer is
    // still kZpiOk.
    target.load_answer = kFilterLoadFailed;
    EXPECT_EQ(param_set(&block, 0, 20, 9, &target, 1), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2008 7 1 0", "load 0 8", "activate 8 1", "deactivate 8 1", "unload 0 8",
                                   "load 0 9"}));
}

TEST_F(ParamSetTest, AnnotationHelpers) {
    // The largest unsigned value must be printed as such, not as -1.
    EXPECT_EQ(param_annotation("ts", 4294967295u, &target), kZpiOk);
    EXPECT_EQ(text_annotation("vs", "slow", &target), kZpiOk);
    // Writes only the annotation: unlike code 16, no 2010 goes with it.
    EXPECT_EQ(param_select_voice(3, &target), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2006 `ts4294967295", "2006 `vsslow", "2006 `v3"}));
}

}  // namespace
}  // namespace lorvana
