// The front-end API driven as the speech module drives it, over the
// scripted entry procedures: audio and marks in order, a very long batch,
// engine errors, and many interrupted jobs.
#include "api_harness.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "scripted_language.h"

namespace lorvana::test {
namespace {

class ApiHarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_script();
        ASSERT_TRUE(harness.create());
    }
    void TearDown() override {
        harness.destroy();
        reset_script();
    }

    static Job job_of(std::vector<Chunk> chunks) {
        Job job;
        job.chunks = std::move(chunks);
        return job;
    }

    // Only the sentence entry speaks: the internal texts that the output
    // selection sends on the client's thread go to the other entries.
    static void speak_samples(int samples) {
        script().samples = samples;
        script().samples_entry = kEntrySentences;
        script().plain_text_only = true;
    }
    static int runs() { return script().runs; }

    // Every sample arrived, each entry's run 1 .. samples whole and in order.
    static void expect_whole_runs(const std::vector<std::int16_t>& audio, int runs) {
        const int samples = script().samples;
        ASSERT_EQ(audio.size(), static_cast<std::size_t>(runs) * static_cast<std::size_t>(samples));
        for (std::size_t i = 0; i < audio.size(); ++i) {
            ASSERT_EQ(audio[i], static_cast<std::int16_t>(i % static_cast<std::size_t>(samples) + 1)) << "sample " << i;
        }
    }

    ApiHarness harness;
};

TEST_F(ApiHarnessTest, AJobSpeaksItsChunksWithTheMarksInPlace) {
    speak_samples(700);
    script().word_is_input = true;
    const int calls = runs();
    const JobOutcome out = harness.speak(job_of({
        {mark_item(1), text_item("Bom dia. ")},
        {mark_item(2), text_item("Tudo bem?"), mark_item(3)},
    }));
    EXPECT_FALSE(out.gave_up);
    EXPECT_FALSE(out.interrupted);
    EXPECT_EQ(out.texts_refused + out.marks_refused + out.synchronize_failures, 0);
    EXPECT_NE(script().texts.find("Bom dia."), std::string::npos) << script().texts;
    EXPECT_NE(script().texts.find("Tudo bem?"), std::string::npos) << script().texts;
    expect_whole_runs(out.audio, runs() - calls);
    ASSERT_EQ(out.marks, (std::vector<std::uint32_t>{1, 2, 3}));
    // Mark 2 opens the second chunk: it comes after all of the first one's audio.
    EXPECT_EQ(out.mark_positions[0], 0u);
    EXPECT_GE(out.mark_positions[1], 700u);
    EXPECT_EQ(out.mark_positions[2], out.audio.size());
    // The voice of the job reached the instance.
    EXPECT_EQ(voice_get_param(harness.instance(), 0, 6), 50);
}

// A client may queue a very long text in one batch: every message holds a
// lock of its own, thousands at once.
TEST_F(ApiHarnessTest, AMebibyteInOneBatchDeliversEverySampleAndMark) {
    speak_samples(3);
    script().word_is_input = true;
    constexpr std::size_t kTotal = 1 << 20;
    constexpr std::size_t kPiece = 200;
    Chunk chunk;
    std::uint32_t marks = 0;
    for (std::size_t at = 0; at < kTotal; at += kPiece) {
        chunk.push_back(mark_item(++marks));
        std::string piece(kTotal - at < kPiece ? kTotal - at : kPiece, 'a');
        piece.back() = ' ';
        chunk.push_back(text_item(piece));
    }
    // The first job leaves the instance's lasting objects made.
    ASSERT_FALSE(harness.speak(job_of({{text_item("ola")}})).gave_up);
    const int calls = runs();
    const int live_before = ralHandleCensus().live;
    const JobOutcome out = harness.speak(job_of({chunk}));
    ASSERT_FALSE(out.gave_up);
    EXPECT_EQ(out.texts_refused + out.marks_refused + out.synchronize_failures, 0);
    ASSERT_EQ(out.marks.size(), marks);
    for (std::uint32_t i = 0; i < marks; ++i) {
        ASSERT_EQ(out.marks[i], i + 1);
        if (i > 0) {
            ASSERT_GE(out.mark_positions[i], out.mark_positions[i - 1]);
        }
    }
    expect_whole_runs(out.audio, runs() - calls);
    // Every message's lock slot was given back (the worker may still hold
    // the last message of a request for a moment after the end marker).
    EXPECT_LE(ralHandleCensus().live, live_before + 1) << ralHandleCensus().slots;
}

// An engine error in one job; the job after it speaks, whether the job
// before the error was interrupted or ended normally.
TEST_F(ApiHarnessTest, AJobAfterAnEngineErrorSpeaks) {
    for (const bool interrupted_before : {false, true}) {
        SCOPED_TRACE(interrupted_before ? "after an interrupted job" : "after a job that ended");
        // A fresh instance: an engine failure is reported once until the
        // client clears the status.
        harness.destroy();
        reset_script();
        ASSERT_TRUE(harness.create());
        speak_samples(2000);
        Job before = job_of({{text_item("antes")}});
        if (interrupted_before) before.stop_after_audio_blocks = 1;
        const JobOutcome first = harness.speak(before);
        ASSERT_FALSE(first.gave_up);
        ASSERT_EQ(first.interrupted, interrupted_before);

        script().fail[kEntrySentences] = true;
        const JobOutcome failing = harness.speak(job_of({{text_item("erro")}}));
        ASSERT_FALSE(failing.gave_up);
        EXPECT_NE(harness.instance()->error_flags & 0x10u, 0u);

        script().fail[kEntrySentences] = false;
        script().texts.clear();
        const JobOutcome next = harness.speak(job_of({{text_item("depois"), mark_item(7)}}));
        ASSERT_FALSE(next.gave_up);
        EXPECT_FALSE(next.interrupted);
        EXPECT_NE(script().texts.find("depois"), std::string::npos) << script().texts;
        EXPECT_FALSE(next.audio.empty());
        EXPECT_EQ(next.marks, (std::vector<std::uint32_t>{7}));
    }
}

// SPEAK, STOP, and the restore before the next SPEAK, many times over: no
// memory or lock slot is left behind, nothing hangs, every job ends.
TEST_F(ApiHarnessTest, SpeakStopRestoreCyclesLeaveNothingBehind) {
    speak_samples(2048);
    Job stopped = job_of({{text_item("Uma frase longa. "), mark_item(1)}, {text_item("Outra.")}});
    stopped.stop_after_audio_blocks = 1;
    const Job settle = job_of({{text_item("curta"), mark_item(2)}});
    // One cycle and one whole job first, so that the engine's buffers and
    // the mark slots are in their settled state when measured.
    ASSERT_TRUE(harness.speak(stopped).interrupted);
    ASSERT_FALSE(harness.speak(settle).gave_up);
    const std::uint64_t bytes_before = arena_census().used_bytes;
    const int live_before = ralHandleCensus().live;
    for (int i = 0; i < 200; ++i) {
        const JobOutcome out = harness.speak(stopped);
        ASSERT_FALSE(out.gave_up) << "cycle " << i;
        ASSERT_TRUE(out.interrupted) << "cycle " << i;
    }
    const JobOutcome last = harness.speak(settle);
    ASSERT_FALSE(last.gave_up);
    EXPECT_FALSE(last.interrupted);
    EXPECT_EQ(last.marks, (std::vector<std::uint32_t>{2}));
    // The worker may still hold the last messages of a request for a moment
    // after the end marker, at either count, so the count is given a moment
    // to come back; a leak would add one per cycle and never come back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ralHandleCensus().live > live_before + 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LE(ralHandleCensus().live, live_before + 1);
    // The rule runtime's unit pool may trade one small block for a bigger
    // one depending on where a stop fell; a leak of one 16-byte block per
    // cycle would add 3200 bytes.
    EXPECT_LT(arena_census().used_bytes, bytes_before + 200 * 16 / 2) << bytes_before;
}

// The same calls over the rule program's own entry procedures.
TEST(ApiHarnessRuleProgramTest, AJobSpeaksWithItsMark) {
    ApiHarness harness(ApiHarness::Entries::kRuleProgram);
    ASSERT_TRUE(harness.create());
    Job job;
    job.chunks = {{text_item("Bom dia. "), mark_item(1)}};
    const JobOutcome out = harness.speak(job);
    EXPECT_FALSE(out.gave_up);
    // The road runs through the sentence loop without an engine failure,
    // and the sentence is spoken before its mark.
    EXPECT_EQ(harness.instance()->error_flags & kApiErrEngine, 0u);
    EXPECT_FALSE(out.audio.empty());
    EXPECT_EQ(out.marks, (std::vector<std::uint32_t>{1}));
}

}  // namespace
}  // namespace lorvana::test
