/*
 * Drives an instance from the client's side through whole requests. Calls such as addText,
 * insertIndex and synthesize post commands to the instance's worker, which runs the scripted
 * engine; audio, marks and end markers come back through the client's mailbox. The callback runs
 * while the client waits or polls, so a client that does neither holds the worker up. Counted
 * commands carry sequence numbers, and wait ends when the marker with the awaited number arrives.
 * Stopping a request sets the counters back, and the instance can then speak again.
 */
#include "engine/zpi_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/engine_object.h"
#include "platform/region.h"
#include "rules/runtime/output_record.h"
#include "thread_test_support.h"
#include "zpi_test_support.h"

namespace lorvana::test {
namespace {

TEST_F(InstanceTest, SelectionGivesTheInitialSettingsAndWiresTheEngine) {
    select();
    ASSERT_NE(instance->engine(), nullptr);
    EXPECT_EQ(instance->dialect().code, kCode);
    // The initial settings reach the engine as one piece of text, ahead of anything the client
    // adds.
    EXPECT_NE(script().texts.find("`v1 `ts0 `da0 `ty1 `pp0|"), std::string::npos) << script().texts;
    EXPECT_EQ(script().texts.find("`nor"), std::string::npos);
    EXPECT_NE(script().texts.find("`esp1|"), std::string::npos);
    std::int32_t dialect = 0;
    EXPECT_EQ(param_get(&params, 0, kParamDialect, &dialect), kParamOk);
    EXPECT_EQ(dialect, static_cast<std::int32_t>(kCode));
    // 63 is the six lowest flag bits, all set.
    EXPECT_EQ(instance->callbackFlags(), 63u);
}

TEST_F(InstanceTest, ABatchEndsWithOneMarkerOfItsSequence) {
    select();
    // The script gives 10 samples for each run of the sentence entry; the 20 samples below
    // therefore mean that it ran twice.
    script().samples = 10;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->addText("def", 3, 0), 0);
    ASSERT_EQ(instance->insertIndex(77), 0);
    // The hold keeps the commands queued, so the instance is busy before synthesize is called.
    EXPECT_EQ(instance->isBusy(), 1u);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    // Three counted commands before the end of request: it is number 4.
    EXPECT_EQ(mailbox.awaitedSync(), 4);
    EXPECT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(mailbox.reachedSync(), 4);
    EXPECT_EQ(instance->isBusy(), 0u);
    EXPECT_EQ(instance->pendingCount(), 0);
    EXPECT_EQ(instance->inputCount(), 0);
    // Nothing more arrives: the poll has nothing left to wait for.
    EXPECT_EQ(instance->queryState(), kSyncNothingAwaited);
    EXPECT_NE(script().texts.find("abc|def|"), std::string::npos) << script().texts;
    ASSERT_EQ(record.audio.size(), 20u);
    const auto marks = record.of_kind(kCbIndexMark);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].value, 77);
    EXPECT_EQ(marks[0].samples_before, 20u);
    // The end marker is used up by the wait itself and is not handed to the callback, since the
    // selection asked for one.
    EXPECT_TRUE(record.of_kind(kCbEndOfRequest).empty());
}

TEST_F(InstanceTest, AudioArrivesInFullBuffersAndOnePartialAtTheEnd) {
    select();
    // A sample takes two bytes, so 1300 samples are 2600 bytes: two buffers of 1024 and a rest of
    // 552.
    script().samples = 1300;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    std::vector<std::int32_t> sizes;
    for (const ClientEvent& e : record.of_kind(kCbAudio)) sizes.push_back(e.value);
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{1024, 1024, 552}));
    EXPECT_EQ(record.kinds(), (std::vector<std::int32_t>{kCbAudio, kCbAudio, kCbAudio}));
    ASSERT_EQ(record.audio.size(), 1300u);
    // The script's samples count up from 1, so one that is lost, repeated or out of place shows at
    // its own index.
    for (std::size_t i = 0; i < record.audio.size(); ++i) ASSERT_EQ(record.audio[i], static_cast<std::int16_t>(i + 1));
}

// Marks before, between and after texts, two consecutive ones at the end:
// each arrives in order, after exactly the samples produced before it.
TEST_F(InstanceTest, MarksArriveInOrderAtTheirSamplePositions) {
    struct Case {
        const char* name;
        bool word_timing;          // the engine reports consumed input as it speaks
        std::size_t positions[4];  // samples before marks 1 .. 4
    };
    // Each text speaks 8 samples. With reports, mark 2 follows "abc" at 8, and marks 3 and 4
    // follow "def" at 16. Mark 1 stands before the input and comes at 0 either way.
    const Case cases[] = {
        {"reported", true, {0, 8, 16, 16}},
        // Without reports every mark after input waits for the end of input.
        {"at the end", false, {0, 24, 24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test body, so the fixture is taken down and set up by hand to give
        // the second a new instance.
        TearDown();
        SetUp();
        select();
        script().samples = 8;
        script().word_is_input = c.word_timing;
        // The record is emptied so that marks and sample counts start from zero in each case.
        record.events.clear();
        record.audio.clear();
        ASSERT_EQ(instance->insertHold(), 0);
        ASSERT_EQ(instance->insertIndex(1), 0);
        ASSERT_EQ(instance->addText("abc", 3, 0), 0);
        ASSERT_EQ(instance->insertIndex(2), 0);
        ASSERT_EQ(instance->addText("def", 3, 0), 0);
        ASSERT_EQ(instance->insertIndex(3), 0);
        ASSERT_EQ(instance->insertIndex(4), 0);
        ASSERT_EQ(instance->releaseHold(), 0);
        ASSERT_EQ(instance->synthesize(), 0);
        ASSERT_EQ(instance->wait(), kSyncReached);
        const auto marks = record.of_kind(kCbIndexMark);
        ASSERT_EQ(marks.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(marks[i].value, i + 1);
            EXPECT_EQ(marks[i].samples_before, c.positions[i]) << "mark " << i + 1;
        }
        // The end of input ("remaining") spoke 8 more samples.
        EXPECT_EQ(record.audio.size(), 24u);
    }
}

TEST_F(InstanceTest, WithoutACallbackTheEndMarkerStillCompletesTheRequest) {
    // The argument leaves out the callback, so nothing is recorded, yet the wait must still see
    // the marker.
    select(false);
    script().samples = 100;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->insertIndex(5), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    EXPECT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(instance->isBusy(), 0u);
    EXPECT_TRUE(record.events.empty());
}

TEST_F(InstanceTest, PostingToAStoppingWorkerIsRefusedUncounted) {
    select();
    // The worker leaves its loop; further posts are refused.
    instance->CommandQueueThread::stop();
    EXPECT_EQ(instance->addText("abc", 3, 0), kZpiNoMemory);
    EXPECT_EQ(instance->insertIndex(1), kZpiNoMemory);
    EXPECT_EQ(instance->synthesize(), kZpiNoMemory);
    EXPECT_EQ(instance->insertHold(), kZpiNoMemory);
    // A refused post must leave the counters alone; otherwise the client would wait for a marker
    // that no worker will send.
    EXPECT_EQ(instance->pendingCount(), 0);
    EXPECT_EQ(instance->isBusy(), 0u);
    EXPECT_EQ(mailbox.awaitedSync(), 0);
}

TEST_F(InstanceTest, ReleaseBeforeAnyHoldIsRefused) { EXPECT_EQ(instance->releaseHold(), kZpiNoMemory); }

TEST_F(InstanceTest, RegisteringACallbackWhileBusyKeepsTheOldOne) {
    select();
    ASSERT_EQ(instance->insertHold(), 0);
    // The held text is what makes the instance busy.
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ClientRecord other;
    EXPECT_EQ(instance->registerCallback(&record_event, reinterpret_cast<std::uintptr_t>(&other), 0, 0), kZpiBusy);
    EXPECT_EQ(mailbox.clientData(), reinterpret_cast<std::uintptr_t>(&record));
    // The held request is let through to its end, which also shows that the old callback still
    // serves it.
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    EXPECT_EQ(instance->wait(), kSyncReached);
}

TEST_F(InstanceTest, ADialectWhoseEngineFailsHasNoEngineAndIsNotTriedAgain) {
    script().fail[kEntryStart] = true;
    // The holder is made beforehand so that the code leads to the scripted language, whose start
    // is set to fail.
    ASSERT_NE(engine_holder_make(instance->languages(), kCode, scripted_language()), nullptr);
    EXPECT_EQ(instance->selectLanguage(kCode), kZpiNoEngine);
    EXPECT_EQ(instance->engine(), nullptr);
    EXPECT_EQ(instance->selectLanguage(kCode), kZpiNoEngine);
    // Two selections but one start: the failure is remembered with the dialect.
    EXPECT_EQ(script().calls[kEntryStart], 1);
}

TEST_F(InstanceTest, AFailedRequestEndsAndTheNextOneSpeaks) {
    select();
    script().samples = 10;
    script().samples_entry = kEntrySentences;
    script().fail[kEntrySentences] = true;
    // A failure of the engine does not break the sequence: the end marker still arrives and the
    // wait ends as usual.
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_EQ(record.of_kind(kCbEngineFailure).size(), 1u);
    EXPECT_EQ(instance->isBusy(), 0u);
    script().fail[kEntrySentences] = false;
    // What the failed request left behind is dropped, so the text and the 10 samples below belong
    // to the second one.
    script().texts.clear();
    record.audio.clear();
    ASSERT_EQ(speak({"def"}), kSyncReached);
    EXPECT_NE(script().texts.find("def|"), std::string::npos) << script().texts;
    EXPECT_EQ(record.audio.size(), 10u);
    // The failure went out once.
    EXPECT_EQ(record.of_kind(kCbEngineFailure).size(), 1u);
}

TEST_F(InstanceTest, StopDuringABlockedAudioSendLeavesACleanIdleInstance) {
    select();
    // 1300 samples fill more than one buffer, so the worker has audio to send while the client is
    // not polling.
    script().samples = 1300;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->insertIndex(9), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    // Nobody polls, so the worker waits in its first synchronous send.
    ASSERT_TRUE(wait_for([&] { return mailbox.queued() > 0; }));
    // The stop has to free the worker from its blocked send, or it would wait for a client that is
    // itself waiting here.
    EXPECT_EQ(instance->stopSpeech(), 0);
    EXPECT_EQ(instance->isBusy(), 0u);
    EXPECT_EQ(instance->pendingCount(), 0);
    EXPECT_EQ(instance->inputCount(), 0);
    EXPECT_EQ(mailbox.awaitedSync(), 0);
    EXPECT_EQ(mailbox.reachedSync(), 0);
    // Both mailboxes must be open again after the stop, since the next request uses the same ones.
    EXPECT_FALSE(mailbox.isClosed());
    EXPECT_FALSE(instance->mailbox().isClosed());
    // The queued audio was thrown away and never reached the callback.
    EXPECT_TRUE(record.events.empty());

    script().samples = 100;
    ASSERT_EQ(speak({"def"}), kSyncReached);
    EXPECT_EQ(record.audio.size(), 100u);
    EXPECT_EQ(instance->isBusy(), 0u);
}

TEST_F(InstanceTest, RequestStopCyclesLeakNothing) {
    select();
    script().samples = 600;
    // One cycle queues a full request and stops it without polling, so the stop may find the
    // worker at any stage. It answers false at the first call that fails.
    auto cycle = [&] {
        if (instance->insertHold() != 0 || instance->addText("abc", 3, 0) != 0 || instance->insertIndex(3) != 0 ||
            instance->releaseHold() != 0 || instance->synthesize() != 0) {
            return false;
        }
        return instance->stopSpeech() == 0;
    };
    // One cycle runs before the measurement, so memory taken once and then kept does not count as
    // a leak.
    ASSERT_TRUE(cycle());
    const std::uint64_t before = arena_census().used_bytes;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(cycle()) << i;
    // Equality is asked for, not a limit: even one block lost per cycle would show 200 times over.
    EXPECT_EQ(arena_census().used_bytes, before);
    EXPECT_EQ(instance->isBusy(), 0u);
    ASSERT_EQ(speak({"def"}), kSyncReached);
}

}  // namespace
}  // namespace lorvana::test
