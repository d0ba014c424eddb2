// AudioBlockRing: the worker's blocks reach a client that waits between
// its polls, every one in order, with a wake for a command's first block
// and before the worker itself waits for a block.
#include "engine/instance/audio_block_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kAudio = 0;
constexpr std::int32_t kSamples = 64;
// Far beyond any run of these tests: a wait that lasts this long missed
// its wake.
constexpr std::int32_t kFarOffMs = 20000;
constexpr auto kMissedWake = std::chrono::seconds(10);

// The client: the first sample of each block, as its buffer shows it.
struct Client {
    std::mutex m;
    std::vector<std::int16_t> firsts;
    std::int16_t buffer[kSamples] = {};

    static std::int32_t callback(std::uintptr_t, std::int32_t first, std::int32_t, std::uintptr_t data) {
        auto* self = reinterpret_cast<Client*>(data);
        if (first != kAudio) return kCallbackDone;
        std::lock_guard<std::mutex> lock(self->m);
        self->firsts.push_back(self->buffer[0]);
        return kCallbackDone;
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(m);
        return firsts.size();
    }
};

class AudioBlockRingTest : public test::MessageTest {
protected:
    void SetUp() override {
        box_ = new CallbackMailbox;
        box_->setCallback(1, &Client::callback, reinterpret_cast<std::uintptr_t>(&client_), 0, 0);
        ring_ = new AudioBlockRing;
        ASSERT_TRUE(ring_->reserve(box_, kAudio, kSamples * 2));
    }
    void TearDown() override {
        box_->close();
        ring_->free();
        delete ring_;  // its event too, before the baseline is checked
        delete box_;
        test::MessageTest::TearDown();
    }

    // The worker's side: block i holds i in every sample.
    void post_block(int i) {
        std::int16_t* samples = ring_->gather();
        for (int s = 0; s < kSamples; ++s) samples[s] = static_cast<std::int16_t>(i);
        ring_->post(client_.buffer, kSamples * 2, box_->registration());
    }

    // Polls until the request's end, waiting between polls as the module
    // does; false when a wait lasted long enough to have missed its wake
    // (the polls go on, so that the worker still gets its blocks back).
    bool receive_to_the_end() {
        bool prompt = true;
        for (;;) {
            const int polled = box_->pollSync();
            if (polled == kSyncReached) return prompt;
            EXPECT_EQ(polled, kSyncNotYet);
            const Clock::time_point before = Clock::now();
            EXPECT_TRUE(box_->waitForOutput(kFarOffMs));
            if (Clock::now() - before > kMissedWake) prompt = false;
        }
    }

    CallbackMailbox* box_ = nullptr;
    AudioBlockRing* ring_ = nullptr;
    Client client_;
};

// Around the wake period and past the ring's length: the blocks after a
// woken one are posted quietly, and a worker that waits for a block (the
// ring full, or the end of its command) wakes the client for them first.
TEST_F(AudioBlockRingTest, AWaitingClientGetsEveryBlockInOrder) {
    constexpr int kCounts[] = {1,
                               AudioBlockRing::kWakeEvery - 1,
                               AudioBlockRing::kWakeEvery,
                               AudioBlockRing::kWakeEvery + 1,
                               AudioBlockRing::kBlocks,
                               3 * AudioBlockRing::kBlocks + 5};
    for (int round = 0; round < 2; ++round) {
        for (const int blocks : kCounts) {
            SCOPED_TRACE(testing::Message() << blocks << " blocks, round " << round);
            {
                std::lock_guard<std::mutex> lock(client_.m);
                client_.firsts.clear();
            }
            box_->setAwaitedSync(box_->awaitedSync() + 1);
            const std::int32_t sequence = box_->awaitedSync();
            RalTestThread worker([&] {
                post_block(0);
                // The rest once the client has taken the first and waits
                // again, so that the quiet ones find it waiting.
                const Clock::time_point before = Clock::now();
                while (client_.count() == 0 && Clock::now() - before < 2 * kMissedWake) sysSleepMs(1);
                sysSleepMs(20);
                for (int i = 1; i < blocks; ++i) post_block(i);
                ring_->awaitAll();
                box_->postEndOfRequest(sequence);
            });
            EXPECT_TRUE(receive_to_the_end()) << "the client waited out its whole limit";
            worker.join();
            std::vector<std::int16_t> expected;
            for (int i = 0; i < blocks; ++i) expected.push_back(static_cast<std::int16_t>(i));
            std::lock_guard<std::mutex> lock(client_.m);
            EXPECT_EQ(client_.firsts, expected);
        }
    }
}

// A command's first block wakes the client at once, also when the worker
// goes on with something else before it posts more: the time to the first
// audio is not the client's poll period.
TEST_F(AudioBlockRingTest, ACommandsFirstBlockWakesTheClient) {
    box_->setAwaitedSync(1);
    for (int command = 0; command < 3; ++command) {
        SCOPED_TRACE(testing::Message() << "command " << command);
        std::atomic<bool> seen{false};
        RalTestThread worker([&] {
            post_block(command);
            // Busy elsewhere until the client has the block (bounded, so
            // that a missed wake fails instead of hanging).
            const Clock::time_point before = Clock::now();
            while (!seen.load() && Clock::now() - before < 2 * kMissedWake) sysSleepMs(1);
            ring_->awaitAll();
        });
        bool prompt = true;
        while (client_.count() < static_cast<std::size_t>(command + 1)) {
            const Clock::time_point before = Clock::now();
            EXPECT_TRUE(box_->waitForOutput(kFarOffMs));
            if (Clock::now() - before > kMissedWake) prompt = false;
            box_->pollSync();
        }
        seen = true;
        worker.join();
        EXPECT_TRUE(prompt) << "the client waited out its whole limit";
    }
    std::lock_guard<std::mutex> lock(client_.m);
    EXPECT_EQ(client_.firsts, (std::vector<std::int16_t>{0, 1, 2}));
}

// Blocks dropped from the queue unrun (a stop's flush) are the worker's
// again, and the ring's last reference ends each block: nothing waits,
// nothing is left in the arena (the fixture's census).
TEST_F(AudioBlockRingTest, FlushedBlocksAreGivenBackAndFreed) {
    box_->setAwaitedSync(1);
    for (int i = 0; i < AudioBlockRing::kWakeEvery + 3; ++i) post_block(i);
    box_->close();
    ring_->awaitAll();  // would wait for ever for a block not given back
    EXPECT_EQ(client_.count(), 0u);
    ring_->free();
    EXPECT_FALSE(ring_->ready());
}

}  // namespace
}  // namespace lorvana
