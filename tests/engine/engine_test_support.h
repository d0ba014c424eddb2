// A started-or-fresh EngineObject over the scripted language, made through
// the factory with that language in force.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine_factory.h"
#include "engine/engine_object.h"
#include "platform/thread_runtime.h"
#include "rules/runtime/command_record.h"
#include "scripted_language.h"

namespace lorvana {

class ScriptedEngine : public ::testing::Test {
protected:
    void SetUp() override {
        reset_script();
        saved_ = language_in_force();
        set_language_in_force(scripted_language());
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
        reset_script();
        set_language_in_force(saved_);
    }
    CommandRecord* command() { return command_of(engine->context()); }
    std::int32_t error_code() { return command()->error_code; }

    EngineObject* engine = nullptr;
    const LanguageRecord* saved_ = nullptr;
};

}  // namespace lorvana
