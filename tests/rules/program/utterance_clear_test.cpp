// Closing the engine clears a context's utterance state: the unit pool,
// the sampler state, the value stack and the stream flags go back to the
// arena with the logical files, and the context can still be destroyed.
#include <gtest/gtest.h>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/builtin_language.h"
#include "rules/runtime/context/context_lifecycle.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/structure/ruvel_header.h"

namespace lorvana {
namespace {

TEST(EngineClearUtterance, GivesBackWhatAStartedContextTook) {
    const LanguageRecord* previous = language_in_force();
    set_language_in_force(find_language(kPtbrVersionCode));
    context_destroy(context_create());  // the process's first copies stay
    const ArenaCensus before = arena_census();
    RuleContext* ctx = context_create();
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(start_program(ctx, 0, nullptr), 1);
    // A sampler state as the first range leaves it.
    OutputRecord* r = output_of(ctx);
    r->sampler = static_cast<SamplerState*>(region_calloc(1, sizeof(SamplerState)));
    r->sampler->cursors = static_cast<TrackCursor*>(region_calloc(28, sizeof(TrackCursor)));

    freeIOBuffers(ctx);  // as the engine's close does first
    engine_clear_utterance(ctx);
    EXPECT_EQ(r->sampler, nullptr);
    EXPECT_EQ(ruvel_of(ctx).value_stack, 0u);
    EXPECT_EQ(ruvel_of(ctx).unit_first, 0u);
    EXPECT_EQ(rule_state_of(ctx).nonseq_flags, 0u);
    engine_clear_utterance(ctx);  // twice does no harm
    context_destroy(ctx);
    const ArenaCensus after = arena_census();
    EXPECT_TRUE(after.sound);
    EXPECT_EQ(after.used_blocks, before.used_blocks);
    EXPECT_EQ(after.used_bytes, before.used_bytes);
    set_language_in_force(previous);
}

}  // namespace
}  // namespace lorvana
