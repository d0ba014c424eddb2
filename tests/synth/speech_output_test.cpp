// The speech output record: creation, settings, marks by sample position
// and the sample sink that cuts the samples at them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/region/arena_test_hooks.h"
#include "speech_output_support.h"
#include "synth/wide_band.h"

namespace lorvana {
namespace {

using test::ClientLog;
using test::OutputContext;
using Event = ClientLog::Event;

// A run of n samples handed to the client in one call; n may be 0.
Event piece(std::int32_t n) { return {false, n}; }
Event mark(std::int32_t v) { return {true, v}; }

// The samples are taken by value: the block points into a copy that lives until the sink returns,
// and the caller's vector stays as it was.
int sink(RuleContext* ctx, std::vector<std::int32_t> samples) {
    const KlattSampleBlock block{static_cast<std::int32_t>(samples.size()), samples.data()};
    return output_sink(ctx, &block);
}

// Each sample equals its index, so a lost, repeated or reordered sample shows in the comparison.
std::vector<std::int32_t> ramp(int n) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
}

// The free side is compared too, so released memory must also be joined up again as it was, not
// merely given back.
bool same_census(const ArenaCensus& a, const ArenaCensus& b) {
    return a.sound && b.sound && a.used_blocks == b.used_blocks && a.used_bytes == b.used_bytes &&
           a.free_blocks == b.free_blocks && a.free_bytes == b.free_bytes;
}

TEST(OutputRecordCreation, StartsWithItsPartsAndTheInitialState) {
    OutputContext o(false);
    ASSERT_TRUE(o.made);
    OutputRecord& r = o.record();
    EXPECT_NE(r.synthesizer, nullptr);
    EXPECT_NE(r.stored_block, nullptr);
    EXPECT_NE(r.parameter_map, nullptr);
    EXPECT_NE(r.track_set, nullptr);
    EXPECT_NE(r.engine_word, nullptr);
    EXPECT_EQ(r.remap, 1);
    EXPECT_STREQ(r.default_names[0], "wav");
    EXPECT_STREQ(r.default_names[1], "audio.cdv");
    EXPECT_EQ(o.control().device_handle, -1);
    EXPECT_TRUE(o.control().marks.isEmpty());
    // The sampler and the wide-band extension are not part of creation and start out null.
    EXPECT_EQ(r.sampler, nullptr);
    EXPECT_EQ(r.extension, nullptr);
}

// Every allocation of the creation refused once: -2, nothing left taken,
// the context's word cleared.
TEST(OutputRecordCreation, FailureSweepLeavesTheArenaAsItWas) {
    // Has to come before output_create, as in OutputContext, so that the synthesizer and stored
    // block are among the allocations swept.
    install_speech_output_synthesis();
    auto* ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
    ASSERT_NE(ctx, nullptr);
    int failures = 0;
    for (std::uint64_t k = 1;; ++k) {
        SCOPED_TRACE(k);
        // Bounds the loop in case creation never gets through.
        ASSERT_LT(k, 100u);
        const ArenaCensus before = arena_census();
        arena_fail_after(k);
        const int status = output_create(ctx);
        // A refusal still pending means that creation made fewer than k allocations and ran
        // undisturbed; that ends the sweep. It must be read before arena_fail_after(0) disarms it.
        const bool failed = !arena_fail_pending();
        arena_fail_after(0);
        if (!failed) {
            ASSERT_EQ(status, 0);
            // Destroying a complete record has to bring the arena back to the same state as a
            // failed creation does.
            output_destroy(ctx);
            EXPECT_EQ(ctx->output, 0u);
            EXPECT_TRUE(same_census(arena_census(), before));
            break;
        }
        EXPECT_EQ(status, -2);
        EXPECT_EQ(ctx->output, 0u);
        EXPECT_TRUE(same_census(arena_census(), before));
        ++failures;
    }
    // Record, map, control, engine word, track set, stored block, synthesizer.
    EXPECT_GE(failures, 7);
    region_free(ctx);
}

TEST(OutputSettings, RateWideBandAndTheLazyFlag) {
    OutputContext o(false);
    struct Case {
        std::int32_t rate;
        int answer;
        std::int32_t stored;
    };
    // The rows build on one another: a refused rate leaves the stored one in place, so 7999 and
    // 44101 still read 16000. 0 is accepted beside the range 8000 to 44100.
    const Case cases[] = {{16000, 1, 16000}, {7999, 0, 16000}, {44101, 0, 16000},
                          {8000, 1, 8000},   {44100, 1, 44100}, {0, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(output_set_rate(o.ctx, c.rate), c.answer) << c.rate;
        EXPECT_EQ(o.record().requested_rate, c.stored) << c.rate;
    }
    // Any nonzero argument is stored as 1.
    EXPECT_EQ(output_set_wide_band(o.ctx, 7), 1);
    EXPECT_EQ(o.record().wide_band, 1);
    // Answers 0 where the setters above answer 1.
    EXPECT_EQ(turnLazyWriteOn(o.ctx), 0);
    EXPECT_EQ(o.control().lazy, 1);
    EXPECT_EQ(output_ready(o.ctx), 1);
}

TEST(OutputSettings, FileNameAndSampleCallbackReplaceEachOtherExceptWhileBusy) {
    OutputContext o(false);
    ClientLog log;
    ASSERT_EQ(output_set_sample_callback(o.ctx, test::client_samples, &log), 1);
    ASSERT_EQ(output_set_file_name(o.ctx, "fala.pcm"), 1);
    EXPECT_EQ(o.control().sample_callback, nullptr);
    EXPECT_STREQ(o.control().file_name, "fala.pcm");
    ASSERT_EQ(output_set_sample_callback(o.ctx, test::client_samples, &log), 1);
    EXPECT_EQ(o.control().file_name, nullptr);
    // While busy, even removing the callback is refused, and the one already installed stays.
    o.control().busy = 1;
    EXPECT_EQ(output_set_file_name(o.ctx, "x"), 0);
    EXPECT_EQ(output_set_sample_callback(o.ctx, nullptr, nullptr), 0);
    EXPECT_EQ(o.control().sample_callback, test::client_samples);
    EXPECT_EQ(output_is_busy(o.ctx), 1);
    o.control().busy = 0;
}

TEST(OutputSettings, WithoutARecordTheSettersAnswer0) {
    RuleContext ctx{};
    EXPECT_EQ(output_set_rate(&ctx, 11025), 0);
    EXPECT_EQ(output_set_wide_band(&ctx, 1), 0);
    EXPECT_EQ(output_set_sample_callback(&ctx, nullptr, nullptr), 0);
    EXPECT_EQ(output_set_mark_callback(&ctx, nullptr, nullptr), 0);
    EXPECT_EQ(output_queue_mark(&ctx, 1), 0);
    EXPECT_EQ(output_is_busy(&ctx), 0);
    // These two have no answer to check; they just have to return on a context without a record.
    output_destroy(&ctx);
    engine_clear_utterance(&ctx);
}

// Marks come out exactly between the last sample before their position and
// the first after it.
class MarkPlacement : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(o.made);
        // At 1000 samples a second, times in ms and sample positions are the same number, so the
        // expected pieces can be read straight from target_time.
        o.record().output_rate = 1000;  // one sample per ms
    }
    OutputContext o;
};

TEST_F(MarkPlacement, AMarkAt30Of100CutsTheBlockThere) {
    // The mark is placed by target_time, counted from the synthesized time, which is still 0: 30
    // ms is 30 samples into the next block.
    o.record().target_time = 30;
    ASSERT_EQ(output_queue_mark(o.ctx, 7), 1);
    ASSERT_EQ(sink(o.ctx, ramp(100)), 1);
    EXPECT_EQ(o.log.events, (std::vector<Event>{piece(30), mark(7), piece(70)}));
    EXPECT_EQ(o.log.samples, ramp(100));
}

TEST_F(MarkPlacement, AMarkDueAtTheHeadGivesAnEmptyPieceFirst) {
    // append takes the mark's value and its distance in samples from the mark before it. Going to
    // the queue directly keeps the mark waiting for the sink, where output_queue_mark would fire
    // it at once.
    ASSERT_EQ(o.control().marks.append(5, 0), 1);
    ASSERT_EQ(sink(o.ctx, ramp(100)), 1);
    EXPECT_EQ(o.log.events, (std::vector<Event>{piece(0), mark(5), piece(100)}));
}

TEST_F(MarkPlacement, AMarkAtTheSynthesizedTimeFiresAtOnce) {
    // Nothing is left to synthesize before the mark, so it reaches the client from
    // output_queue_mark itself, without a call to the sink.
    o.record().synthesized_time = o.record().target_time = 40;
    ASSERT_EQ(output_queue_mark(o.ctx, 3), 1);
    EXPECT_EQ(o.log.events, (std::vector<Event>{mark(3)}));
    EXPECT_TRUE(o.control().marks.isEmpty());
    EXPECT_EQ(o.record().last_mark_time, 40);
}

TEST_F(MarkPlacement, MarksAtOneTimeComeOutTogetherAndLaterOnesCountFromTheLast) {
    o.record().target_time = 30;
    ASSERT_EQ(output_queue_mark(o.ctx, 1), 1);
    ASSERT_EQ(output_queue_mark(o.ctx, 2), 1);  // 0 samples after the first
    o.record().target_time = 150;
    ASSERT_EQ(output_queue_mark(o.ctx, 3), 1);  // 120 after the second
    // The queue holds the distances 30, 0 and 120. The first block uses up 70 samples after mark
    // 2, which leaves 50 of the 120 for the second block.
    ASSERT_EQ(sink(o.ctx, ramp(100)), 1);
    ASSERT_EQ(sink(o.ctx, ramp(100)), 1);
    EXPECT_EQ(o.log.events, (std::vector<Event>{piece(30), mark(1), mark(2), piece(70), piece(50), mark(3),
                                                 piece(50)}));
}

TEST_F(MarkPlacement, AMarkBeforeTheLastMarkMovesToIt) {
    o.record().target_time = 60;
    ASSERT_EQ(output_queue_mark(o.ctx, 1), 1);
    o.record().target_time = 20;
    ASSERT_EQ(output_queue_mark(o.ctx, 2), 1);
    // The record's own target time is moved forward along with the mark. The second distance is
    // then 0 and the total stays 60.
    EXPECT_EQ(o.record().target_time, 60);
    EXPECT_EQ(o.control().marks.total(), 60u);
}

TEST_F(MarkPlacement, PositionsOfLongTimesDoNotWrap) {
    o.record().output_rate = 44100;
    // The sample count is past the signed 32-bit limit of 2147483647, and the product of time and
    // rate before the division needs 64 bits.
    o.record().target_time = 50000000;  // 50000 s: 2205000000 samples
    ASSERT_EQ(output_queue_mark(o.ctx, 1), 1);
    EXPECT_EQ(o.control().marks.total(), 2205000000u);
    // 1950000000 ms after the last mark would be 85995000000 samples. The distance is held at
    // 4294967295, while the total is wider and adds up both distances in full.
    o.record().target_time = 2000000000;  // beyond the count's range: limited
    ASSERT_EQ(output_queue_mark(o.ctx, 2), 1);
    EXPECT_EQ(o.control().marks.total(), 2205000000u + 4294967295u);
}

TEST_F(MarkPlacement, WithoutASampleCallbackADueMarkIsConsumedAndTheSinkAnswers0) {
    ASSERT_EQ(o.control().marks.append(5, 0), 1);
    ASSERT_EQ(o.control().marks.append(6, 10), 1);
    ASSERT_EQ(output_set_sample_callback(o.ctx, nullptr, nullptr), 1);
    // The mark callback is still set, yet nothing is logged: without a sample callback marks are
    // not delivered either. Mark 5 is taken off the queue before the sink gives up, and mark 6
    // stays.
    EXPECT_EQ(sink(o.ctx, ramp(20)), 0);
    EXPECT_EQ(o.control().marks.count(), 1u);
    EXPECT_TRUE(o.log.events.empty());
    o.record().target_time = o.record().synthesized_time;
    EXPECT_EQ(output_queue_mark(o.ctx, 9), 0);  // due at once, nobody to hear it
}

TEST_F(MarkPlacement, DrainFiresEveryMarkInOrder) {
    o.record().target_time = 30;
    output_queue_mark(o.ctx, 1);
    o.record().target_time = 70;
    output_queue_mark(o.ctx, 2);
    // Draining delivers the marks without any samples between them and takes their distances off
    // the total.
    EXPECT_EQ(output_drain_events(o.ctx), 1);
    EXPECT_EQ(o.log.events, (std::vector<Event>{mark(1), mark(2)}));
    EXPECT_EQ(o.control().marks.total(), 0u);

    output_queue_mark(o.ctx, 3);
    output_queue_mark(o.ctx, 4);
    output_set_sample_callback(o.ctx, nullptr, nullptr);
    // Draining stops at the first mark that it cannot deliver. That mark is gone, so one of the
    // two is left.
    EXPECT_EQ(output_drain_events(o.ctx), 0);
    EXPECT_EQ(o.control().marks.count(), 1u);
    output_clear_marks(o.ctx);
    EXPECT_TRUE(o.control().marks.isEmpty());
    EXPECT_EQ(o.control().marks.total(), 0u);
}

TEST_F(MarkPlacement, PhonemeMarksGoToTheEventCallbackOrIntoTheQueue) {
    o.record().target_time = 25;
    EXPECT_EQ(output_place_phoneme_mark(o.ctx, 11, 123), 1);
    EXPECT_EQ(o.control().marks.count(), 1u);
    // Once an event callback is set, the value and time go straight to it and the queue keeps its
    // one earlier mark.
    output_set_event_callback(o.ctx, test::client_event, &o.log);
    EXPECT_EQ(output_place_phoneme_mark(o.ctx, 12, 456), 1);
    EXPECT_EQ(o.log.phoneme_events, (std::vector<std::pair<std::int32_t, std::int32_t>>{{12, 456}}));
    EXPECT_EQ(o.control().marks.count(), 1u);
}

// The one saturation to 16 bits is the sink's.
TEST_F(MarkPlacement, TheSinkSaturatesTo16Bits) {
    // Both limits are fed in beside the values beyond them, so a clamp that is off by one would
    // show.
    ASSERT_EQ(sink(o.ctx, {40000, -40000, 32767, -32768, 5}), 1);
    EXPECT_EQ(o.log.samples, (std::vector<std::int32_t>{32767, -32768, 32767, -32768, 5}));
}

// With the wide band, the sink delivers the mixed block: twice the samples.
TEST(WideBandHooks, SinkMixesAndFlushPushesTheTailOut) {
    OutputContext o;
    ASSERT_TRUE(o.made);
    o.record().extension = wide_create();
    ASSERT_NE(o.record().extension, nullptr);
    ASSERT_EQ(sink(o.ctx, std::vector<std::int32_t>(55, 1000)), 1);
    EXPECT_EQ(o.log.samples.size(), 110u);
    // wide_flush_size counts samples before the doubling, hence the factor of 2.
    const std::size_t tail = 2u * static_cast<std::size_t>(wide_flush_size(o.record().extension));
    ASSERT_EQ(output_wide_flush(o.ctx), 1);
    EXPECT_EQ(o.log.samples.size(), 110u + tail);
    // The upsampled level comes through in the tail.
    EXPECT_NEAR(o.log.samples[110 + tail / 4], 1000, 20);
    output_wide_reset(o.ctx);
    EXPECT_EQ(o.record().extension->upsampler.position, 0);
}

TEST(OutputStop, StopsARangeOrClosesBusyOutput) {
    OutputContext o;
    EXPECT_EQ(output_stop(o.ctx), 0);  // nothing to stop
    o.control().busy = 1;
    o.control().remaining_duration = 40;
    EXPECT_EQ(output_stop(o.ctx), 1);
    EXPECT_EQ(o.control().busy, 0);
    EXPECT_EQ(o.control().remaining_duration, 0);
    // During synthesis the stop is just a request, left for the running range to notice; outside
    // it, as above, output_stop closes the busy output itself.
    o.control().in_synthesis = 1;
    EXPECT_EQ(output_stop(o.ctx), 1);
    EXPECT_NE(ioStopRequested(o.ctx), 0);
    // No range is running here that would clear the flag and the request, so the test puts them
    // back by hand.
    o.control().in_synthesis = 0;
    ioSetStopRequest(o.ctx, 0);
}

}  // namespace
}  // namespace lorvana
