// The stream-array, callback and registration primitives are reached
// through their symbols.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/region.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/command_record.h"
#include "rules/runtime/output_record.h"
#include "rules/runtime/stream_array.h"
#include "rules/runtime/typed_value.h"

namespace lorvana {
namespace {

std::uint64_t word(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

TEST(StreamArraySymbols, ThePrimitivesAreBuiltAndAnswerThroughTheTable) {
    for (std::uint32_t s : {92u, 97u, 101u, 107u, 108u, 200u, 201u, 295u, 434u, 435u, 450u, 581u}) {
        EXPECT_FALSE(primitive_placeholder(s)) << s;
    }
    RuleContext* ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(createCommandRecord(ctx), 0);
    ASSERT_EQ(output_create(ctx), 0);
    const SymbolFunction* f = symbol_table().functions;
    const std::uint64_t just_ctx[1] = {word(ctx)};
    EXPECT_EQ(f[434](just_ctx), 1u);  // initStreamArrays
    EXPECT_EQ(f[435](just_ctx), 0u);  // resetStreamArrayC
    EXPECT_EQ(static_cast<std::int64_t>(f[101](just_ctx)), -1);
    EXPECT_EQ(static_cast<std::int64_t>(f[581](just_ctx)), -1);
    EXPECT_EQ(static_cast<std::int64_t>(f[108](just_ctx)), -1);
    EXPECT_EQ(f[107](just_ctx), 0u);

    std::int16_t track = kTrackF3, value = 3000;
    std::int32_t start = 100, end = 250;
    TypedValue t{&track, kTypeInt16, 0}, v{&value, kTypeInt16, 0};
    TypedValue a{&start, kTypeInt32, 0}, b{&end, kTypeInt32, 0};
    const std::uint64_t steady[5] = {word(ctx), word(&t), word(&v), word(&a), word(&b)};
    EXPECT_EQ(f[201](steady), 0u);
    const std::uint64_t point[4] = {word(ctx), word(&t), word(&v), word(&a)};
    EXPECT_EQ(f[200](point), 1u);  // before the track's last time
    EXPECT_EQ(streamArrayEndTime(ctx, kTrackF3), 250u);

    output_destroy(ctx);
    freeCommandRecord(ctx);
    region_free(ctx);
}

}  // namespace
}  // namespace lorvana
