// A client's text the whole way into inp: the instance's romanizer host
// escapes it, the instance counts it and hands it to its engine, and the
// built-in Portuguese rules read it with get_tok from the input of a
// started engine. What the rules count as read must be what the instance
// counted, since the marks are timed by that count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_object/engine_holder.h"
#include "engine/instance/param_block.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/instance/zpi_instance.h"
#include "engine/engine_test_support.h"
#include "platform/messages/callback_mailbox.h"
#include "platform/region/region.h"
#include "rules/procedures/text_input/text_input.h"
#include "rules/program/body_table.h"
#include "rules/program/builtin_language.h"
#include "rules/program/global_registry.h"
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/values/value_text.h"
#include "engine/scripted_language.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kScriptedCode = 0x70000;
constexpr std::uint32_t kGetTok = procedure_numbered("get_tok");
constexpr std::uint32_t kResetSentVars = procedure_numbered("reset_sent_vars");

class EngineInputReading : public EngineOverLanguage {
protected:
    void SetUp() override {
        outside_ = language_in_force();
        reset_script();
        instance_ = zpi_instance_new(&mailbox_, &params_, 0);
        ASSERT_NE(instance_, nullptr);
        ASSERT_EQ(instance_->constructionStatus(), 0);
        ASSERT_NE(engine_holder_make(instance_->languages(), kScriptedCode, scripted_language()), nullptr);
        ASSERT_EQ(instance_->selectLanguage(kScriptedCode), 0);
        ASSERT_NE(instance_->romanizerHost(), nullptr);
        // The sentence loop does not call get_tok yet: it stands in here.
        ASSERT_TRUE(set_test_body(kGetTok, get_tok));
        stood_in_ = true;
    }
    void TearDown() override {
        if (stood_in_) set_test_body(kGetTok, nullptr);
        EngineOverLanguage::TearDown();
        if (instance_ != nullptr) instance_->destroy(1);
        reset_script();
        // start_engine leaves the built-in language in force, so what the
        // base puts back is only what the last start found.
        set_language_in_force(outside_);
    }

    // A started engine over the built-in language, in the state the
    // sentence loop sets before it reads a sentence's first token; the one
    // before is closed. The built-in language stays in force for reading
    // the streams.
    void start_engine() {
        if (engine != nullptr) {
            engine->close();
            EXPECT_EQ(engine->Release(), 0);
            engine = nullptr;
        }
        make_engine(find_language(kPtbrVersionCode));
        ASSERT_NE(engine, nullptr);
        set_language_in_force(find_language(kPtbrVersionCode));
        ASSERT_EQ(engine->start(), 0);
        ASSERT_NE(command()->input_pair, nullptr);
        set_short(global::input_status, 0);  // nothing of it read yet
        ASSERT_EQ(run(kResetSentVars), kProcedureSucceeded);
    }

    // The client's text as the worker takes in plain text: the host in
    // annotation mode 0, every piece it hands on to the instance. Answers
    // what the instance gave its engine, and sets `counted` to what the
    // instance's input count grew by.
    std::string through_instance(const char* text, std::int32_t* counted) {
        RomanizerHost* host = instance_->romanizerHost();
        std::vector<char> writable(text, text + std::strlen(text) + 1);  // the host maps it in place
        script().texts.clear();
        const std::int32_t before = instance_->inputCount();
        EXPECT_NE(romAddText(host, writable.data(), static_cast<std::int32_t>(writable.size() - 1), 0), -1);
        const char* piece = nullptr;
        for (std::int32_t got; (got = romProcess(host, &piece, 0)) > 0;) {
            instance_->addEngineText(piece, static_cast<std::uint32_t>(got));
        }
        *counted = instance_->inputCount() - before;
        // The scripted engine recorded each text it was handed, with a "|";
        // a bar of the text itself comes escaped.
        std::string given;
        for (char c : script().texts) {
            if (c != '|' || (!given.empty() && given.back() == '\\')) given += c;
        }
        return given;
    }

    // Into the engine input as a text command puts it, without running the
    // sentence entry; then get_tok until it fails (at most 400 times).
    void read_all(const std::string& engine_text) {
        ASSERT_EQ(setBufferText(command()->input_pair, engine_text.c_str()), 1);
        for (int k = 0; k < 400 && run(kGetTok) == kProcedureSucceeded; ++k) {
        }
        EXPECT_EQ(get_abort_flag(engine->context()), 0);
    }

    std::int32_t run(std::uint32_t number) {
        const std::uint32_t args[] = {region_value(engine->context())};
        return dispatch_procedure(engine->context(), &kProcedureTable[number], args, 1);
    }

    std::uint8_t* cell(const GlobalEntry& g) {
        return reinterpret_cast<std::uint8_t*>(engine->context()) + g.offset;
    }
    std::int16_t short_of(const GlobalEntry& g) { return cell_read16(cell(g) + kCellShortAt); }
    void set_short(const GlobalEntry& g, std::int16_t v) { cell_write16(cell(g) + kCellShortAt, v); }
    std::uint32_t pointer_of(const GlobalEntry& g) { return pointer_cell_unit(cell(g)); }

    std::vector<std::uint32_t> tokens(int s) { return stream_tokens(engine->context(), s); }
    // inp's characters run together, a blank as a space.
    std::string inp() {
        std::string out;
        for (std::uint32_t t : tokens(kStreamInp)) {
            const std::string name = value_text(kStreamInp, t, 0);
            out += name == "' '" ? " " : name;
        }
        return out;
    }
    // The char_count units' values, one blank between two.
    std::string counts() {
        std::string out;
        for (std::uint32_t t : tokens(kStreamCharCount)) {
            if (!out.empty()) out += ' ';
            out += value_text(kStreamCharCount, t, 0);
        }
        return out;
    }

    CallbackMailbox mailbox_;
    ParamBlock params_;
    ZPIInstance* instance_ = nullptr;
    bool stood_in_ = false;
    const LanguageRecord* outside_ = nullptr;  // in force before the test
};

struct ReadCase {
    const char* text;
    bool through_host;     // else straight into the engine input as it is
    const char* inp;       // once everything is read
    std::int16_t read;     // chars_read then; through the host also the instance's count
    const char* counts;    // the char_count units' values; null: not looked at
};

TEST_F(EngineInputReading, WhatTheRulesReadIsWhatTheInstanceCounted) {
    const ReadCase cases[] = {
        {"ab c", true, "ab c", 5, "2 3 5"},
        // The host's escape reads as one backslash; the rules drop the
        // first of the two they get, and count it in its token.
        {"a\\b", true, "a\\ b", 6, "3 4 6"},
        {"5^2", true, "5^2", 5, "5"},         // and its escaped caret is text
        {"a^b", false, "a", 1, nullptr},      // a bare caret ends the input: "b" is never read
        {"a | b", true, "a | b", 6, nullptr},  // the host's escaped bar is text
        {"a | b", false, "a", 2, nullptr},     // a bare bar opens a quote that takes the rest
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NO_FATAL_FAILURE(start_engine());
        std::int32_t counted = 0;
        const std::string engine_text = c.through_host ? through_instance(c.text, &counted) : c.text;
        SCOPED_TRACE(engine_text);
        read_all(engine_text);
        EXPECT_EQ(inp(), c.inp);
        EXPECT_EQ(short_of(global::char_count_value), c.read);
        if (c.through_host) {
            EXPECT_EQ(short_of(global::char_count_value), counted);
        }
        if (c.counts != nullptr) {
            EXPECT_EQ(counts(), c.counts);
        }
        EXPECT_EQ(short_of(global::input_status), 1);  // the input has ended
    }
}

TEST_F(EngineInputReading, TheLastCountEndsAtTheEndOfTheInput) {
    ASSERT_NO_FATAL_FAILURE(start_engine());
    std::int32_t counted = 0;
    read_all(through_instance("ab c", &counted));
    ASSERT_EQ(inp(), "ab c");
    const std::uint32_t input_end = pointer_of(global::input_end);
    const std::vector<std::uint32_t> count_units = tokens(kStreamCharCount);
    const std::vector<std::uint32_t> letters = tokens(kStreamInp);
    ASSERT_FALSE(count_units.empty());
    EXPECT_EQ(token_right(count_units.back()), input_end);
    EXPECT_EQ(pointer_of(global::last_token_end), input_end);
    // No sync of its own after the last token: "c" ends at the end of the input.
    EXPECT_EQ(token_right(letters.back()), input_end);
}

}  // namespace
}  // namespace lorvana::test
