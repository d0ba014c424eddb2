// Text and index marks entering a front-end API instance: the queue with
// its snapshots, the annotation pre-pass, the byte-order mark, the flush
// and its hold, direct mode and the refusals.
#include "engine/text_queue/text_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/api_harness.h"
#include "engine/instance/command_interface.h"
#include "platform/region/arena_test_hooks.h"
#include "platform/region/region.h"
#include "engine/scripted_language.h"

namespace lorvana::test {
namespace {

// An instance made and set up as the module makes it (queued mode).
class TextQueueTest : public ::testing::Test {
protected:
    // The script is state outside the fixture, reached through script(), so it is reset before the
    // instance is made and again in TearDown. What one test scripts or collects in texts then
    // cannot reach the next.
    void SetUp() override {
        reset_script();
        ASSERT_TRUE(harness.create());
        in = harness.instance();
        script().samples = 10;
        script().samples_entry = kEntrySentences;
        script().plain_text_only = true;
    }
    void TearDown() override {
        // An ASSERT that stops a test early can leave an allocation failure armed. It is disarmed
        // first, so that destroying the instance does not run into it.
        arena_fail_after(0);
        harness.destroy();
        reset_script();
    }

    // Synchronises and polls until the engine is idle.
    bool run() {
        // A zero answer means the request was refused, so there is no end to wait for and the
        // caller's ASSERT_TRUE fails at once.
        if (instance_synchronize(in) == 0) return false;
        return poll();
    }
    bool poll() {
        // The bound turns an engine that never goes idle into a failed test instead of a hang. The
        // yield leaves processor time to the worker that has to finish the speech.
        for (long i = 0; instance_is_speaking(in) != 0; ++i) {
            if (i > 2000000) return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::vector<const TextQueueNode*> queued() const {
        std::vector<const TextQueueNode*> nodes;
        // The pointers still belong to the instance's queue. They must not be used after a run, a
        // flush or a clear, each of which empties it.
        for (const TextQueueNode* n = in->queue_head; n != nullptr; n = n->next) nodes.push_back(n);
        return nodes;
    }

    // Where a piece reaches the engine's input, in the order of arrival.
    static std::size_t at(const std::string& piece) { return script().texts.find(piece); }

    ApiHarness harness;
    ApiInstance* in = nullptr;
};

TEST_F(TextQueueTest, EachNodeCarriesItsSnapshotAndTheChangeLandsBetweenTheTexts) {
    ASSERT_EQ(instance_add_text(in, "primeiro"), 1);
    // The setter answers the value it replaces: 50 is the old speed, which the node queued just
    // before must still show, and 120 is what the later nodes carry.
    ASSERT_EQ(voice_set_param(in, 0, 6, 120), 50);
    ASSERT_EQ(instance_set_param(in, 2, 1), 0);
    ASSERT_EQ(instance_insert_index(in, 4), 1);
    ASSERT_EQ(instance_add_text(in, "segundo"), 1);

    const auto nodes = queued();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->kind, kTextNode);
    EXPECT_STREQ(nodes[0]->text, "primeiro");
    // Both settings were changed after this node was queued. Finding 0 and 50 here shows that a
    // node holds values of its own instead of looking at the instance's current ones.
    EXPECT_EQ(nodes[0]->params[kIpTextMode], 0);
    EXPECT_EQ(nodes[0]->voice.params[kVoiceSpeed], 50);
    EXPECT_EQ(nodes[1]->kind, kIndexNode);
    EXPECT_EQ(nodes[1]->mark, 4);
    EXPECT_EQ(nodes[2]->params[kIpTextMode], 1);
    EXPECT_EQ(nodes[2]->voice.params[kVoiceSpeed], 120);
    EXPECT_EQ(in->queue_tail, nodes[2]);

    ASSERT_TRUE(run());
    EXPECT_EQ(in->queue_head, nullptr);
    EXPECT_EQ(in->queue_tail, nullptr);
    const std::size_t first = at("primeiro");
    const std::size_t second = at("segundo");
    ASSERT_NE(first, std::string::npos) << script().texts;
    ASSERT_NE(second, std::string::npos) << script().texts;
    for (const char* setting : {"`vs120", "`ts1"}) {
        const std::size_t where = script().texts.find(setting, first);
        // A setting that never arrived gives npos, the largest size_t. It passes this comparison
        // but fails the next one against second, so the pair of checks also catches a missing
        // setting.
        EXPECT_GT(where, first) << setting << " in " << script().texts;
        EXPECT_LT(where, second) << setting << " in " << script().texts;
    }
}

// Pitch, speed and volume annotations reach the engine on its own scale.
TEST_F(TextQueueTest, ThePrepassRewritesVoiceNumbersIntoTheEngineScale) {
    struct Case {
        std::int32_t units;
        const char* text;
        const char* queued;
        std::int32_t parameter;
        std::int32_t value;
        const char* engine;  // the setting as the engine reads it
    };
    // With units 1 the number is words per minute, and 176 becomes 50. With units 0 it is already
    // on the engine's scale and only limited, 300 to 250. Numbers are read with C prefixes: 0x20
    // is 32, and 070 is octal, 7 * 8 = 56.
    const Case cases[] = {
        {1, "a `vs176 b", "a `vs50 b", kVoiceSpeed, 50, "`vs50|"},
        {0, "a `vs300 b", "a `vs250 b", kVoiceSpeed, 250, "`vs250|"},
        {0, "a `vb0x20 b", "a `vb32 b", kVoicePitchBaseline, 32, "`vb32|"},
        {0, "a `vv070 b", "a `vv56 b", kVoiceVolume, 56, "`vv56|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The setter answers the previous value, which is 0 in the first round and 1 in later
        // ones, so the check only rules out the refusal, -1.
        ASSERT_NE(instance_set_param(in, kIpAnnotated, 1), -1);
        ASSERT_NE(instance_set_param(in, kIpUnits, c.units), -1);
        ASSERT_EQ(instance_add_text(in, c.text), 1);
        ASSERT_EQ(queued().size(), 1u);
        EXPECT_STREQ(queued()[0]->text, c.queued);
        // Adding the text is enough to change the active voice, before anything is sent. The
        // pushed voice is compared only after the run, when the queue has gone to the engine.
        EXPECT_EQ(in->active_voice.params[c.parameter], c.value);
        // The script goes on collecting text from case to case. Without this the search below
        // could find a setting that an earlier case had sent.
        script().texts.clear();
        ASSERT_TRUE(run());
        EXPECT_EQ(in->pushed_voice.params[c.parameter], c.value);
        EXPECT_NE(at(c.engine), std::string::npos) << script().texts;
    }
}

TEST_F(TextQueueTest, AByteOrderMarkIsDroppedAndAloneSendsNothing) {
    // The counter is compared after a full synchronisation, which must succeed with an empty queue
    // and yet start no run of the scripted language.
    const int runs = script().runs;
    EXPECT_EQ(instance_add_text(in, "\xEF\xBB\xBF"), 1);
    EXPECT_EQ(in->queue_head, nullptr);
    EXPECT_EQ(instance_add_text(in, ""), 1);
    EXPECT_EQ(in->queue_head, nullptr);
    ASSERT_TRUE(run());
    EXPECT_EQ(script().runs, runs);

    ASSERT_EQ(instance_add_text(in, "\xEF\xBB\xBFola"), 1);
    // Two of the mark's three bytes are not a mark, so they are queued unchanged like any other
    // text.
    ASSERT_EQ(instance_add_text(in, "\xEF\xBB"), 1);
    ASSERT_EQ(queued().size(), 2u);
    EXPECT_STREQ(queued()[0]->text, "ola");
    EXPECT_STREQ(queued()[1]->text, "\xEF\xBB");
}

// Every allocation of a flush made to fail in turn: whichever step fails,
// the queue is emptied, the hold is released (the next job speaks) and
// nothing after the failed node is sent.
TEST_F(TextQueueTest, AFlushThatFailsPartWayFreesTheRestAndReleasesTheHold) {
    // This proves that the loop really met the case it is about: a failure after "um" was sent and
    // before "dois" was. Without it the test could pass while each failure fell before the first
    // text.
    bool failed_at_second_text = false;
    // Each round lets one more allocation succeed before the failure. If a flush made 12
    // allocations, round 13 would leave the failure unused and end the loop; 1000 is only a bound.
    for (std::uint64_t k = 1; k < 1000; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(instance_add_text(in, "um"), 1);
        ASSERT_EQ(instance_add_text(in, "dois"), 1);
        ASSERT_EQ(instance_insert_index(in, 9), 1);
        ASSERT_EQ(instance_add_text(in, "tres"), 1);
        script().texts.clear();
        arena_fail_after(k);
        const int answer = instance_flush_queue(in);
        // This must be read before the next line disarms the failure. A failure still pending
        // means the flush ended without reaching the k-th allocation.
        const bool failed = !arena_fail_pending();
        arena_fail_after(0);
        EXPECT_EQ(in->queue_head, nullptr);
        EXPECT_EQ(in->queue_tail, nullptr);
        // The request is ended by the next job's synchronisation.
        // Were the hold kept, the worker would never reach this.
        ASSERT_EQ(instance_add_text(in, "quatro"), 1);
        ASSERT_TRUE(run());
        ASSERT_NE(at("quatro"), std::string::npos) << script().texts;
        // The flush failed, but only after the first text had gone out. The last text must then be
        // absent, and if the second is absent too, the failure fell on that one.
        if (answer == 0 && at("um|") != std::string::npos) {
            EXPECT_EQ(at("tres"), std::string::npos) << script().texts;
            if (at("dois") == std::string::npos) failed_at_second_text = true;
        }
        if (!failed) break;
    }
    EXPECT_TRUE(failed_at_second_text);
}

TEST_F(TextQueueTest, DirectModeSendsAtOnceWithTheCopiesInStep) {
    // The answers are the old values: 1 shows that the instance was in queued mode until now, and
    // 0 that annotations and units were off.
    ASSERT_EQ(instance_set_param(in, kIpQueued, 0), 1);
    ASSERT_EQ(instance_set_param(in, kIpAnnotated, 1), 0);
    ASSERT_EQ(instance_set_param(in, kIpUnits, 1), 0);
    ASSERT_EQ(instance_add_text(in, "x `vs176 y"), 1);
    EXPECT_EQ(in->queue_head, nullptr);
    // No node stands between the call and the engine in this mode, so both voice copies must
    // already agree when the add returns, before any synchronisation.
    EXPECT_EQ(in->active_voice.params[kVoiceSpeed], 50);
    EXPECT_EQ(in->pushed_voice.params[kVoiceSpeed], 50);
    ASSERT_EQ(instance_insert_index(in, 5), 1);
    EXPECT_EQ(in->queue_head, nullptr);
    ASSERT_TRUE(run());
    EXPECT_NE(at("x "), std::string::npos) << script().texts;
    EXPECT_NE(at("`vs50|"), std::string::npos) << script().texts;
}

TEST_F(TextQueueTest, NullAndBusyInstancesAreRefused) {
    EXPECT_EQ(instance_add_text(nullptr, "a"), 0);
    EXPECT_EQ(instance_add_text(in, nullptr), 0);
    // A null instance gets 1 from this call, while the other calls here that answer anything give
    // 0. Callers cannot take a nonzero answer as proof that a mark was queued.
    EXPECT_EQ(instance_insert_index(nullptr, 1), 1);
    EXPECT_EQ(instance_synchronize(nullptr), 0);
    EXPECT_EQ(instance_flush_queue(nullptr), 0);
    EXPECT_EQ(instance_clear_queue(nullptr), 0);
    instance_free_queue(nullptr);

    ASSERT_EQ(instance_add_text(in, "fica"), 1);
    // The flag is set by hand to stand for an instance at work. The error flags are cleared with
    // it, so that the value checked below comes from the four refused calls alone.
    in->busy = 1;
    in->error_flags = 0;
    EXPECT_EQ(instance_add_text(in, "a"), 0);
    EXPECT_EQ(instance_insert_index(in, 1), 0);
    EXPECT_EQ(instance_synchronize(in), 0);
    EXPECT_EQ(instance_clear_queue(in), 0);
    EXPECT_EQ(in->error_flags, kApiErrBusy);
    EXPECT_EQ(in->last_error, kApiErrBusy);
    // Cleared again so that TearDown does not destroy an instance marked busy. The one node left
    // shows that the refused add, mark and clear did not touch the queue.
    in->busy = 0;
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(TextQueueTest, ANodeWithoutMemoryIsNotQueued) {
    struct Case {
        const char* name;
        std::uint64_t failing;  // which allocation of the call fails
        bool mark;
    };
    // Adding text allocates the node first and its copy of the text second. With failure 2 the
    // node already exists, and it must still not be linked into the queue. A mark carries no text
    // and needs only its node.
    const Case cases[] = {{"text node", 1, false}, {"text copy", 2, false}, {"index node", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so that the no-memory flag must have been set by this very call
        // and not by the case before.
        in->error_flags = 0;
        arena_fail_after(c.failing);
        const int answer = c.mark ? instance_insert_index(in, 3) : instance_add_text(in, "abc");
        arena_fail_after(0);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(in->queue_head, nullptr);
        EXPECT_EQ(in->error_flags, kApiErrNoMemory);
    }
}

TEST_F(TextQueueTest, ClearingTheQueueFreesEveryNode) {
    ASSERT_EQ(instance_add_text(in, "a"), 1);
    // Measured with one "a" queued, and compared below with the same content queued again. Equal
    // byte counts mean that the text nodes, their copies and the mark node were all given back.
    const std::uint64_t before = arena_census().used_bytes;
    ASSERT_EQ(instance_add_text(in, "bc"), 1);
    ASSERT_EQ(instance_insert_index(in, 2), 1);
    instance_free_queue(in);
    ASSERT_EQ(instance_add_text(in, "a"), 1);
    EXPECT_EQ(arena_census().used_bytes, before);
    EXPECT_EQ(instance_clear_queue(in), 1);
    EXPECT_EQ(in->queue_head, nullptr);
    EXPECT_EQ(in->queue_tail, nullptr);
}

// The pre-pass on its own: what each annotation does to the two copies.
class AnnotationPrepassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A function-local static is initialised once per process, however often SetUp runs, and
        // the tests below also call it themselves to start over.
        static const int global = engine_global_init();
        (void)global;
        for (VoiceSlot* v : {&voice_a, &voice_b}) {
            *v = *voice_global_preset(0x70000, 1);
            voice_update_units(v);
        }
        // Refilling the whole array, not just the three entries set after it, removes what an
        // earlier case in the same test had changed.
        for (std::int32_t* p : {params_a, params_b}) {
            std::fill(p, p + kInstanceParamCount, 0);
            p[kIpDialect] = 0x70000;
            p[kIpOutputRate] = 1;
            p[kIpVoice] = 1;
        }
    }

    std::string apply(const char* text, bool with_b = true, std::int32_t units = 0) {
        std::string copy = text;
        annotation_prepass(nullptr, &voice_a, params_a, with_b ? &voice_b : nullptr, with_b ? params_b : nullptr,
                           units, copy.data());
        // The pass edits the buffer in place and may shorten the text, but the string keeps its
        // old size. Going through c_str() ends the result at the new terminator: "`vs0x40" has
        // seven characters, "`vs64" five.
        return copy.c_str();
    }

    VoiceSlot voice_a{};
    VoiceSlot voice_b{};
    std::int32_t params_a[kInstanceParamCount] = {};
    std::int32_t params_b[kInstanceParamCount] = {};
};

TEST_F(AnnotationPrepassTest, SettingCodesChangeBothCopiesWithinTheirRanges) {
    struct Case {
        const char* text;
        const char* out;     // the text afterwards; null: unchanged
        bool voice;          // a voice parameter, else an instance parameter
        std::int32_t index;
        std::int32_t value;  // expected afterwards in both copies
    };
    // Switches and modes fall to 0 when out of range ("`ts4", "`vg2"), while too large a head size
    // is limited, 150 to 100. A negative number is not raised to 0: "`vh-1" ends at 50. Only
    // speed, baseline and volume are rewritten in the text, so "`vf0x10" keeps its form although
    // it sets 16.
    const Case cases[] = {
        {"`da1 x", nullptr, false, kIpDa, 1},
        {"`da2 x", nullptr, false, kIpDa, 0},
        {"`pp1", nullptr, false, kIpPp, 1},
        {"`ts3", nullptr, false, kIpTextMode, 3},
        {"`ts4", nullptr, false, kIpTextMode, 0},
        {"`ty1", nullptr, false, kIpTy, 1},
        {"`vg1", nullptr, true, kVoiceGender, 1},
        {"`vg2", nullptr, true, kVoiceGender, 0},
        {"`vh150", nullptr, true, kVoiceHeadSize, 100},
        {"`vh-1", nullptr, true, kVoiceHeadSize, 50},
        {"`vf0x10", nullptr, true, kVoicePitchRange, 16},
        {"`vr7", nullptr, true, kVoiceRoughness, 7},
        {"`vy012", nullptr, true, kVoiceBreathiness, 10},
        {"`vyx", nullptr, true, kVoiceBreathiness, 0},
        {"`vs+60", "`vs60", true, kVoiceSpeed, 60},
        {"\\`vv0x28 a", "\\`vv40 a", true, kVoiceVolume, 40},
        {"`vv-3", nullptr, true, kVoiceVolume, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts again from the preset. Otherwise a code that did nothing could pass on
        // a value left by the case before.
        SetUp();
        EXPECT_EQ(apply(c.text), c.out != nullptr ? c.out : c.text);
        EXPECT_EQ(c.voice ? voice_a.params[c.index] : params_a[c.index], c.value);
        EXPECT_EQ(c.voice ? voice_b.params[c.index] : params_b[c.index], c.value);
    }
}

TEST_F(AnnotationPrepassTest, NumbersAreRewrittenInPlaceAndTheTextMovesLeft) {
    // The three spellings are hexadecimal 0x40 = 64, octal 0100 = 64, and a decimal above the
    // limit, 300 to 250. Speed is set twice in this text, and the later setting is the one that
    // stays.
    EXPECT_EQ(apply("um `vs0x40 dois `vb0100 tres `vs300"), "um `vs64 dois `vb64 tres `vs250");
    EXPECT_EQ(voice_a.params[kVoiceSpeed], 250);
    EXPECT_EQ(voice_a.params[kVoicePitchBaseline], 64);
    // The pitch in Hz is a second form of the baseline, and it has to follow when the annotation
    // changes the parameter.
    EXPECT_EQ(voice_a.pitch_hz, voice_param_to_unit(kVoicePitchBaseline, 64));
    // Units: words per minute and Hz become the engine's scale.
    SetUp();
    EXPECT_EQ(apply("`vs176 `vb118", false, 1), "`vs50 `vb65");
    EXPECT_EQ(voice_a.params[kVoiceSpeed], 50);
    EXPECT_EQ(voice_b.params[kVoiceSpeed], 50);  // no copy B given: untouched
    // Other backquote sequences and unreadable numbers stay as written.
    EXPECT_EQ(apply("`esp1 `vs `vsabc `p1 ` `"), "`esp1 `vs `vsabc `p1 ` `");
}

TEST_F(AnnotationPrepassTest, VoiceAndLanguageSelection) {
    // No dataset voice is registered: "v" n changes the voice number only.
    voice_a.params[kVoiceSpeed] = 77;
    EXPECT_EQ(apply("`v3"), "`v3");
    EXPECT_EQ(params_a[kIpVoice], 3);
    EXPECT_EQ(params_b[kIpVoice], 3);
    EXPECT_EQ(voice_a.params[kVoiceSpeed], 77);
    EXPECT_EQ(voice_b.params[kVoiceSpeed], 77);  // B became a copy of A
    // Neither 9 nor 0 is accepted as a voice number, so the 3 chosen above stays.
    apply("`v9 `v0");
    EXPECT_EQ(params_a[kIpVoice], 3);

    // A language that has presets: the code changes in both copies.
    params_a[kIpDialect] = 0;
    params_b[kIpDialect] = 0;
    apply("`l7");
    // The language number lands in the upper sixteen bits of the code: 7 << 16 is 0x70000.
    EXPECT_EQ(params_a[kIpDialect], 0x70000);
    EXPECT_EQ(params_b[kIpDialect], 0x70000);
    for (const char* refused : {"`l7.1", "`l19", "`l0", "`l", "`lx"}) {
        SCOPED_TRACE(refused);
        // Put back in each round, so that one wrongly accepted code fails its own case and not the
        // ones after it.
        params_a[kIpDialect] = 0x70000;
        apply(refused);
        EXPECT_EQ(params_a[kIpDialect], 0x70000);
    }
}

}  // namespace
}  // namespace lorvana::test
