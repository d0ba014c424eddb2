// A Portuguese text through the engine object over the built-in language:
// start, text, the remaining text, flush and restart all run the real rule
// program. Rules that are not written yet answer failure, so this checks
// the road (every call returns, the engine is left idle and can go on),
// not the speech.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_object/engine_run.h"
#include "engine/engine_test_support.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/builtin_language.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana {
namespace {

std::vector<std::int32_t> g_words;
void on_word(std::int32_t word, void*) { g_words.push_back(word); }

class BuiltinRoad : public EngineOverLanguage {
protected:
    void SetUp() override {
        g_words.clear();
        make_engine(find_language(kPtbrVersionCode));
    }

    // One utterance as the worker runs it: its sentences, the rest, the
    // flush. The entries succeed whatever the rules below them answer.
    void speak(const char* text, const char* rest) {
        EXPECT_EQ(engine->addText(text), 0);
        EXPECT_EQ(engine->addTextAndFlush(rest), 0);
        EXPECT_EQ(engine->flush(), 0);
        EXPECT_EQ(command()->error_code, 0);
        EXPECT_EQ(engine->isBusy(), 0);
        // The rules took the whole text in: nothing is left to read.
        EXPECT_EQ(textbuf_length(command()->input_pair->input), 0u);
    }
};

TEST_F(BuiltinRoad, APortugueseSentenceRunsThroughTheRuleProgram) {
    ASSERT_EQ(engine->start(), 0);  // the start entry and everything it calls are written
    EXPECT_EQ(command()->error_code, 0);
    EXPECT_EQ(engine->setWordCallback(&on_word, nullptr), 0);
    ASSERT_NE(command()->input_pair, nullptr);

    speak("Ol\xE1, mundo! Como voc\xEA est\xE1? Tudo bem", ".");
    // A restart runs the start entry again on an empty structure; the next
    // utterance takes the same road.
    EXPECT_EQ(engine->restart(), 0);
    speak("O rato roeu a roupa do rei de Roma.", "");
    speak("", "");
    EXPECT_EQ(get_abort_flag(engine->context()), 0);
}

}  // namespace
}  // namespace lorvana
