/*
 * Runs each test on its own started context under the language found by kPtbrVersionCode. SetUp
 * swaps that language in, starts the context, binds the logical files and routes their reports to
 * one static list; TearDown closes the context, then restores the former language. The list
 * outlives each test, so both ends empty it.
 */
#include "started_context.h"

#include <cstdarg>
#include <cstdio>

#include "platform/threads/thread_runtime.h"
#include "rules/program/builtin_language.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_lifecycle.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana::test {

std::vector<std::string>& kept_reports() {
    static std::vector<std::string> reports;
    return reports;
}

void keep_report(RuleContext* /*ctx*/, const char* tag, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 255 characters and still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    kept_reports().push_back(std::string(tag) + ": " + text);
}

RuleContext* start_context() {
    RuleContext* ctx = context_create();
    EXPECT_NE(ctx, nullptr);
    if (ctx == nullptr) return nullptr;
    // A failed start only marks the test failed: the context is still returned, so it can be
    // closed.
    EXPECT_EQ(start_program(ctx, 0, nullptr), 1);
    return ctx;
}

void close_context(RuleContext* ctx) {
    // GoogleTest calls TearDown even after a failed SetUp, so null does come here.
    if (ctx == nullptr) return;
    freeIOBuffers(ctx);
    engine_clear_utterance(ctx);
    context_destroy(ctx);
}

void StartedContext::SetUp() {
    previous_ = language_in_force();
    set_language_in_force(find_language(kPtbrVersionCode));
    ctx_ = start_context();
    ASSERT_NE(ctx_, nullptr);
    ASSERT_EQ(initializeIO(ctx_), 0);
    logical_files_of(ctx_)->reporter = &keep_report;
    kept_reports().clear();
}

void StartedContext::TearDown() {
    close_context(ctx_);
    kept_reports().clear();
    set_language_in_force(previous_);
}

std::string StartedContext::take_output(BufferPair* pair) const {
    std::string text(textbuf_length(pair->output), '\0');
    std::uint32_t n = 0;
    std::vector<char> out(text.size() + 1);
    EXPECT_EQ(takeBufferText(pair, out.data(), static_cast<std::uint32_t>(text.size()), &n), 1);
    return std::string(out.data(), n);
}

}  // namespace lorvana::test
