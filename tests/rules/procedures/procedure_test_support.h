// Test support for the rule procedures: an engine context of the built-in
// language, started as the engine starts it, with typed access to its
// globals, caller cells in the region, and a stand-in that records how a
// procedure was called.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "rules/program/global_registry.h"
#include "rules/program/rule_body.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/language/language_record.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana::test {

// What the stand-in saw of its last calls, and how it answers.
struct StandInRecord {
    int calls = 0;
    std::int32_t count = 0;                  // argument words, the context included
    std::vector<std::int32_t> values;        // each argument cell's value, p1 first
    std::vector<std::int16_t> types;         // each argument cell's type
    std::int32_t answer = kProcedureSucceeded;
    // On success the stand-in adds this to every argument cell's value, as
    // a procedure writes back its in-out parameters (only when it succeeds).
    std::int32_t change = 0;
};
StandInRecord& stand_in();
// A body that records its call into stand_in().
std::int32_t recording_body(RuleContext* ctx, const std::uint32_t* args, std::int32_t count);

// The settings the rules report through annoCallback, (code, value) in
// order, while a test has record_annotation installed as the context's
// annotation callback.
using AnnotationReport = std::pair<int, int>;
std::vector<AnnotationReport>& annotation_reports();
void record_annotation(int code, int value, void* user_data);

class ProcedureTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs procedure `number` with the context and the region values of
    // `cells` as its arguments.
    std::int32_t run(std::uint32_t number, std::initializer_list<std::uint32_t> cells = {});
    // Puts `body` (the recording stand-in unless given) in place of
    // procedure `number` until the fixture ends.
    void stand_in_for(std::uint32_t number, BodyFunction body = &recording_body);

    std::uint8_t* cell(const GlobalEntry& g) const { return reinterpret_cast<std::uint8_t*>(ctx_) + g.offset; }
    std::int16_t short_of(const GlobalEntry& g) const;
    void set_short(const GlobalEntry& g, std::int16_t v);
    // The 32-bit value of a pointer, fixed-point or 32-bit global.
    std::int32_t word_of(const GlobalEntry& g) const;
    void set_word(const GlobalEntry& g, std::int32_t v);
    // A short, 32-bit, fixed-point or pointer global's value, by its kind.
    std::int32_t global_value(const GlobalEntry& g) const;
    void set_global_value(const GlobalEntry& g, std::int32_t v);
    // Field `k` of a token variable, as an integer.
    std::int32_t field_of_token(const GlobalEntry& g, std::uint8_t k) const;

    // A caller's cell in the region: a 16-bit (-4) or unit-reference (-6)
    // variable holding `value`; freed with the fixture.
    std::uint32_t caller_cell(std::int16_t type, std::int32_t value);
    static std::int32_t cell_value(std::uint32_t cell);

    std::uint32_t begin_sync() const;
    std::uint32_t end_sync() const;
    // The sync right after the k-th unit of stream s (the begin sync for 0).
    std::uint32_t after_units(int s, int k) const;
    // A caller's pointer cell at the sync right after the k-th inp unit.
    std::uint32_t place_after(int k);

    RuleContext* ctx_ = nullptr;

private:
    const LanguageRecord* previous_ = nullptr;
    std::vector<void*> cells_;
    std::vector<std::uint32_t> stood_in_;
};

// A procedure test whose context runs a copy of the built-in language in
// which the test may replace symbol rows (with recorders, say); the copy is
// the language of the context and of the thread until the fixture ends.
class RowReplacingTest : public ProcedureTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void replace_row(std::uint32_t symbol, SymbolFunction function) { functions_[symbol] = function; }

private:
    LanguageRecord language_{};
    std::array<SymbolFunction, kSymbolCount> functions_{};
};

}  // namespace lorvana::test
