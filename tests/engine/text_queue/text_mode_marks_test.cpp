// Text spoken through the front-end API, in spell-out text mode and in
// ordinary reading, set up as the speech module sets an instance up:
// whatever the text, however long, the mark queued after it comes back
// exactly once and the instance stops speaking.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/api_instance_test_support.h"
#include "engine/api/api_instance.h"
#include "engine/text_queue/text_queue.h"

namespace lorvana {
namespace {

using test::ApiInstanceTest;

constexpr std::uint32_t kClosingMark = 0x7E57;
// Far more polls than these short texts need: a lost end fails the test
// instead of hanging the suite.
constexpr long kPollLimit = 50000000;

class TextModeMarks : public ApiInstanceTest {
protected:
    // Speaks `text` followed by the closing mark; answers whether the
    // instance stopped speaking within the poll bound.
    bool speak(const char* text, std::int32_t text_mode) {
        select_buffer();
        // Queued plain text, no end-of-input pause.
        EXPECT_EQ(instance_set_param(instance, 0, 1), 0);
        EXPECT_EQ(instance_set_param(instance, 1, 0), 0);
        instance_set_param(instance, 33, 0);
        EXPECT_EQ(instance_set_param(instance, 2, text_mode), 0);
        EXPECT_NE(instance_add_text(instance, text), 0);
        EXPECT_NE(instance_insert_index(instance, kClosingMark), 0);
        EXPECT_NE(instance_synchronize(instance), 0);
        for (long polls = 0; instance_is_speaking(instance) != 0; ++polls) {
            if (polls >= kPollLimit) return false;
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_F(TextModeMarks, TheClosingMarkComesOnceAfterAnyText) {
    struct Case {
        const char* text;
        std::int32_t text_mode;
    };
    // A lower-case letter before an upper-case one in text mode 1 leaves
    // the rules' last stretch unsynthesized; the others end normally.
    const Case cases[] = {
        {"dY", 1}, {"xY", 1}, {" d Y", 1}, {"dy", 1}, {"Y", 1}, {"dY", 0}, {"um Dia", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in text mode " << c.text_mode);
        client.messages.clear();
        ASSERT_TRUE(speak(c.text, c.text_mode));
        EXPECT_EQ(client.values_of(kApiMsgIndexMark), std::vector<std::uint32_t>{kClosingMark});
        EXPECT_EQ(instance->error_flags, 0u);
        // What the text changed goes, as between the module's jobs.
        ASSERT_EQ(instance_restore_defaults(instance), 1);
    }
}

// Long texts, as the fuzzing of the engine found them losing their end: a
// sentence of many words, a long spelled run, a run of capitals spelled
// by name, and many sentences in one request. Each is spoken to its end,
// the closing mark after it, and the rules report no failure.
TEST_F(TextModeMarks, ALongTextIsSpokenToItsClosingMark) {
    std::string words;
    for (int k = 0; k < 18; ++k) words += "casa livro mesa porta janela ";
    std::string sentences;
    for (int k = 0; k < 60; ++k) sentences += "A casa \xE9 bonita e grande para n\xF3s dois. ";
    const std::string texts[] = {
        "`ts0 " + words + "fim.",
        "`ts1 " + std::string(500, 'a'),
        std::string(10, '\xDB'),
        std::string(90, 'B'),
        sentences,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::Message() << '"' << text.substr(0, 30) << "...\"");
        client.messages.clear();
        ASSERT_TRUE(speak(text.c_str(), 0));
        EXPECT_EQ(client.values_of(kApiMsgIndexMark), std::vector<std::uint32_t>{kClosingMark});
        EXPECT_EQ(instance->error_flags, 0u);
        ASSERT_EQ(instance_restore_defaults(instance), 1);
    }
}

// A mark left waiting at the end of one request must not surface in the
// next one on the same engine.
TEST_F(TextModeMarks, NoMarkCarriesIntoTheNextRequest) {
    ASSERT_TRUE(speak("dY", 1));
    EXPECT_EQ(client.values_of(kApiMsgIndexMark), std::vector<std::uint32_t>{kClosingMark});
    client.messages.clear();
    ASSERT_NE(instance_add_text(instance, "dy"), 0);
    ASSERT_NE(instance_insert_index(instance, 41), 0);
    ASSERT_NE(instance_synchronize(instance), 0);
    for (long polls = 0; instance_is_speaking(instance) != 0; ++polls) {
        ASSERT_LT(polls, kPollLimit);
        std::this_thread::yield();
    }
    EXPECT_EQ(client.values_of(kApiMsgIndexMark), std::vector<std::uint32_t>{41});
}

}  // namespace
}  // namespace lorvana
