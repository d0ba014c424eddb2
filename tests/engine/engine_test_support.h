// A started-or-fresh EngineObject over a language record (the scripted one,
// or another), made through the factory with that language in force.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine_object/engine_factory.h"
#include "engine/engine_object/engine_object.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/logical_files/command_record.h"
#include "scripted_language.h"

namespace lorvana {

// An EngineObject made by the factory while `language` is in force; the
// language in force is put back around the test.
class EngineOverLanguage : public ::testing::Test {
protected:
    void make_engine(const LanguageRecord* language) {
        saved_ = language_in_force();
        set_language_in_force(language);
        void* made = nullptr;
        ASSERT_EQ(engine_object_create(1, &made), 1);
        engine = static_cast<EngineObject*>(made);
        ASSERT_NE(engine->context(), nullptr);
        set_language_in_force(saved_);
    }
    void TearDown() override {
        if (engine != nullptr) {
            engine->close();
            EXPECT_EQ(engine->Release(), 0);
        }
        set_language_in_force(saved_);
    }
    CommandRecord* command() { return command_of(engine->context()); }
    std::int32_t error_code() { return command()->error_code; }

    EngineObject* engine = nullptr;
    const LanguageRecord* saved_ = nullptr;
};

class ScriptedEngine : public EngineOverLanguage {
protected:
    void SetUp() override {
        reset_script();
        make_engine(scripted_language());
    }
    void TearDown() override {
        EngineOverLanguage::TearDown();
        reset_script();
    }
};

}  // namespace lorvana
