// Added text cut at its annotations, which become settings in their place.
#include "engine/instance/text_add.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/instance/zpi_status.h"
#include "engine/param_target_recorder.h"

namespace lorvana {
namespace {

using Lines = std::vector<std::string>;

// Each test hands one text to text_add and compares the whole list of recorded lines, so the order
// of posts is checked along with their content. A recorded line is a command number followed by
// its argument, as in "2010 2".
class TextAddTest : public ::testing::Test {
protected:
    // The length passed is the full size of the string. Flag 1 has annotations cut out of the
    // text, and 0 leaves them in it.
    std::int32_t add(const std::string& text, std::int32_t flag = 1, std::int32_t reserved = 0) {
        return text_add(&state, text.c_str(), static_cast<std::int32_t>(text.size()), 0, flag, reserved, &block,
                        &target);
    }

    TextAddState state{};
    ParamBlock block;
    // Lines pile up over several add calls, so a test that adds twice clears them in between.
    test::ParamTargetRecorder target;
};

TEST_F(TextAddTest, VoiceAnnotationsPostTheirSettingsBetweenTheTexts) {
    // An annotation yields its setting, then a 2006 line with its own spelling, and it also stays
    // at the head of the next text piece.
    EXPECT_EQ(add("one `v2 two `vs40 three `vb60 four `vf30 five `vv90 six"), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 one ", "2010 2", "2006 `v2", "2000 `v2 two ", "2011 40", "2006 `vs40",
                                   "2000 `vs40 three ", "2012 60", "2006 `vb60", "2000 `vb60 four ", "2013 30",
                                   "2006 `vf30", "2000 `vf30 five ", "2009 90", "2006 `vv90", "2000 `vv90 six"}));
    EXPECT_EQ(param_value(&block, 16), 2);
    EXPECT_EQ(target.filtered_codes, (std::vector<std::uint32_t>{0}));
}

TEST_F(TextAddTest, VoiceWordsBecomeTextSettings) {
    EXPECT_EQ(add("a `vsfast b"), kZpiOk);
    // A word travels as text where a number would stand: "2011 text30 fast" against "2011 40".
    EXPECT_EQ(target.lines, (Lines{"2000 a ", "2011 text30 fast", "2006 `vsfast", "2000 `vsfast b"}));
}

TEST_F(TextAddTest, AFilterAnnotationIsAppliedAndBlanked) {
    EXPECT_EQ(add("abc `fa19 def"), kZpiOk);
    // The five characters of `fa19 and the space after them make the six blanks before "def".
    EXPECT_EQ(target.lines, (Lines{"2000 abc ", "2008 19 1 0", "2000 " + std::string(6, ' ') + "def"}));
    target.lines.clear();
    // The C++ literal holds one backslash. It keeps the annotation as text, and is itself posted
    // too.
    EXPECT_EQ(add("abc \\`fa19 def"), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 abc \\`fa19 def"}));
}

TEST_F(TextAddTest, AnEveryLanguageFilterIsSwitchedBeforeTheFiltersRun) {
    EXPECT_EQ(add("abc `gfa5 def"), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 abc ", "load 0 5", "activate 5 1", "2000 " + std::string(6, ' ') + "def"}));
    // The switch adds a second filter run, where a text without it has one.
    EXPECT_EQ(target.filtered_codes, (std::vector<std::uint32_t>{0, 0}));
    target.lines.clear();
    // Switching off goes in reverse, deactivate before unload. With nothing ahead of the
    // annotation, no empty text is posted.
    EXPECT_EQ(add("`gfd5 x"), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"deactivate 5 1", "unload 0 5", "2000 " + std::string(6, ' ') + "x"}));
}

TEST_F(TextAddTest, NamedMarksReachTheWorkerAndLeaveBlanks) {
    EXPECT_EQ(add("a `ui\"first\" b `aud\"second\" c"), kZpiOk);
    // Blanks match the length of the mark: `ui"first" has 10 characters, `aud"second" has 12.
    EXPECT_EQ(target.lines, (Lines{"2000 a ", "2015 first", "2000 " + std::string(10, ' ') + " b ", "2016 second",
                                   "2000 " + std::string(12, ' ') + " c"}));
    target.lines.clear();
    // Without a closing quote there is no mark, and the text stays in one piece.
    EXPECT_EQ(add("a `ui\"open b"), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 a `ui\"open b"}));
}

TEST_F(TextAddTest, WithoutTheFlagAnnotationsAreText) {
    EXPECT_EQ(add("a `v2 `fa1 b", 0), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 a `v2 `fa1 b (plain)"}));
}

TEST_F(TextAddTest, ANonzeroReservedArgumentAnswersMinusEightAndPostsNothing) {
    EXPECT_EQ(add("abc", 1, 1), kZpiReservedNotZero);
    EXPECT_TRUE(target.lines.empty());
    // The block is stored in the state even when the call is refused.
    EXPECT_EQ(state.block, &block);
}

TEST_F(TextAddTest, TheLengthAndTheNulEndTheText) {
    const char text[] = "abcdef";
    EXPECT_EQ(text_add(&state, text, 3, 0, 1, 0, &block, &target), kZpiOk);
    // A length of -1 reads up to the nul, while 0 succeeds without posting, hence two lines for
    // three calls.
    EXPECT_EQ(text_add(&state, text, -1, 0, 1, 0, &block, &target), kZpiOk);
    EXPECT_EQ(text_add(&state, text, 0, 0, 1, 0, &block, &target), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 abc", "2000 abcdef"}));
}

TEST_F(TextAddTest, TheCallersTextIsNeverWritten) {
    const std::string text = "abc `fa19 def";
    EXPECT_EQ(add(text), kZpiOk);
    EXPECT_EQ(text, "abc `fa19 def");
}

TEST_F(TextAddTest, TheFilteredTextIsWhatIsScanned) {
    target.filter_output = "X `vs10 Y";
    EXPECT_EQ(add("anything"), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 X ", "2011 10", "2006 `vs10", "2000 `vs10 Y"}));
}

TEST_F(TextAddTest, AFailedSettingIsTheAnswerAndTheTextGoesOn) {
    // Posts count from 0, so post 1 is "2011 5". Its failure drops the 2006 line but not the text
    // after it.
    target.failAt(1, kZpiNoMemory);
    EXPECT_EQ(add("a `vs5 b"), kZpiNoMemory);
    EXPECT_EQ(target.lines, (Lines{"2000 a ", "2011 5", "2000 `vs5 b"}));
}

TEST_F(TextAddTest, AFailedTextPostEndsThePieceAndIsReported) {
    target.failNext(kZpiNoMemory);
    // The two later posts succeed, yet the first failure remains the answer.
    EXPECT_EQ(add("a `vs5 b `vs6 c"), kZpiNoMemory);
    // The setting of the annotation at the failure still runs; the rest is not sent.
    EXPECT_EQ(target.lines, (Lines{"2000 a ", "2011 5", "2006 `vs5"}));
}

TEST_F(TextAddTest, DoubleByteDialectsSkipTheByteAfterALeadByte) {
    param_put(&block, 2, 0x60000);
    // 0x81 is a lead byte here, so the backquote after it belongs to the same character and `v2
    // stays text. The `v3 after the space is cut as usual.
    EXPECT_EQ(add("\x81`v2 `v3"), kZpiOk);
    EXPECT_EQ(target.lines, (Lines{"2000 \x81`v2 ", "2010 3", "2006 `v3", "2000 `v3"}));
}

}  // namespace
}  // namespace lorvana
