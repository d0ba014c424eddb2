// Stream arrays: defining the 28 tracks, appending points (plain steps and
// the long-time escape), taking them out, resetting, and the ring beneath.
#include "rules/runtime/output/stream_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/region/arena_test_hooks.h"
#include "platform/region/region.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana {
namespace {

using Point = std::pair<std::int32_t, std::int16_t>;

// A context with a command record and an output record, the tracks
// created and reset as the rule program's start does.
class StreamArrays : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(createCommandRecord(ctx), 0);
        ASSERT_EQ(output_create(ctx), 0);
        ASSERT_EQ(initStreamArrays(ctx), 1);
        ASSERT_EQ(resetStreamArrayC(ctx), 0);
    }
    void TearDown() override {
        arena_fail_after(0);
        output_destroy(ctx);
        freeCommandRecord(ctx);
        region_free(ctx);
    }

    StreamArray& track(int i) { return stream_array_set_of(ctx)->tracks[i]; }

    // addStreamArrayPtValC with a 32-bit integer time.
    int add_point(std::int16_t index, std::int16_t value, std::int32_t time) {
        TypedValue i{&index, kTypeInt16, 0};
        TypedValue v{&value, kTypeInt16, 0};
        TypedValue t{&time, kTypeInt32, 0};
        return addStreamArrayPtValC(ctx, &i, &v, &t);
    }

    std::vector<Point> take_all(int index) {
        std::vector<Point> out;
        std::int32_t t = 0;
        std::int16_t v = 0;
        if (streamArrayFirstPoint(ctx, index, &t, &v) == 0) return out;
        do {
            out.emplace_back(t, v);
        } while (streamArrayNextPoint(ctx, index, &t, &v) == 1);
        return out;
    }

    RuleContext* ctx = nullptr;
};

TEST_F(StreamArrays, TheTwentyEightTracksAreDefinedOnceInOrder) {
    ASSERT_EQ(streamArrayCount(ctx), 28);
    const char* const expected[] = {"F0",  "F1",  "F2",  "F3",  "F4",  "F5",  "B1",  "B2",  "B3",  "B4",
                                    "B5",  "FNP", "FNZ", "FTP", "FTZ", "TL",  "OQ",  "FL",  "DI",  "AV",
                                    "AH",  "AF",  "A1F", "A2F", "A3F", "A4F", "A5F", "AB"};
    for (int i = 0; i < 28; ++i) {
        EXPECT_STREQ(track(i).name, expected[i]);
        EXPECT_NE(track(i).name, expected[i]);  // an own copy
        EXPECT_EQ(findStreamArray(ctx, expected[i]), i);
    }
    EXPECT_EQ(kTrackA3F, 24);
    EXPECT_EQ(findStreamArray(ctx, "f0"), 0);
    EXPECT_EQ(findStreamArray(ctx, "a5f"), 26);
    EXPECT_EQ(findStreamArray(ctx, "F0 "), -1);
    EXPECT_EQ(findStreamArray(ctx, "F6"), -1);
    // Later calls change nothing.
    ASSERT_EQ(add_point(kTrackF0, 120, 10), 0);
    EXPECT_EQ(initStreamArrays(ctx), 1);
    EXPECT_EQ(streamArrayEndTime(ctx, kTrackF0), 10u);
    EXPECT_EQ(defineStreamArray(ctx, 28, "XX"), 0);  // every track is named
    EXPECT_EQ(allocateStreamArrays(ctx, 5), 0);      // the set has tracks
}

TEST_F(StreamArrays, PointsComeOutInOrderAndAnEarlierTimeIsRefused) {
    EXPECT_EQ(add_point(kTrackAV, 50, 0), 0);
    EXPECT_EQ(add_point(kTrackAV, 60, 10), 0);
    EXPECT_EQ(add_point(kTrackAV, -70, 10), 0);  // equal times are allowed
    EXPECT_EQ(add_point(kTrackAV, 80, 5), 1);
    EXPECT_EQ(streamArrayEndTime(ctx, kTrackAV), 10u);
    EXPECT_EQ(take_all(kTrackAV), (std::vector<Point>{{0, 50}, {10, 60}, {10, -70}}));
    EXPECT_EQ(take_all(kTrackAV), std::vector<Point>{});  // empty now
    EXPECT_EQ(take_all(kTrackF1), std::vector<Point>{});  // never written
}

TEST_F(StreamArrays, LongStepsAndLargeTimesReadBackExactly) {
    EXPECT_EQ(add_point(kTrackF2, 1500, 100), 0);
    EXPECT_EQ(add_point(kTrackF2, 1600, 40100), 0);   // step 40000: one entry
    EXPECT_EQ(intring_count(track(kTrackF2).ring), 2u);
    EXPECT_EQ(add_point(kTrackF2, 1700, 40100 + 65534), 0);  // the largest plain step
    EXPECT_EQ(intring_count(track(kTrackF2).ring), 3u);
    EXPECT_EQ(add_point(kTrackF2, -1800, 40100 + 65534 + 70000), 0);  // escape: two entries
    EXPECT_EQ(intring_count(track(kTrackF2).ring), 5u);
    EXPECT_EQ(add_point(kTrackF2, 32767, 0x12345678), 0);
    EXPECT_EQ(add_point(kTrackF2, -32768, 0x12345678 + 3), 0);
    EXPECT_EQ(take_all(kTrackF2), (std::vector<Point>{{100, 1500},
                                                      {40100, 1600},
                                                      {105634, 1700},
                                                      {175634, -1800},
                                                      {0x12345678, 32767},
                                                      {0x12345678 + 3, -32768}}));
}

TEST_F(StreamArrays, AResetEmptiesEveryTrackAndRestartsTheClocks) {
    ASSERT_EQ(add_point(kTrackF0, 100, 500), 0);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(add_point(kTrackAB, 1, 600 + i), 0);
    EXPECT_EQ(intring_capacity(track(kTrackAB).ring), 600u);
    EXPECT_EQ(resetStreamArrayC(ctx), 0);
    for (int i = 0; i < 28; ++i) {
        EXPECT_TRUE(intring_empty(track(i).ring)) << i;
        EXPECT_EQ(intring_capacity(track(i).ring), 300u) << i;
        EXPECT_EQ(streamArrayEndTime(ctx, i), 0u) << i;
    }
    // The first point after a reset may have any time; its step is its time.
    EXPECT_EQ(add_point(kTrackF0, 90, 3), 0);
    EXPECT_EQ(intring_peek(track(kTrackF0).ring), (90u << 16) | 3u);
    EXPECT_EQ(take_all(kTrackF0), (std::vector<Point>{{3, 90}}));
}

TEST_F(StreamArrays, TheTrackRingGrowsAtThe300thPointAndShrinksBack) {
    for (int i = 0; i < 299; ++i) ASSERT_EQ(add_point(kTrackOQ, 40, i), 0);
    EXPECT_EQ(intring_capacity(track(kTrackOQ).ring), 300u);
    ASSERT_EQ(add_point(kTrackOQ, 40, 299), 0);
    EXPECT_EQ(intring_capacity(track(kTrackOQ).ring), 600u);
    std::int32_t t = -1;
    std::int16_t v = 0;
    ASSERT_EQ(streamArrayFirstPoint(ctx, kTrackOQ, &t, &v), 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(intring_count(track(kTrackOQ).ring), 299u);
    EXPECT_EQ(intring_capacity(track(kTrackOQ).ring), 300u);
    for (int i = 1; i < 300; ++i) {
        ASSERT_EQ(streamArrayNextPoint(ctx, kTrackOQ, &t, &v), 1);
        ASSERT_EQ(t, i);
    }
    EXPECT_EQ(intring_capacity(track(kTrackOQ).ring), 300u);
}

TEST_F(StreamArrays, ASteadyStateIsTwoPointsOfOneValue) {
    std::int16_t index = kTrackB1, value = 60;
    std::int32_t start = 100, end = 250;
    TypedValue i{&index, kTypeInt16, 0}, v{&value, kTypeInt16, 0};
    TypedValue s{&start, kTypeInt32, 0}, e{&end, kTypeInt32, 0};
    EXPECT_EQ(addStreamArraySsValC(ctx, &i, &v, &s, &e), 0);
    start = 200;  // before the last time: nothing is added
    end = 300;
    EXPECT_EQ(addStreamArraySsValC(ctx, &i, &v, &s, &e), 1);
    EXPECT_EQ(streamArrayEndTime(ctx, kTrackB1), 250u);
    EXPECT_EQ(take_all(kTrackB1), (std::vector<Point>{{100, 60}, {250, 60}}));
}

TEST_F(StreamArrays, TimesAndValuesAreReadFromTypedValues) {
    std::int16_t index = kTrackTL, value = 7;
    std::int32_t fixed = 125000;  // 12.5 ms
    TypedValue i{&index, kTypeInt16, 0}, v{&value, kTypeInt16, 0}, t{&fixed, kTypeFixed, 0};
    EXPECT_EQ(addStreamArrayPtValC(ctx, &i, &v, &t), 0);
    std::int32_t wide_index = kTrackTL;  // a 32-bit integer gives its low 16 bits
    std::int16_t short_time = 20;
    TypedValue wi{&wide_index, kTypeInt32, 0}, st{&short_time, kTypeInt16, 0};
    EXPECT_EQ(addStreamArrayPtValC(ctx, &wi, &v, &st), 0);
    EXPECT_EQ(take_all(kTrackTL), (std::vector<Point>{{12, 7}, {20, 7}}));
    // A track index outside the set is refused.
    for (std::int16_t bad : {std::int16_t{-1}, std::int16_t{28}, std::int16_t{1000}}) {
        index = bad;
        EXPECT_EQ(addStreamArrayPtValC(ctx, &i, &v, &t), 1) << bad;
        EXPECT_EQ(streamArrayEndTime(ctx, bad), 0u);
        std::int32_t tt;
        std::int16_t vv;
        EXPECT_EQ(streamArrayNextPoint(ctx, bad, &tt, &vv), 0);
    }
}

TEST_F(StreamArrays, AnEscapeWhoseTimeCannotFollowIsTakenBack) {
    for (int i = 0; i < 298; ++i) ASSERT_EQ(add_point(kTrackDI, 1, i), 0);
    // The escape takes the last free slot; its time entry would fill the
    // ring, and the growth is refused.
    arena_fail_after(1);
    EXPECT_EQ(add_point(kTrackDI, 2, 100000), 1);
    EXPECT_EQ(streamArrayEndTime(ctx, kTrackDI), 100000u);  // the clock moved on
    EXPECT_EQ(intring_count(track(kTrackDI).ring), 298u);
    EXPECT_EQ(add_point(kTrackDI, 3, 100010), 0);
    const std::vector<Point> points = take_all(kTrackDI);
    ASSERT_EQ(points.size(), 299u);
    EXPECT_EQ(points[297], (Point{297, 1}));
    EXPECT_EQ(points[298].second, 3);  // a well-formed entry, not a stray time
}

TEST(StreamArraySet, CreationFailuresAnswerAsGiven) {
    RuleContext* ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(createStreamArraySet(nullptr), 0);
    EXPECT_EQ(stream_array_set_of(ctx), nullptr);  // no output record
    ASSERT_EQ(createCommandRecord(ctx), 0);
    ASSERT_EQ(output_create(ctx), 0);
    EXPECT_EQ(streamArrayCount(ctx), 0);
    EXPECT_EQ(allocateStreamArrays(ctx, 0), 0);
    EXPECT_EQ(allocateStreamArrays(ctx, -3), 0);
    // A refused allocation while the tracks are made: the ready flag stays
    // set, so no second try is made.
    arena_fail_after(5);
    EXPECT_EQ(initStreamArrays(ctx), 0);
    arena_fail_after(0);
    EXPECT_EQ(command_of(ctx)->stream_arrays_ready, 1);
    EXPECT_EQ(initStreamArrays(ctx), 1);
    EXPECT_EQ(streamArrayCount(ctx), 0);
    // The set is freed with the record; a set refused at creation fails it.
    output_destroy(ctx);
    arena_fail_after(2);
    EXPECT_EQ(output_create(ctx), -2);
    EXPECT_EQ(ctx->output, 0u);
    arena_fail_after(0);
    freeCommandRecord(ctx);
    region_free(ctx);
}

TEST(StreamArraySet, DefiningNamesTheNextTrackAndChecksItsIndex) {
    RuleContext* ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(output_create(ctx), 0);
    ASSERT_EQ(allocateStreamArrays(ctx, 2), 1);
    EXPECT_EQ(streamArrayCount(ctx), 2);
    EXPECT_EQ(findStreamArray(ctx, "X"), -1);
    EXPECT_EQ(defineStreamArray(ctx, 1, "X"), 0);  // named as track 0 all the same
    EXPECT_EQ(defineStreamArray(ctx, 1, "Y"), 1);
    EXPECT_EQ(defineStreamArray(ctx, 2, "Z"), 0);
    EXPECT_EQ(findStreamArray(ctx, "x"), 0);
    EXPECT_EQ(findStreamArray(ctx, "Y"), 1);
    output_destroy(ctx);
    region_free(ctx);
}

}  // namespace
}  // namespace lorvana
