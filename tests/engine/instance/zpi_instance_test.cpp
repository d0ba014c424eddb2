#include "engine/instance/zpi_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_object/engine_object.h"
#include "engine/instance/instance_shared_setup.h"
#include "platform/region/region.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/output_record.h"
#include "engine/thread_test_support.h"
#include "engine/zpi_test_support.h"

namespace lorvana::test {
namespace {

TEST_F(InstanceTest, SelectionGivesTheInitialSettingsAndWiresTheEngine) {
    select();
    ASSERT_NE(instance->engine(), nullptr);
    EXPECT_EQ(instance->dialect().code, kCode);
    EXPECT_NE(script().texts.find("`v1 `ts0 `da0 `ty1 `pp0|"), std::string::npos) << script().texts;
    EXPECT_EQ(script().texts.find("`nor"), std::string::npos);
    EXPECT_NE(script().texts.find("`esp1|"), std::string::npos);
    std::int32_t dialect = 0;
    EXPECT_EQ(param_get(&params, 0, kParamDialect, &dialect), kParamOk);
    EXPECT_EQ(dialect, static_cast<std::int32_t>(kCode));
    EXPECT_EQ(instance->callbackFlags(), 63u);
}

TEST_F(InstanceTest, ABatchEndsWithOneMarkerOfItsSequence) {
    select();
    script().samples = 10;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->addText("def", 3, 0), 0);
    ASSERT_EQ(instance->insertIndex(77), 0);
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
    EXPECT_TRUE(record.of_kind(kCbEndOfRequest).empty());
}

TEST_F(InstanceTest, AudioArrivesInFullBuffersAndOnePartialAtTheEnd) {
    select();
    script().samples = 1300;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    std::vector<std::int32_t> sizes;
    for (const ClientEvent& e : record.of_kind(kCbAudio)) sizes.push_back(e.value);
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{1024, 1024, 552}));
    EXPECT_EQ(record.kinds(), (std::vector<std::int32_t>{kCbAudio, kCbAudio, kCbAudio}));
    ASSERT_EQ(record.audio.size(), 1300u);
    for (std::size_t i = 0; i < record.audio.size(); ++i) ASSERT_EQ(record.audio[i], static_cast<std::int16_t>(i + 1));
}

// A client that leaves every audio block for later once, as a client that
// is not ready yet does: it notes the block when first shown and takes it
// at the next poll.
struct LateClient {
    const std::int16_t* buffer = nullptr;
    std::vector<std::int16_t> first_look;
    bool left_for_later = false;
    int changed_meanwhile = 0;  // blocks that differed at their second showing
    std::vector<std::int16_t> audio;
    std::vector<ClientEvent> events;
};

std::int32_t late_client(std::uintptr_t, std::int32_t first, std::int32_t second, std::uintptr_t data) {
    auto* client = reinterpret_cast<LateClient*>(data);
    if (first == kCbAudio) {
        const std::vector<std::int16_t> now(client->buffer, client->buffer + second / 2);
        if (!client->left_for_later) {
            client->first_look = now;
            client->left_for_later = true;
            return kCallbackNotYet;
        }
        client->left_for_later = false;
        if (now != client->first_look) ++client->changed_meanwhile;
    }
    client->events.push_back({first, second, client->audio.size()});
    if (first == kCbAudio) client->audio.insert(client->audio.end(), client->buffer, client->buffer + second / 2);
    return kCallbackDone;
}

// While a block waits for the client, the worker goes on speaking: the
// client's buffer must still show that block unchanged when it runs again,
// and what follows (the next blocks, the mark, the end) comes after it.
TEST_F(InstanceTest, ABlockLeftForLaterStaysUnchangedAndKeepsItsPlace) {
    select(false);
    LateClient client;
    client.buffer = buffer;
    ASSERT_EQ(instance->registerCallback(&late_client, reinterpret_cast<std::uintptr_t>(&client), 0, 0), 0);
    script().samples = 1300;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->insertIndex(5), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    int answer = kSyncNotYet;
    for (int polls = 0; answer == kSyncNotYet && polls < 5000; ++polls) {
        // Time for a worker that ran ahead to spoil the block it would wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answer = instance->queryState();
    }
    ASSERT_EQ(answer, kSyncReached);
    EXPECT_EQ(client.changed_meanwhile, 0);
    std::vector<std::int32_t> kinds;
    for (const ClientEvent& e : client.events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{kCbAudio, kCbAudio, kCbAudio, kCbIndexMark}));
    ASSERT_EQ(client.events.size(), 4u);
    EXPECT_EQ(client.events[3].samples_before, 1300u);
    ASSERT_EQ(client.audio.size(), 1300u);
    for (std::size_t i = 0; i < client.audio.size(); ++i) ASSERT_EQ(client.audio[i], static_cast<std::int16_t>(i + 1));
}

// Marks before, between and after texts, two consecutive ones at the end:
// each arrives in order, after exactly the samples produced before it.
TEST_F(InstanceTest, MarksArriveInOrderAtTheirSamplePositions) {
    struct Case {
        const char* name;
        bool word_timing;          // the engine reports consumed input as it speaks
        std::size_t positions[4];  // samples before marks 1 .. 4
    };
    const Case cases[] = {
        {"reported", true, {0, 8, 16, 16}},
        // Without reports every mark after input waits for the end of input.
        {"at the end", false, {0, 24, 24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        select();
        script().samples = 8;
        script().word_is_input = c.word_timing;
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

// The output rate: the engine side's rate, the resampler between it and
// the caller's, the wide band, and the annotation that tells the rules.
TEST_F(InstanceTest, OutputRateSetUp) {
    struct Case {
        const char* name;
        bool wide_band;
        std::int32_t rate;
        bool resampler;
        std::int32_t engine_rate;  // the output layer's rate (0: the synthesizer's own)
        std::int32_t wide;         // the output layer's wide-band switch
        const char* annotation;
    };
    const Case cases[] = {
        {"equal", false, 11025, false, 0, 0, "`esr1|"},
        {"upsampled", false, 22050, true, 0, 0, "`esr1|"},
        {"8000", false, 8000, false, 8000, 0, "`esr0|"},
        {"wide band at 22050", true, 22050, false, 0, 1, "`esr1|"},
        {"wide band at 44100", true, 44100, true, 0, 1, "`esr1|"},
        {"wide band at 11025", true, 11025, false, 0, 0, "`esr1|"},
    };
    select();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(instance->postValue<WideBandCommand>(c.wide_band ? 1 : 0), 0);
        ASSERT_EQ(instance->synthesize(), 0);
        ASSERT_EQ(instance->wait(), kSyncReached);
        EXPECT_EQ(instance->wideBand(), c.wide_band ? 1 : 0);
        script().texts.clear();
        const OutputFormat format{2, c.rate, 16};
        ASSERT_EQ(instance->setAudioOutput(buffer, sizeof(buffer), &format), 0);
        EXPECT_EQ(instance->hasResampler(), c.resampler);
        EXPECT_EQ(instance->outputFormat().rate, c.rate);
        const OutputRecord* out = output_of(instance->engine()->context());
        EXPECT_EQ(out->requested_rate, c.engine_rate);
        EXPECT_EQ(out->wide_band, c.wide);
        EXPECT_NE(script().texts.find(c.annotation), std::string::npos) << script().texts;
    }
}

TEST_F(InstanceTest, AudioOutputRefusals) {
    select();
    const OutputFormat good{2, 11025, 16};
    struct Case {
        const char* name;
        std::uint32_t size;
        OutputFormat format;
        std::int32_t status;
    };
    const Case cases[] = {
        {"odd size", 1023, good, kZpiBadArgument},
        {"no size", 0, good, kZpiBadArgument},
        {"rate", 1024, {2, 10000, 16}, kZpiBadAudioFormat},
        {"tag", 1024, {3, 11025, 16}, kZpiBadAudioFormat},
        {"bits", 1024, {2, 11025, 8}, kZpiBadAudioFormat},
        {"defaults", 1024, {0, 0, 0}, kZpiOk},
    };
    for (const Case& c : cases) EXPECT_EQ(instance->setAudioOutput(buffer, c.size, &c.format), c.status) << c.name;
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    EXPECT_EQ(instance->setAudioOutput(buffer, sizeof(buffer), &good), kZpiBusy);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    // Buffer output switched off: no audio reaches the client.
    ASSERT_EQ(instance->setAudioOutput(nullptr, 0, nullptr), 0);
    script().samples = 50;
    record.audio.clear();
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_TRUE(record.of_kind(kCbAudio).empty());
}

TEST_F(InstanceTest, NamedMarksCarryACopyOfTheirText) {
    select();
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->postNamedMark(kCmdNamedMark4, "__spd_1"), 0);
    ASSERT_EQ(instance->postNamedMark(kCmdNamedMark5, "fim"), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    ASSERT_EQ(instance->wait(), kSyncReached);
    ASSERT_EQ(record.kinds(), (std::vector<std::int32_t>{kCbNamedMark4, kCbNamedMark5}));
    char* first = static_cast<char*>(region_address(static_cast<std::uint32_t>(record.events[0].value)));
    char* second = static_cast<char*>(region_address(static_cast<std::uint32_t>(record.events[1].value)));
    EXPECT_STREQ(first, "__spd_1");
    EXPECT_STREQ(second, "fim");
    // The copies are the client's.
    region_free(first);
    region_free(second);
}

// Settings that the worker takes over, each in its own command.
TEST_F(InstanceTest, SettingCommandsReachTheWorker) {
    select();
    ASSERT_EQ(instance->postValue<ControlValueCommand>(1), 0);
    ASSERT_EQ(instance->setParam(0, 2), 0);
    ASSERT_EQ(instance->postValue<EndPauseCommand>(2), 0);
    ASSERT_EQ(instance->postValue<EndPauseCommand>(7), 0);  // out of range: kept
    ASSERT_EQ(instance->postValue<UserDictionariesCommand>(0), 0);
    ASSERT_EQ(instance->postValue<OutputRateCommand>(22050), 0);
    ASSERT_EQ(instance->postValue<SpeedCommand>(180), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    EXPECT_EQ(mailbox.awaitedSync(), 8);
    ASSERT_EQ(instance->wait(), kSyncReached);
    EXPECT_EQ(param_value(&params, kParamControlValue), 1);
    EXPECT_EQ(param_value(&params, kParamOutputRate), 22050);
    EXPECT_EQ(instance->textMode(), 2);
    EXPECT_EQ(instance->endPauseMode(), 2);
    EXPECT_EQ(instance->userDictionarySwitch(), 0);
    EXPECT_EQ(instance->pendingCount(), 0);
}

TEST_F(InstanceTest, AnnotationsInTheTextUpdateTheParameters) {
    select();
    CommandRecord* command = command_of(instance->engine()->context());
    ASSERT_NE(command->annotation_callback.function, nullptr);
    command->annotation_callback.function(12, 70, command->annotation_callback.user_data);
    command->annotation_callback.function(40, 1, command->annotation_callback.user_data);  // no such parameter
    EXPECT_EQ(param_value(&params, 12), 70);
}

TEST_F(InstanceTest, PauseFlagIsClearedByStop) {
    select();
    EXPECT_EQ(instance->setPause(1), 0);
    EXPECT_TRUE(mailbox.paused());
    EXPECT_EQ(instance->stopSpeech(), 0);
    EXPECT_FALSE(mailbox.paused());
}

TEST_F(InstanceTest, WithoutACallbackTheEndMarkerStillCompletesTheRequest) {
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
    // A request handled but not yet polled: busy stays 1 until the poll.
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    // The worker runs what was queued, then leaves its loop.
    instance->CommandQueueThread::stop();
    ASSERT_EQ(instance->pendingCount(), 0);
    EXPECT_EQ(instance->isBusy(), 1u);
    EXPECT_EQ(instance->addText("abc", 3, 0), kZpiNoMemory);
    EXPECT_EQ(instance->insertIndex(1), kZpiNoMemory);
    EXPECT_EQ(instance->postValue<EndPauseCommand>(0), kZpiNoMemory);
    EXPECT_EQ(instance->synthesize(), kZpiNoMemory);
    EXPECT_EQ(instance->insertHold(), kZpiNoMemory);
    EXPECT_EQ(instance->pendingCount(), 0);
    EXPECT_EQ(instance->isBusy(), 1u);
    EXPECT_EQ(mailbox.awaitedSync(), 2);
    EXPECT_EQ(instance->wait(), kSyncReached);
}

TEST_F(InstanceTest, AnInstanceWithoutAWorkerRefusesCommands) {
    CallbackMailbox other_mailbox;
    ParamBlock other_params;
    ZPIInstance* idle = zpi_instance_new_no_start(&other_mailbox, &other_params);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->dialect().code, 0u);
    EXPECT_EQ(shared_setup_instances(), 2);
    EXPECT_EQ(idle->addText("abc", 3, 0), kZpiNoMemory);
    EXPECT_EQ(idle->synthesize(), kZpiNoMemory);
    EXPECT_EQ(idle->isBusy(), 0u);
    EXPECT_EQ(idle->stopSpeech(), 0);
    idle->destroy(1);
    EXPECT_EQ(shared_setup_instances(), 1);
    EXPECT_NE(shared_device_cache(), nullptr);
}

TEST_F(InstanceTest, ReleaseBeforeAnyHoldIsRefused) { EXPECT_EQ(instance->releaseHold(), kZpiNoMemory); }

TEST_F(InstanceTest, RegisteringACallbackWhileBusyKeepsTheOldOne) {
    select();
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ClientRecord other;
    EXPECT_EQ(instance->registerCallback(&record_event, reinterpret_cast<std::uintptr_t>(&other), 0, 0), kZpiBusy);
    EXPECT_EQ(mailbox.clientData(), reinterpret_cast<std::uintptr_t>(&record));
    ASSERT_EQ(instance->releaseHold(), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    EXPECT_EQ(instance->wait(), kSyncReached);
}

TEST_F(InstanceTest, ADialectWhoseEngineFailsHasNoEngineAndIsNotTriedAgain) {
    script().fail[kEntryStart] = true;
    ASSERT_NE(engine_holder_make(instance->languages(), kCode, scripted_language()), nullptr);
    EXPECT_EQ(instance->selectLanguage(kCode), kZpiNoEngine);
    EXPECT_EQ(instance->engine(), nullptr);
    EXPECT_EQ(instance->selectLanguage(kCode), kZpiNoEngine);
    EXPECT_EQ(script().calls[kEntryStart], 1);
}

TEST_F(InstanceTest, AFailedRequestEndsAndTheNextOneSpeaks) {
    select();
    script().samples = 10;
    script().samples_entry = kEntrySentences;
    script().fail[kEntrySentences] = true;
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_EQ(record.of_kind(kCbEngineFailure).size(), 1u);
    EXPECT_EQ(instance->isBusy(), 0u);
    script().fail[kEntrySentences] = false;
    script().texts.clear();
    record.audio.clear();
    ASSERT_EQ(speak({"def"}), kSyncReached);
    EXPECT_NE(script().texts.find("def|"), std::string::npos) << script().texts;
    EXPECT_EQ(record.audio.size(), 10u);
    // The failure went out once; after the client clears the status a new
    // one goes out again.
    script().fail[kEntrySentences] = true;
    ASSERT_EQ(speak({"ghi"}), kSyncReached);
    EXPECT_EQ(record.of_kind(kCbEngineFailure).size(), 1u);
    EXPECT_EQ(instance->clearStatus(), 0);
    ASSERT_EQ(speak({"jkl"}), kSyncReached);
    EXPECT_EQ(record.of_kind(kCbEngineFailure).size(), 2u);
}

TEST_F(InstanceTest, StopDuringABlockedAudioSendLeavesACleanIdleInstance) {
    struct Case {
        const char* name;
        std::int32_t samples;
    };
    // Nobody polls: the worker waits for the client to let go of the full
    // blocks before its partial one, or, with more blocks than the ring
    // holds, for a free block to gather into.
    const Case cases[] = {{"before the partial block", 1300}, {"for a free block", 40 * 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        select();
        record.events.clear();
        record.audio.clear();
        script().samples = c.samples;
        script().samples_entry = kEntrySentences;
        ASSERT_EQ(instance->insertHold(), 0);
        ASSERT_EQ(instance->addText("abc", 3, 0), 0);
        ASSERT_EQ(instance->insertIndex(9), 0);
        ASSERT_EQ(instance->releaseHold(), 0);
        ASSERT_EQ(instance->synthesize(), 0);
        ASSERT_TRUE(wait_for([&] { return mailbox.queued() > 0; }));
        EXPECT_EQ(instance->stopSpeech(), 0);
        EXPECT_EQ(instance->isBusy(), 0u);
        EXPECT_EQ(instance->pendingCount(), 0);
        EXPECT_EQ(instance->inputCount(), 0);
        EXPECT_EQ(mailbox.awaitedSync(), 0);
        EXPECT_EQ(mailbox.reachedSync(), 0);
        EXPECT_FALSE(mailbox.isClosed());
        EXPECT_FALSE(instance->mailbox().isClosed());
        EXPECT_TRUE(record.events.empty());

        script().samples = 100;
        ASSERT_EQ(speak({"def"}), kSyncReached);
        EXPECT_EQ(record.audio.size(), 100u);
        EXPECT_EQ(instance->isBusy(), 0u);
    }
}

TEST_F(InstanceTest, StopFreesAWorkerWaitingOnAnUnreleasedHold) {
    select();
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    EXPECT_EQ(instance->stopSpeech(), 0);
    EXPECT_EQ(instance->isBusy(), 0u);
    EXPECT_EQ(script().texts.find("abc|"), std::string::npos) << script().texts;
    // The next request works as usual.
    script().samples = 10;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(speak({"def"}), kSyncReached);
    EXPECT_EQ(record.audio.size(), 10u);
}

// A hold the client released before the worker came to it, and that a
// stop then dropped with the rest of the queue, leaves no count behind: the
// next hold still keeps the worker from a batch until the batch is
// complete and released.
TEST_F(InstanceTest, AHoldDroppedByAStopLeavesNoCountForTheNextHold) {
    struct Case {
        const char* name;
        bool behind_a_busy_worker;  // else many requests stopped at once
    };
    const Case cases[] = {{"behind a worker busy with a text", true}, {"stop races", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        select();
        if (c.behind_a_busy_worker) {
            script().loop_until_stop = true;
            ASSERT_EQ(instance->addText("abc", 3, 0), 0);
            ASSERT_TRUE(wait_for([] { return script().looping.load(); }));
            ASSERT_EQ(instance->insertHold(), 0);
            ASSERT_EQ(instance->releaseHold(), 0);
            EXPECT_EQ(instance->stopSpeech(), 0);
            script().loop_until_stop = false;
        } else {
            // Each stop falls wherever the worker is: before the hold,
            // at it, or past it.
            for (int i = 0; i < 300; ++i) {
                ASSERT_EQ(instance->insertHold(), 0);
                ASSERT_EQ(instance->addText("abc", 3, 0), 0);
                ASSERT_EQ(instance->releaseHold(), 0);
                ASSERT_EQ(instance->synthesize(), 0);
                ASSERT_EQ(instance->stopSpeech(), 0) << i;
            }
        }
        // The batch waits behind its hold: the text and the end of the
        // request stay pending while the hold is not released.
        script().samples = 10;
        script().samples_entry = kEntrySentences;
        record.audio.clear();
        ASSERT_EQ(instance->insertHold(), 0);
        ASSERT_EQ(instance->addText("def", 3, 0), 0);
        ASSERT_EQ(instance->synthesize(), 0);
        const std::int32_t posted = instance->pendingCount();
        EXPECT_EQ(posted, 4);  // the text's three characters and the end
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(instance->pendingCount(), posted);
        ASSERT_EQ(instance->releaseHold(), 0);
        EXPECT_EQ(instance->wait(), kSyncReached);
        EXPECT_EQ(instance->pendingCount(), 0);
        EXPECT_EQ(record.audio.size(), 10u);
    }
}

// A stop may find the engine holding the error of a method the worker ran
// or is running (a text the rules gave up on; a stop's own pause makes the
// method it interrupts give up too). That is no refusal of the stop: the
// stop answers 0, restarts the engine and the next request speaks.
TEST_F(InstanceTest, AStopAfterAFailedTextSucceedsAndTheNextRequestSpeaks) {
    select();
    script().abort_rules = true;
    ASSERT_EQ(instance->addText("abc", 3, 0), 0);
    // A hold nobody releases keeps the worker waiting, the error still held.
    ASSERT_EQ(instance->insertHold(), 0);
    ASSERT_TRUE(wait_for([&] { return mailbox.queued() > 0; }));  // the engine failure was reported
    EXPECT_EQ(instance->stopSpeech(), 0);
    EXPECT_EQ(instance->isBusy(), 0u);

    script().abort_rules = false;
    script().samples = 10;
    script().samples_entry = kEntrySentences;
    ASSERT_EQ(speak({"def"}), kSyncReached);
    EXPECT_EQ(record.audio.size(), 10u);
}

TEST_F(InstanceTest, RequestStopCyclesLeakNothing) {
    select();
    script().samples = 600;
    // Each step's answer, so that a failure names the call that refused and
    // what it answered; empty when every call answered 0.
    auto step = [](const char* name, std::int32_t answer, std::int32_t wanted = 0) {
        return answer == wanted ? std::string() : std::string(name) + " answered " + std::to_string(answer);
    };
    auto post = [&] {
        std::string failed = step("insertHold", instance->insertHold());
        if (failed.empty()) failed = step("addText", instance->addText("abc", 3, 0));
        if (failed.empty()) failed = step("insertIndex", instance->insertIndex(3));
        if (failed.empty()) failed = step("releaseHold", instance->releaseHold());
        if (failed.empty()) failed = step("synthesize", instance->synthesize());
        return failed;
    };
    auto cycle = [&] {
        const std::string failed = post();
        return failed.empty() ? step("stopSpeech", instance->stopSpeech()) : failed;
    };
    // Measured each time after a whole request with a mark, so that the
    // engine's buffers and the mark slots are in the same settled state.
    auto settle = [&] {
        const std::string failed = post();
        return failed.empty() ? step("wait", instance->wait(), kSyncReached) : failed;
    };
    ASSERT_EQ(cycle(), "");
    ASSERT_EQ(settle(), "");
    const std::uint64_t before = arena_census().used_bytes;
    for (int i = 0; i < 200; ++i) ASSERT_EQ(cycle(), "") << "cycle " << i;
    EXPECT_EQ(instance->isBusy(), 0u);
    ASSERT_EQ(settle(), "");
    // The rule runtime's unit pool may trade one small block for a bigger
    // one depending on where a stop fell; a leak of even one 16-byte block
    // per cycle would add 3200 bytes.
    const std::uint64_t after = arena_census().used_bytes;
    EXPECT_LT(after, before + 200 * 16 / 2) << before;
}

}  // namespace
}  // namespace lorvana::test
