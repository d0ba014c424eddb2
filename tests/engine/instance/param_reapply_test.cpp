// The settings written again into an engine after a language switch.
#include "engine/instance/param_reapply.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_test_support.h"

namespace lorvana {
namespace {

// Runs on a started engine, because the annotations are looked for in the texts the scripted
// language records, where a bar closes each one.
class ParamReapplyTest : public ScriptedEngine {
protected:
    void SetUp() override {
        ScriptedEngine::SetUp();
        ASSERT_EQ(engine->start(), 0);
        // Even codes get 0 and odd codes 1, so code 3 must come out as `da1 and code 12 as `vv0;
        // code 6 then gets a value of its own.
        for (int code = 0; code < kParamCount; ++code) param_put(&block, code, code % 2);
        param_put(&block, 6, 70);
        param_put(&block, 16, 0);
        script().texts.clear();
    }
    ParamBlock block;
};

TEST_F(ParamReapplyTest, EachCodeBecomesItsAnnotation) {
    struct Case {
        std::int32_t code;
        const char* text;  // null: nothing reaches the engine
    };
    const Case cases[] = {{0, "`ts0|"}, {1, "`ty1|"}, {2, nullptr},  {3, "`da1|"}, {5, "`vg1|"}, {6, "`vh70|"},
                          {12, "`vv0|"}, {13, "`pp1|"}, {14, nullptr}, {15, nullptr}, {16, "`v1|"}, {17, nullptr}};
    for (const Case& c : cases) {
        script().texts.clear();
        EXPECT_EQ(param_to_annotation(&block, c.code, engine), 1) << c.code;
        if (c.text == nullptr) {
            EXPECT_EQ(script().texts, "") << c.code;
        } else {
            // Searched for rather than compared whole, so other recorded text around the
            // annotation does no harm.
            EXPECT_NE(script().texts.find(c.text), std::string::npos) << c.code << ": " << script().texts;
        }
    }
    // Preset 0 came out as `v1 above, but 9 writes no preset annotation and still answers 1.
    param_put(&block, 16, 9);
    script().texts.clear();
    EXPECT_EQ(param_to_annotation(&block, 16, engine), 1);
    EXPECT_EQ(script().texts.find("`v"), std::string::npos) << script().texts;
    param_put(&block, 4, 1);
    EXPECT_EQ(param_to_annotation(&block, 4, engine), 1);
}

TEST_F(ParamReapplyTest, ReapplyEndsWithThePhonemeOutputPair) {
    // The last argument decides whether the voice preset is written: 1 puts `v1 in, 0 leaves it
    // out.
    EXPECT_EQ(params_reapply(&block, engine, 1), 1);
    const std::string all = script().texts;
    EXPECT_NE(all.find("`v1|"), std::string::npos) << all;
    EXPECT_NE(all.rfind("`espr0 `esp1|"), std::string::npos) << all;
    EXPECT_LT(all.find("`ts0|"), all.find("`espr0")) << all;

    script().texts.clear();
    // The two halves of the pair carry opposite values: output 0 gives `espr0 `esp1, output 1
    // gives `espr1 `esp0.
    param_set_phoneme_output(&block, 1);
    EXPECT_EQ(params_reapply(&block, engine, 0), 1);
    EXPECT_EQ(script().texts.find("`v1|"), std::string::npos) << script().texts;
    EXPECT_NE(script().texts.find("`espr1 `esp0|"), std::string::npos) << script().texts;
}

TEST_F(ParamReapplyTest, ARefusingEngineAnswersZero) {
    // With all three entries failing, the refusal must show both for a single code and for the
    // whole run.
    script().fail[kEntryFlush] = script().fail[kEntrySentences] = script().fail[kEntryRemaining] = true;
    EXPECT_EQ(param_to_annotation(&block, 0, engine), 0);
    EXPECT_EQ(params_reapply(&block, engine, 1), 0);
}

}  // namespace
}  // namespace lorvana
