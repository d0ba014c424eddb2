// The annotations the instance writes into the engine input under the
// built-in configuration: the initial settings of the language, and no
// annotation that the rules would spell out aloud. "`nor" needs a corpora
// word and "`ui" (an index mark handed to the engine as text) the queued
// marks of callback flag 0x200; the built-in configuration has neither,
// so index marks are timed by input position instead.
#include <gtest/gtest.h>

#include <string>

#include "engine/instance/zpi_instance.h"
#include "engine/zpi_test_support.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kQueuedMarks = 0x200;

TEST_F(InstanceTest, TheBuiltInConfigurationNeverWritesTheIndexOrCorporaAnnotation) {
    select();
    EXPECT_EQ(instance->corporaWord(), 0u);
    EXPECT_EQ(instance->callbackFlags() & kQueuedMarks, 0u);

    script().samples = 10;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->insertIndex(5), 0);
    ASSERT_EQ(instance->addText("Ol\xE1 mundo", 9, 0), 0);
    ASSERT_EQ(instance->insertIndex(6), 0);
    ASSERT_EQ(instance->addText("tudo bem", 8, 0), 0);
    ASSERT_EQ(instance->insertIndex(7), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    EXPECT_EQ(instance->wait(), kSyncReached);

    const std::string& texts = script().texts;
    EXPECT_NE(texts.find("`v1 `ts0 `da0 `ty1 `pp0|"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Ol\xE1 mundo"), std::string::npos) << texts;
    EXPECT_NE(texts.find("tudo bem"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("`ui"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("`nor"), std::string::npos) << texts;
    // The marks reached the client all the same, by their input position.
    EXPECT_EQ(record.of_kind(kCbIndexMark).size(), 3u);
}

}  // namespace
}  // namespace lorvana::test
