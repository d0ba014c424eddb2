#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine_object/engine_object.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/zpi_test_support.h"

namespace lorvana::test {
namespace {

class TextIntakeTest : public InstanceTest {
protected:
    // A request of one text (annotation flag 0) after the end-pause mode;
    // the engine's texts, each followed by "|".
    std::string spoken(const char* text, int end_pause_mode = 1) {
        // The setting is a request of its own, finished before the texts
        // are looked at (the worker writes them).
        if (instance->postValue<EndPauseCommand>(static_cast<std::uint32_t>(end_pause_mode)) != 0 ||
            instance->synthesize() != 0 || instance->wait() != kSyncReached) {
            return "<setting>";
        }
        script().texts.clear();
        if (speak({text}) != kSyncReached) return "<speak>";
        return script().texts;
    }
};

TEST_F(TextIntakeTest, TextReachesTheEngineMappedEscapedAndNormalised) {
    select();
    struct Case {
        const char* text;
        const char* engine;  // what the rules read
    };
    const Case cases[] = {
        {"a\\`b", "a\\\\\\\\ \\\\`b|"},
        {"linha\n\nnova", "linha nova|"},
        {"a\x01" "b\x92", "a b'|"},
        {"[nota] sobre", "(nota) sobre|"},
        {"a[1] e [ x]", "a[1] e [ x]|"},
        {"a | b", "a \\| b|"},
    };
    for (const Case& c : cases) {
        const std::string texts = spoken(c.text);
        EXPECT_EQ(texts.substr(0, std::strlen(c.engine)), c.engine) << c.text;
    }
}

TEST_F(TextIntakeTest, EndPausesOfEachMode) {
    select();
    struct Case {
        int mode;
        const char* text;
        const char* engine;  // the texts up to the end-of-input step
        bool end_pause;      // that step added the pause
    };
    const Case cases[] = {
        {1, "ola", "ola|", true},
        {1, "ola.", "ola.|", false},
        {1, "ola?", "ola?|", false},
        {1, "um, dois", "um, dois|", true},
        {2, "ola", "ola|", true},
        {2, "ola!", "ola! `p1|", false},
        {2, "um, dois", "um, `p1 dois|", true},
        {2, "1,5 e 2", "1,5 e 2|", true},
        {0, "ola", "ola|", false},
        {0, "um, dois", "um, dois|", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.mode);
        const std::string texts = spoken(c.text, c.mode);
        EXPECT_EQ(texts.substr(0, std::strlen(c.engine)), c.engine) << texts;
        EXPECT_EQ(texts.find(" `p1 |") != std::string::npos, c.end_pause) << texts;
    }
}

TEST_F(TextIntakeTest, BackEndTextReachesNeitherHostNorEngine) {
    select();
    const int before = script().calls[kEntrySentences];
    EXPECT_EQ(spoken("`*abc").find("abc"), std::string::npos);
    EXPECT_EQ(script().calls[kEntrySentences], before);
    EXPECT_EQ(instance->pendingCount(), 0);
}

// The counting and the marks, called as the worker calls them while the
// worker itself is idle.
TEST_F(TextIntakeTest, InputCountLeavesOutEscapingBackslashes) {
    select();
    struct Case {
        const char* text;
        std::int32_t counted;
    };
    const Case cases[] = {
        {"ab", 3},
        {"ab ", 3},
        {"a\\\\\\\\ \\\\`b", 8},  // "a\`b" as the host escapes it
        {"\\", 1},  // only the word break
        {"", 0},
    };
    for (const Case& c : cases) {
        const std::int32_t before = instance->inputCount();
        instance->addEngineText(c.text, static_cast<std::uint32_t>(std::strlen(c.text)));
        EXPECT_EQ(instance->inputCount() - before, c.counted) << c.text;
    }
}

TEST_F(TextIntakeTest, MarksFollowTheConsumedInputWithoutDrift) {
    select();
    mailbox.setAwaitedSync(1);  // lets the poll below run the posted callbacks
    instance->addEngineText("abc", 3);
    instance->markHandler(kMarkIndex, 7);  // after 4 characters
    instance->addEngineText("defgh", 5);
    ASSERT_EQ(instance->inputCount(), 10);
    instance->consumeMarks(6);
    EXPECT_EQ(instance->inputCount(), 4);
    mailbox.pollSync();
    ASSERT_EQ(record.of_kind(kCbIndexMark).size(), 1u);
    EXPECT_EQ(record.of_kind(kCbIndexMark)[0].value, 7);

    instance->markHandler(kMarkIndex, 8);
    instance->endOfText();  // the rest of the marks go in at the end of input
    mailbox.pollSync();
    ASSERT_EQ(record.of_kind(kCbIndexMark).size(), 2u);
    EXPECT_EQ(record.of_kind(kCbIndexMark)[1].value, 8);
    EXPECT_EQ(instance->inputCount(), 0);
    mailbox.setAwaitedSync(0);
}

TEST_F(TextIntakeTest, VariantChangeKeepsTheEngine) {
    select();
    EngineObject* engine = instance->engine();
    const int starts = script().calls[kEntryStart];
    ASSERT_EQ(instance->setDialect(0x70100), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(instance->dialect().code, 0x70100u);
    EXPECT_STREQ(instance->dialect().text, "7.0");
    EXPECT_EQ(instance->engine(), engine);
    EXPECT_EQ(script().calls[kEntryStart], starts);
    EXPECT_EQ(param_value(&params, kParamDialect), static_cast<std::int32_t>(kCode));
    ASSERT_NE(instance->romanizerHost(), nullptr);
    EXPECT_EQ(instance->romanizerHost()->language(), 7u);
    EXPECT_EQ(instance->romanizerHost()->dialect(), 0u);
    EXPECT_EQ(instance->romanizerHost()->romCurrent(), nullptr);
    // And the text still goes through.
    EXPECT_EQ(spoken("ola").substr(0, 4), "ola|");
}

}  // namespace
}  // namespace lorvana::test
