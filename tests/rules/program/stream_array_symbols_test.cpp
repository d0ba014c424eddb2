// The stream-array, callback and registration primitives are reached
// through their symbols.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/region/region.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/context/rule_callbacks.h"
#include "rules/runtime/output/stream_array.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {
namespace {

std::uint64_t word(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// A variable's cell as the rules pass it: its type, then its value (a
// 16-bit value right after the type, a 32-bit one 4 bytes in).
struct Cell {
    std::uint8_t bytes[8] = {};
    static Cell of16(std::int16_t v) {
        Cell c;
        const std::int16_t type = kTypeInt16;
        std::memcpy(c.bytes, &type, 2);
        std::memcpy(c.bytes + 2, &v, 2);
        return c;
    }
    static Cell of32(std::int16_t type, std::int32_t v) {
        Cell c;
        std::memcpy(c.bytes, &type, 2);
        std::memcpy(c.bytes + 4, &v, 4);
        return c;
    }
};

struct Seen {
    int first;
    int second;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> g_seen;
void on_word(int word, void*) { g_seen.push_back({word, -1}); }
void on_annotation(int code, int value, void*) { g_seen.push_back({code, value}); }

// A context with its command and output records.
class CellSymbols : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(createCommandRecord(ctx), 0);
        ASSERT_EQ(output_create(ctx), 0);
    }
    void TearDown() override {
        output_destroy(ctx);
        freeCommandRecord(ctx);
        region_free(ctx);
    }
    std::uint64_t call(std::uint32_t symbol, std::initializer_list<const Cell*> cells) {
        std::vector<std::uint64_t> args{word(ctx)};
        for (const Cell* c : cells) args.push_back(word(c));
        return symbol_table().functions[symbol](args.data());
    }
    RuleContext* ctx = nullptr;
};

// The callbacks receive the variables' values, not the cells' type words.
TEST_F(CellSymbols, TheCallbacksReadTheValuesTheCellsHold) {
    command_of(ctx)->word_callback = {&on_word, nullptr};
    command_of(ctx)->annotation_callback = {&on_annotation, nullptr};
    const Cell word17 = Cell::of16(17), code = Cell::of16(kAnnoVolume), wide = Cell::of32(kTypeInt32, 80);
    EXPECT_EQ(call(450, {&word17}), 0u);       // synthesizingWord
    EXPECT_EQ(call(295, {&code, &wide}), 0u);  // annoCallback: a 32-bit value as its 16-bit number
    EXPECT_EQ(call(450, {nullptr}), 0u);       // no variable: 0
    EXPECT_EQ(g_seen, (std::vector<Seen>{{17, -1}, {kAnnoVolume, 80}, {0, -1}}));
}

// The stream-array points take their track, value and times from the cells;
// a time may be a 32-bit or a fixed-point variable.
TEST_F(CellSymbols, StreamArrayPointsTakeTrackValueAndTimesFromTheCells) {
    const std::uint64_t just_ctx[1] = {word(ctx)};
    ASSERT_EQ(symbol_table().functions[434](just_ctx), 1u);  // initStreamArrays
    const Cell track = Cell::of16(kTrackF3), value = Cell::of16(3000);
    const Cell start = Cell::of32(kTypeInt32, 100), end = Cell::of32(kTypeFixed, 2500000);  // 250 ms
    EXPECT_EQ(call(201, {&track, &value, &start, &end}), 0u);  // addStreamArraySsValC
    const Cell later = Cell::of32(kTypeInt32, 300), other = Cell::of16(-7);
    EXPECT_EQ(call(200, {&track, &other, &later}), 0u);  // addStreamArrayPtValC
    EXPECT_EQ(call(200, {&track, &other, &start}), 1u);  // before the track's last time
    EXPECT_EQ(streamArrayEndTime(ctx, kTrackF3), 300u);

    std::vector<Seen> points;
    std::int32_t time = 0;
    std::int16_t v = 0;
    while (streamArrayNextPoint(ctx, kTrackF3, &time, &v) != 0) points.push_back({time, v});
    EXPECT_EQ(points, (std::vector<Seen>{{100, 3000}, {250, 3000}, {300, -7}}));
    // The other tracks received nothing.
    EXPECT_EQ(streamArrayEndTime(ctx, kTrackF2), 0u);
}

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

    output_destroy(ctx);
    freeCommandRecord(ctx);
    region_free(ctx);
}

}  // namespace
}  // namespace lorvana
