// The unit sampler: frames read straight from the units of the structure.
#include "synth/stream_unit_sampler.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {
namespace {

struct Frames {
    std::vector<KlattFrame> frames;
    int fail_at = -1;
};

int record_frame(RuleContext*, const KlattFrame& frame, void* user) {
    auto* out = static_cast<Frames*>(user);
    out->frames.push_back(frame);
    return static_cast<int>(out->frames.size()) - 1 == out->fail_at ? 0 : 1;
}

// A structure of Ms units; the mapped parameters read the Ms stream.
class UnitSampler : public ::testing::Test {
protected:
    void SetUp() override {
        sc.create();
        map.mode = kMapModeUnits;
        for (std::int32_t& e : map.track) e = static_cast<std::uint8_t>(kUnmappedStream);
        for (int i = 0; i < kKlattFrameSize; ++i) frame[i] = 1000 + i;
    }
    void TearDown() override { sc.destroy(); }

    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }

    // Ms tokens of the given durations between the begin and end syncs.
    void build(const std::vector<std::int16_t>& ms) {
        std::vector<std::uint32_t> at{begin()};
        for (std::size_t i = 1; i < ms.size(); ++i) {
            const std::uint32_t x = insert_sync(sc.ctx, kStreamMs, at.back(), end());
            ASSERT_NE(x, 0u);
            at.push_back(x);
        }
        at.push_back(end());
        for (std::size_t i = 0; i < ms.size(); ++i) {
            std::int16_t value = ms[i];
            const TypedValue v{&value, kTypeInt16, 1};
            ASSERT_EQ(create_token(sc.ctx, kStreamMs, at[i], at[i + 1], v), 1);
        }
    }
    void map_param(int p, int s) { map.track[p] = s | kStreamMs << 24; }

    test::StructureContext sc;
    ParameterMap map{};
    KlattFrame frame{};
};

TEST_F(UnitSampler, MsUnitsTimeThePointsAndUnmappedParametersKeepTheDefault) {
    // Ms only: each Ms unit is a point of the Ms stream itself, timed at
    // the start of its slot: (0, 50), (50, 30), (80, 20).
    build({50, 30, 20});
    map_param(klatt_param::f0, kStreamMs);
    Frames out;
    EXPECT_EQ(walk_stream_units(sc.ctx, begin(), 102, 20, map, frame, &record_frame, &out), 1);
    ASSERT_EQ(out.frames.size(), 6u);  // 0, 20, ..., 100
    const std::int32_t expected[] = {50, 50 + 20 * -20 / 50, 50 + 40 * -20 / 50, 30 + 10 * -10 / 30, 20, 20};
    for (std::size_t i = 0; i < out.frames.size(); ++i) {
        EXPECT_EQ(out.frames[i][klatt_param::f0], expected[i]) << i;
        EXPECT_EQ(out.frames[i][klatt_param::av], 1000 + klatt_param::av);
        EXPECT_EQ(out.frames[i][klatt_param::ui], i + 1 < out.frames.size() ? 20 : 2);
    }
}

TEST_F(UnitSampler, AnUndefinedUnitEndsTheRangeAfterItsFrame) {
    build({40, 40, 40});
    // Points (0, 40), (40, 40), (80, undefined): the frame at 50 reads the
    // undefined point and is the last.
    const std::vector<std::uint32_t> tokens = test::stream_tokens(sc.ctx, kStreamMs);
    *static_cast<std::int16_t*>(token_data(tokens[2])) = -32767;
    map_param(klatt_param::f1, kStreamMs);
    Frames out;
    EXPECT_EQ(walk_stream_units(sc.ctx, begin(), 200, 10, map, frame, &record_frame, &out), 0);
    ASSERT_EQ(out.frames.size(), 6u);
    EXPECT_EQ(out.frames[4][klatt_param::f1], 40);
    EXPECT_EQ(out.frames[5][klatt_param::f1], 0);
}

TEST_F(UnitSampler, AFailedFrameOrAStopEndsTheWalk) {
    build({30, 30});
    map_param(klatt_param::f0, kStreamMs);
    Frames failing;
    failing.fail_at = 1;
    EXPECT_EQ(walk_stream_units(sc.ctx, begin(), 60, 10, map, frame, &record_frame, &failing), 0);
    EXPECT_EQ(failing.frames.size(), 2u);

    ASSERT_EQ(createLogicalFileTable(sc.ctx), 0);
    ioSetStopRequest(sc.ctx, 1);
    Frames stopped;
    EXPECT_EQ(walk_stream_units(sc.ctx, begin(), 60, 10, map, frame, &record_frame, &stopped), 1);
    EXPECT_TRUE(stopped.frames.empty());
    freeLogicalFileTable(sc.ctx);

    // A step of 0 is taken as 5; an empty span gives no frame.
    Frames fives;
    EXPECT_EQ(walk_stream_units(sc.ctx, begin(), 12, 0, map, frame, &record_frame, &fives), 1);
    ASSERT_EQ(fives.frames.size(), 3u);
    EXPECT_EQ(fives.frames[2][klatt_param::ui], 2);
    Frames none;
    EXPECT_EQ(walk_stream_units(sc.ctx, begin(), 0, 5, map, frame, &record_frame, &none), 1);
    EXPECT_TRUE(none.frames.empty());
}

}  // namespace
}  // namespace lorvana
