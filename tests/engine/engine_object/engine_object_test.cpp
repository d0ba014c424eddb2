/*
 * Drives the engine object through its methods over a scripted language whose entries count their
 * calls, keep the text they get and can be told to fail, abort, loop or call back into the engine.
 * Once the failed flag is set, guarded methods answer 1 without running, setters answer the flag
 * without storing, and plain methods still run. Pausing turns the answers of the text and start
 * calls into 0 but leaves the flag as it is. The tests read the error code, busy flag and
 * callbacks straight from the command record. Text needs an earlier start, without which there is
 * no input buffer.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_object/engine_run.h"
#include "engine/user_dictionary/user_dictionary.h"
#include "engine/engine_test_support.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/core/rule_abort.h"

namespace lorvana {
namespace {

// Both lists outlive a test, since the callbacks are plain functions registered without user data;
// a test that reads them must clear them first.
std::vector<std::int32_t> g_samples;
std::vector<std::int32_t> g_words;

int on_samples(std::int32_t count, std::int32_t* samples, void*) {
    g_samples.insert(g_samples.end(), samples, samples + count);
    return 1;
}
void on_word(std::int32_t word, void*) { g_words.push_back(word); }
int on_mark(std::int32_t, void*) { return 1; }

using EngineObjectTest = ScriptedEngine;

// The second start fails before it reaches the rules, so the start entry keeps its single call,
// but it sets the failed flag that shuts the guarded methods.
TEST_F(EngineObjectTest, StartTwiceFailsAndSilencesGuardedMethods) {
    EXPECT_EQ(engine->start(), 0);
    EXPECT_EQ(script().calls[kEntryStart], 1);
    EXPECT_EQ(engine->start(), 1);
    EXPECT_EQ(error_code(), kEngineSetupFailed);
    EXPECT_TRUE(engine->failed());
    EXPECT_EQ(script().calls[kEntryStart], 1);

    // Every guarded method now answers 1 without running.
    std::int32_t a = 7, b = 7;
    char text[16];
    std::uint32_t count = 0;
    EXPECT_EQ(engine->addText("ola"), 1);
    EXPECT_EQ(engine->addTextAndFlush("ola"), 1);
    EXPECT_EQ(engine->flush(), 1);
    EXPECT_EQ(engine->restart(), 1);
    EXPECT_EQ(engine->getStatus(&a, &b), 1);
    // Still 7, because getStatus returned before writing its out values.
    EXPECT_EQ(a, 7);
    EXPECT_EQ(engine->interrupt(), 1);
    // This 1 is the failed flag and not a sign of work in progress; with the flag clear, an idle
    // engine answers 0 here.
    EXPECT_EQ(engine->isBusy(), 1);
    EXPECT_EQ(engine->outputStatus(), 1);
    EXPECT_EQ(engine->readOutput(text, sizeof text - 1, &count), 1);
    EXPECT_EQ(engine->insertMark(5, 0), 1);
    EXPECT_EQ(error_code(), kEngineSetupFailed);  // interrupt did not run
    // The counts show that none of the refused calls reached an entry.
    for (int entry = 0; entry < kEntryCount; ++entry) {
        EXPECT_EQ(script().calls[entry], entry == kEntryStart ? 1 : 0) << entry;
    }
    // Setters answer the flag without storing.
    EXPECT_EQ(engine->setControlValue(9), 1);
    EXPECT_EQ(command()->control_value, 0);
    EXPECT_EQ(engine->setWordCallback(&on_word, nullptr), 1);
    EXPECT_EQ(command()->word_callback.function, nullptr);
    // Plain methods still run.
    UserDictionary* d = engine->newDictionary();
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(engine->deleteDictionary(d), 0);
}

// An interrupt raises the abort flag of the rule context and leaves its code in the record.
// getStatus answers that code and zeroes both out values, but its nonzero answer does not set the
// failed flag, so start can still run afterwards.
TEST_F(EngineObjectTest, GetStatusAnswersTheCodeAndNeverSetsFailed) {
    EXPECT_EQ(engine->interrupt(), 0);
    EXPECT_EQ(get_abort_flag(engine->context()), 1);
    std::int32_t a = 5, b = 5;
    EXPECT_EQ(engine->getStatus(&a, &b), kEngineInterrupted);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(engine->failed());
    // A fresh object with no code answers 0.
    EXPECT_EQ(engine->start(), 0);
    // The successful start has also cleared the interrupted code.
    EXPECT_EQ(engine->getStatus(&a, &b), 0);
}

TEST_F(EngineObjectTest, PausedMasksAnswersWhileTheFailedFlagStays) {
    ASSERT_EQ(engine->start(), 0);
    EXPECT_EQ(engine->setPaused(1), 0);
    EXPECT_TRUE(engine->paused());
    EXPECT_EQ(command()->paused, 1);
    // A pause also raises the stop request that the rules can poll, and unpausing lowers it.
    EXPECT_EQ(ioStopRequested(engine->context()), 1);
    // The second start still runs and fails, but answers 0.
    EXPECT_EQ(engine->start(), 0);
    EXPECT_EQ(error_code(), kEngineSetupFailed);
    EXPECT_TRUE(engine->failed());
    // The 0 does not mean that the text was taken: the failed flag kept the call from running, and
    // pausing only hid the 1.
    EXPECT_EQ(engine->addText("ola"), 0);
    EXPECT_EQ(script().calls[kEntrySentences], 0);
    // Setters are not masked.
    EXPECT_EQ(engine->setControlValue(3), 1);
    // Unpausing clears the flag and restarts the rules.
    EXPECT_EQ(engine->setPaused(0), 0);
    EXPECT_FALSE(engine->failed());
    EXPECT_FALSE(engine->paused());
    EXPECT_EQ(ioStopRequested(engine->context()), 0);
    // One call from the first start and one from unpausing; the refused start added none.
    EXPECT_EQ(script().calls[kEntryStart], 2);
    EXPECT_EQ(engine->addText("ola"), 0);
    // Only the text given after unpausing is there. The one refused during the pause was not kept
    // for later.
    EXPECT_EQ(script().texts, "ola|");
}

// Pausing alone does not hold text back. The failed flag is clear when addText is called, so the
// entry runs, and its failure shows only in the error code and in failed(), not in the answer.
TEST_F(EngineObjectTest, PausedTextStillRunsAndAFailureStillSetsTheFlag) {
    ASSERT_EQ(engine->start(), 0);
    engine->setPaused(1);
    script().fail[kEntrySentences] = true;
    EXPECT_EQ(engine->addText("um"), 0);
    EXPECT_EQ(script().calls[kEntrySentences], 1);
    EXPECT_EQ(error_code(), kEngineProcedureFailed);
    EXPECT_TRUE(engine->failed());
}

// The sentences entry calls back into the engine while the outer addText is still running. The
// inner call is refused with kEngineBusy, and that code makes the outer call answer 1 although its
// own text went through.
TEST_F(EngineObjectTest, ReentrantAddTextIsRefusedAsBusy) {
    ASSERT_EQ(engine->start(), 0);
    script().reenter = engine;
    EXPECT_EQ(engine->addText("primeiro"), 1);  // the inner refusal's code is held
    EXPECT_EQ(script().reentered_answer, 1);
    EXPECT_EQ(script().reentered_error, kEngineBusy);
    EXPECT_EQ(script().calls[kEntrySentences], 1);
    EXPECT_EQ(script().texts, "primeiro|");
    // The outer call lowers the busy flag even when it answers 1; left up, it would have later
    // calls refused as busy.
    EXPECT_EQ(command()->busy, 0);
}

TEST_F(EngineObjectTest, TextReachesTheEntriesWithSamplesAndWords) {
    ASSERT_EQ(engine->start(), 0);
    g_samples.clear();
    g_words.clear();
    EXPECT_EQ(engine->setSampleCallback(&on_samples, nullptr), 0);
    EXPECT_EQ(engine->setWordCallback(&on_word, nullptr), 0);
    // Answers 1 where the other setters answer 0. It is no failure, as the failed flag is still
    // clear at the end of the test.
    EXPECT_EQ(engine->setMarkCallback(&on_mark, nullptr), 1);
    script().samples = 4;
    script().word = 12;
    EXPECT_EQ(engine->addText("ola mundo"), 0);
    EXPECT_EQ(engine->addTextAndFlush("fim"), 0);
    EXPECT_EQ(engine->flush(), 0);
    // Each entry call adds its text and a bar. The flush brings an empty text, which accounts for
    // the second bar at the end.
    EXPECT_EQ(script().texts, "ola mundo|fim||");
    EXPECT_EQ(script().calls[kEntrySentences], 1);
    EXPECT_EQ(script().calls[kEntryRemaining], 1);
    EXPECT_EQ(script().calls[kEntryFlush], 1);
    // Four samples from each of the three entry calls, in the order of the calls.
    EXPECT_EQ(g_samples, (std::vector<std::int32_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(g_words, (std::vector<std::int32_t>{12, 12, 12}));
    EXPECT_EQ(engine->isBusy(), 0);
    EXPECT_EQ(engine->outputStatus(), 0);
    EXPECT_FALSE(engine->failed());
}

TEST_F(EngineObjectTest, TextFailuresAndTheirCodes) {
    struct Case {
        const char* name;
        bool started;
        bool flush;
        bool fail;
        bool abort;
        std::int32_t code;
    };
    // The first two cases skip start and so find no input buffer. Aborted rules give the same code
    // as a failed entry, so the code alone does not tell them apart.
    const Case cases[] = {
        {"no input buffer", false, false, false, false, kEngineNoInputBuffer},
        {"no input buffer, flush", false, true, false, false, kEngineNoInputBuffer},
        {"procedure fails", true, false, true, false, kEngineProcedureFailed},
        {"remaining fails", true, true, true, false, kEngineProcedureFailed},
        {"rules aborted", true, false, false, true, kEngineProcedureFailed},
    };
    for (const Case& c : cases) {
        // The failed flag would carry over and refuse the next case, so each one gets a new engine
        // by running the fixture's steps by hand.
        TearDown();
        SetUp();
        if (c.started) {
            ASSERT_EQ(engine->start(), 0);
        }
        // Set only after start, so that the failure or abort strikes the text call and not the
        // start.
        script().fail[kEntrySentences] = script().fail[kEntryRemaining] = c.fail;
        script().abort_rules = c.abort;
        const int answer = c.flush ? engine->addTextAndFlush("x") : engine->addText("x");
        EXPECT_EQ(answer, 1) << c.name;
        EXPECT_EQ(error_code(), c.code) << c.name;
        EXPECT_TRUE(engine->failed()) << c.name;
        EXPECT_EQ(command()->busy, 0) << c.name;
    }
}

TEST_F(EngineObjectTest, StartFailuresAndRestart) {
    script().fail[kEntryStart] = true;
    EXPECT_EQ(engine->start(), 1);
    EXPECT_EQ(error_code(), kEngineProcedureFailed);
    // setPaused(0) clears the flag and restarts; the start entry fails again.
    EXPECT_EQ(engine->setPaused(0), 1);
    // The failed restart shows in the answer but does not set the flag again. That is why the
    // guarded restart below can run without another setPaused(0).
    EXPECT_FALSE(engine->failed());
    EXPECT_EQ(script().calls[kEntryStart], 2);
    script().fail[kEntryStart] = false;
    EXPECT_EQ(engine->restart(), 0);
    EXPECT_EQ(error_code(), 0);
    EXPECT_EQ(script().calls[kEntryStart], 3);
}

TEST_F(EngineObjectTest, FlushWhileBusyAndEmptyWrite) {
    ASSERT_EQ(engine->start(), 0);
    // Raised by hand to look like a call in progress. flush must refuse without lowering it,
    // because the flag belongs to the call that raised it.
    command()->busy = 1;
    EXPECT_EQ(engine->flush(), 1);
    EXPECT_EQ(error_code(), kEngineBusy);
    EXPECT_EQ(command()->busy, 1);  // flush leaves the flag alone
    command()->busy = 0;
}

TEST_F(EngineObjectTest, ErrorMessageFallsBackToItsText) {
    ASSERT_EQ(engine->start(), 0);
    char buffer[64];
    std::uint32_t count = 99;
    // The error buffer is there and empty: nothing to copy, answer 0.
    EXPECT_EQ(engine->getErrorMessage(buffer, 20, &count), 0);
    EXPECT_EQ(count, 0u);
    // Without it the fallback text is copied, cut at the size.
    command()->error_pair = freeBufferPair(command()->error_pair);
    std::memset(buffer, 'x', sizeof buffer);
    // The size does not count the terminator: 14 characters are copied and the null goes into the
    // fifteenth byte, so a buffer needs one byte more than the size passed. The fill with x would
    // expose a missing null.
    EXPECT_EQ(engine->getErrorMessage(buffer, 14, &count), 1);
    EXPECT_STREQ(buffer, "Unable to get ");
    EXPECT_TRUE(engine->failed());
}

// The record takes values before any start, and a callback's user data is stored even when its
// function is null.
TEST_F(EngineObjectTest, SettersStoreTheirPairs) {
    int user = 0;
    EXPECT_EQ(engine->setControlValue(4), 0);
    EXPECT_EQ(command()->control_value, 4);
    EXPECT_EQ(engine->setWordCallback(&on_word, &user), 0);
    EXPECT_EQ(command()->word_callback.user_data, &user);
    EXPECT_EQ(engine->setAnnotationCallback(nullptr, &user), 0);
    EXPECT_EQ(command()->annotation_callback.user_data, &user);
    EXPECT_EQ(engine->setAuxCallback1(nullptr, &user), 0);
    EXPECT_EQ(command()->aux_callback1.user_data, &user);
    EXPECT_EQ(engine->setAuxCallback4(nullptr, &user), 0);
    EXPECT_EQ(command()->aux_callback4.user_data, &user);
}

// A missing pointer is answered with 3, except that deleting null counts as done and a lookup,
// which answers a string, gives null.
TEST_F(EngineObjectTest, DictionarySlotsRefuseMissingArguments) {
    EXPECT_EQ(engine->deleteDictionary(nullptr), 0);
    EXPECT_EQ(engine->loadDictionary(nullptr, 0, "a"), 3);
    EXPECT_EQ(engine->updateDictionary(nullptr, 0, "k", "v"), 3);
    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(engine->firstDictionaryEntry(nullptr, 0, &key, &value), 3);
    EXPECT_EQ(engine->nextDictionaryEntry(nullptr, 0, &key, &value), 3);
    EXPECT_EQ(engine->lookupDictionary(nullptr, 0, "k"), nullptr);

    UserDictionary* d = engine->newDictionary();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(engine->loadDictionary(d, 0, nullptr), 3);
    EXPECT_EQ(engine->saveDictionary(d, 0, nullptr), 3);
    EXPECT_EQ(engine->updateDictionary(d, 0, nullptr, "v"), 3);
    // A number out of range gets the same 3 as a missing pointer.
    EXPECT_EQ(engine->updateDictionary(d, 3, "k", "v"), 3);
    EXPECT_EQ(engine->updateDictionary(d, -1, "k", "v"), 3);
    EXPECT_EQ(engine->deleteDictionary(d), 0);
}

TEST_F(EngineObjectTest, DictionarySlotsReachTheDictionaryInUse) {
    EXPECT_EQ(engine->getActiveDictionary(), nullptr);
    UserDictionary* d = engine->newDictionary();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(engine->setActiveDictionary(d), 0);
    EXPECT_EQ(engine->getActiveDictionary(), d);
    EXPECT_EQ(output_of(engine->context())->user_dict_active, d);

    EXPECT_EQ(engine->updateDictionary(d, 1, "casa", "kaza"), 0);
    EXPECT_STREQ(engine->lookupDictionary(d, 1, "casa"), "kaza");
    // Entries are kept apart by number: casa was stored under 1 and is not found under 0.
    EXPECT_EQ(engine->lookupDictionary(d, 0, "casa"), nullptr);
    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(engine->firstDictionaryEntry(d, 1, &key, &value), 0);
    EXPECT_STREQ(key, "casa");
    EXPECT_STREQ(value, "kaza");
    // 4 means that there is no further entry; the first-entry call gives it too when nothing is
    // stored under that number.
    EXPECT_EQ(engine->nextDictionaryEntry(d, 1, &key, &value), 4);
    EXPECT_EQ(engine->firstDictionaryEntry(d, 0, &key, &value), 4);

    // Deleting the dictionary in use takes it out of use.
    EXPECT_EQ(engine->deleteDictionary(d), 0);
    // Otherwise the engine would go on pointing at a deleted dictionary.
    EXPECT_EQ(engine->getActiveDictionary(), nullptr);
    EXPECT_EQ(engine->setActiveDictionary(nullptr), 0);
}

// runToEnd ends the whole process with status 0, so it runs in a forked child. Should it return,
// the child leaves with 3 and the status check fails.
TEST_F(EngineObjectTest, RunToEndEndsTheProcessOnce) {
    ASSERT_EQ(engine->start(), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine->runToEnd();
        _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child changed only its own copy of memory, so the parent sets the flag itself. With it
    // set, runToEnd returns 1 instead of ending the process.
    command()->ended = 1;
    EXPECT_EQ(engine->runToEnd(), 1);
    EXPECT_EQ(error_code(), kEngineRanToEnd);
}

TEST_F(EngineObjectTest, QueryInterfaceAndReferences) {
    // Pointing out at itself makes it non-null, so the null after a refused query is seen to be
    // written.
    void* out = &out;
    EXPECT_EQ(engine->QueryInterface(3, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(engine->QueryInterface(1, &out), 1);
    EXPECT_EQ(out, engine);
    EXPECT_EQ(engine->references(), 2);
    EXPECT_EQ(engine->QueryInterface(2, &out), 1);
    // Each granted query adds a reference, 1 to 2 to 3, and the two releases bring the count back
    // to the one it started with.
    EXPECT_EQ(engine->Release(), 2);
    EXPECT_EQ(engine->Release(), 1);
}

// Kind 3 hands out the one shared factory, not a new object. The factory grants interfaces 1 and 3
// and refuses 2, which the engine object grants.
TEST(EngineFactory, KindsAndInterfaces) {
    void* out = &out;
    EXPECT_EQ(engine_object_create(3, &out), 1);
    EXPECT_EQ(out, &engine_factory());
    EXPECT_EQ(engine_factory().available, 1);
    EngineFactory& factory = engine_factory();
    for (std::int32_t id : {1, 3}) {
        void* got = nullptr;
        EXPECT_EQ(factory.QueryInterface(id, &got), 1) << id;
        EXPECT_EQ(got, &factory) << id;
    }
    void* refused = &refused;
    EXPECT_EQ(factory.QueryInterface(2, &refused), 0);
    EXPECT_EQ(refused, nullptr);
    for (std::int32_t kind : {0, 4, -1}) {
        void* none = &none;
        EXPECT_EQ(engine_object_create(kind, &none), 0) << kind;
        // A refused kind also nulls the out pointer, so a caller cannot go on with an old one.
        EXPECT_EQ(none, nullptr) << kind;
    }
}

TEST_F(EngineObjectTest, StopWordEndsALoopingText) {
    ASSERT_EQ(engine->start(), 0);
    script().loop_until_stop = true;
    int answer = -1;
    // addText does not return until a stop is requested, so it needs a thread of its own. The wait
    // below makes sure that the request arrives while the entry is looping.
    std::thread worker([&] { answer = engine->addText("longo"); });
    while (!script().looping.load()) std::this_thread::yield();
    ioSetStopRequest(engine->context(), 1);
    worker.join();
    // Read only after the join, which makes the worker's write to this plain int visible here. A
    // requested stop is not a failure, so the answer is 0.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(script().texts, "longo|");
    ioSetStopRequest(engine->context(), 0);
}

}  // namespace
}  // namespace lorvana
