// Test support: an engine context of the built-in language, created and
// started as the engine's first start does it, with the engine's logical
// files bound to the buffer pairs, and a reporter that keeps what the
// logical files report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/language/language_record.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana::test {

// Each report as "TAG: message".
std::vector<std::string>& kept_reports();
void keep_report(RuleContext* ctx, const char* tag, const char* format, ...);

// Created and started, or null (a failure of the running test).
RuleContext* start_context();
// What the engine's close gives back, then the context.
void close_context(RuleContext* ctx);

class StartedContext : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The row of a logical file of the language.
    int row(const char* name) const { return findLogicalFile(ctx_, name); }
    BufferPair* input_pair() const { return command_of(ctx_)->input_pair; }
    // Everything the rules wrote on "sprout" so far, taken out.
    std::string take_output(BufferPair* pair) const;

    RuleContext* ctx_ = nullptr;

private:
    const LanguageRecord* previous_ = nullptr;
};

}  // namespace lorvana::test
