// An engine context for the user-dictionary tests: an EngineObject over
// the scripted language under a language code and built-in lexicon of the
// test's choice, started (so that the structure has its begin and end
// syncs), with "inp" as the user-dictionary stream and the language in
// force for the test; and a scratch directory for dictionary files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_object/engine_factory.h"
#include "engine/engine_object/engine_object.h"
#include "engine/user_dictionary/user_dictionary.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/context/context_symbols.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure_test_support.h"
#include "engine/scripted_language.h"

namespace lorvana {

class DictionaryEngine : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = language_in_force();
        char pattern[] = "/tmp/lorvana-dict-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        make_engine("ptbr", nullptr);
    }
    void TearDown() override {
        drop_engine();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        set_language_in_force(saved_);
    }

    // A fresh engine whose language has this code and lexicon (null: the
    // built-in lexicon, every row empty).
    void make_engine(const char* code, const BuiltinLexicon* lexicon) {
        drop_engine();
        reset_script();
        record_ = *scripted_language();
        record_.language_code = code;
        if (lexicon != nullptr) record_.lexicon = lexicon;
        set_language_in_force(&record_);
        void* made = nullptr;
        ASSERT_EQ(engine_object_create(1, &made), 1);
        engine = static_cast<EngineObject*>(made);
        ASSERT_NE(engine->context(), nullptr);
        ASSERT_EQ(engine->start(), 0);
        ASSERT_EQ(setUserDictStream(ctx(), "inp"), 0);
    }
    void drop_engine() {
        if (engine == nullptr) return;
        engine->close();
        EXPECT_EQ(engine->Release(), 0);
        engine = nullptr;
    }

    RuleContext* ctx() { return engine->context(); }
    OutputRecord* out() { return output_of(ctx()); }
    std::uint32_t begin() { return first_sync(ctx()); }
    std::uint32_t end() { return last_sync(ctx()); }
    std::vector<std::uint32_t> syncs() { return test::stream_syncs(ctx(), kStreamInp); }

    // Appends the text to the inp stream.
    void put_text(const char* text) { ASSERT_EQ(insert_stream_text(ctx(), kStreamInp, end(), text), 1); }
    // The inp stream's whole text ("' '" for a blank).
    std::string inp_text() {
        char buffer[512];
        const char* text = copy_stream_text(ctx(), kStreamInp, begin(), end(), buffer, sizeof buffer);
        return text == nullptr ? std::string() : std::string(text);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string write_file(const std::string& name, const std::string& bytes) const {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string read_file(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    EngineObject* engine = nullptr;
    LanguageRecord record_{};
    std::string dir_;
    const LanguageRecord* saved_ = nullptr;
};

}  // namespace lorvana
