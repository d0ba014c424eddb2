// SharedObjectCache over a fake audio-device thread: requests and their
// defaults, failures, and how releasing closes the gap.
#include "platform/messages/shared_object_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;

// Stands in for the timer: what the device threads saw, and what they
// should do.
struct FakeDevices {
    // Guards log, which the device threads and the test thread both use.
    std::mutex m;
    std::vector<std::string> log;
    bool refuse_make = false;
    bool refuse_open = false;
    std::int32_t next_word = 100;  // the device's answers count up from here

    void note(const std::string& s) {
        std::lock_guard<std::mutex> lock(m);
        log.push_back(s);
    }
    // Empties the log as it reads it, so each expectation sees just what happened since the
    // previous call.
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(m);
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

// Declared ahead because FakeCommand points to its device, while execute() needs the full class
// for timer() and so is defined after it.
class FakeDeviceThread;

// A device command, run on the device thread.
class FakeCommand : public MessageBase {
public:
    FakeCommand(FakeDeviceThread* device, std::int32_t code, const char* name, std::int32_t* const* words)
        : MessageBase(code), device_(device), name_(name), words_(words) {}
    void execute() override;
    // Stays 0 unless execute() succeeds, so a refused open reads as a failure.
    int answer = 0;

private:
    FakeDeviceThread* device_;
    const char* name_;
    // Points at the caller's own words, not at copies, so they must outlive the command. The
    // blocking gatedSend() ensures that, and it lets execute() write the answers straight back.
    std::int32_t* const* words_;
};

class FakeDeviceThread : public CommandQueueThread {
public:
    explicit FakeDeviceThread(FakeDevices* timer) : timer_(timer) {}
    FakeDevices* timer() const { return timer_; }

    static CommandQueueThread* make(void* timer) {
        auto* devices = static_cast<FakeDevices*>(timer);
        if (devices->refuse_make) return nullptr;
        FakeDeviceThread* t = arena_new<FakeDeviceThread>(devices);
        // A thread that was made but did not start is destroyed here, so the caller gets either a
        // running thread or null.
        if (t != nullptr && t->start(0) != 1) {
            t->destroy(1);
            return nullptr;
        }
        devices->note("make");
        return t;
    }
    static int open(CommandQueueThread* thread, const char* name, std::int32_t* const words[7]) {
        return send(thread, 1009, name, words);
    }
    static void stop_device(CommandQueueThread* thread) { send(thread, 1003, nullptr, nullptr); }

private:
    static int send(CommandQueueThread* thread, std::int32_t code, const char* name, std::int32_t* const* words) {
        auto* device = static_cast<FakeDeviceThread*>(thread);
        FakeCommand* c = arena_new<FakeCommand>(device, code, name, words);
        // This reference keeps the command alive after the worker has released its own, so that
        // answer can still be read below.
        c->addRef();
        const int sent = thread->gatedSend(c);
        // The answer counts only if the command really ran. A refused send gives 0, the same as a
        // failed open.
        const int answer = sent == kMailboxDone ? c->answer : 0;
        c->release();
        return answer;
    }
    FakeDevices* timer_;
};

void FakeCommand::execute() {
    FakeDevices* devices = device_->timer();
    // The stop comes first and returns, because it carries null for both the name and the words,
    // which the code below dereferences.
    if (type() == 1003) {
        devices->note("stop");
        answer = 1;
        return;
    }
    std::string seen = "open " + std::string(name_);
    for (int i = 0; i < 7; ++i) {
        region_value(words_[i]);  // every word must lie in the region
        seen += " " + std::to_string(*words_[i]);
    }
    devices->note(seen);
    // The attempt is logged before it is refused, and the words are left as they were, so tests
    // can check both.
    if (devices->refuse_open) return;
    // The answers count up across opens: the first writes 100 to 106, the second 107 to 113.
    for (int i = 0; i < 7; ++i) *words_[i] = devices->next_word++;
    answer = 1;
}

const DeviceThreadOps kFakeOps{&FakeDeviceThread::make, &FakeDeviceThread::open, &FakeDeviceThread::stop_device};

class SharedObjectCacheTest : public testing::Test {
protected:
    void SetUp() override {
        cache_ = std::make_unique<SharedObjectCache>();
        cache_->install(&kFakeOps, &devices_);
    }
    void TearDown() override {
        while (cache_->count() > 0) cache_->release(cache_->entryAt(0));
        cache_.reset();  // its array goes back too
        baseline_.check();
    }
    // Declared first, so the baseline is taken before the cache exists; TearDown checks it after
    // the cache is gone.
    test::Baseline baseline_;
    FakeDevices devices_;
    // Held by pointer so that TearDown can destroy the cache before the baseline check instead of
    // after it.
    std::unique_ptr<SharedObjectCache> cache_;
};

TEST_F(SharedObjectCacheTest, WithoutARequestTheDeviceGetsTheDefaultOne) {
    SharedObjectEntry* e = nullptr;
    ASSERT_EQ(cache_->create(nullptr, &e), kCacheOk);
    ASSERT_NE(e, nullptr);
    // The first 0 after "open" is the name; the seven numbers after it are lead (0 0 0) and trail
    // (10 2200 0 2200).
    EXPECT_EQ(devices_.taken(), (std::vector<std::string>{"make", "open 0 0 0 0 10 2200 0 2200"}));
    EXPECT_EQ(e->reference_count, 1);
    EXPECT_EQ(e->position, 0u);
    EXPECT_EQ(cache_->entryAt(0), e);
    EXPECT_EQ(cache_->count(), 1u);
    // Growth makes twice the room needed, so the first entry gives 2 slots.
    EXPECT_EQ(cache_->capacity(), 2u);
    EXPECT_EQ(static_cast<FakeDeviceThread*>(e->thread)->timer(), &devices_);
    EXPECT_EQ(e->request.lead[0], 100);  // the entry keeps what the device answered
    EXPECT_EQ(e->request.trail[3], 106);
    cache_->release(e);
    EXPECT_EQ(cache_->count(), 0u);
    EXPECT_EQ(devices_.taken(), std::vector<std::string>{"stop"});
}

TEST_F(SharedObjectCacheTest, ARequestIsNamedZeroWhenUnnamedAndGetsTheDevicesAnswers) {
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        DeviceRequest r{{1, 2, 3}, name, {4, 5, 6, 7}};
        SharedObjectEntry* e = nullptr;
        ASSERT_EQ(cache_->create(&r, &e), kCacheOk);
        // The default name is written back into the caller's request as well, not just into the
        // entry.
        EXPECT_STREQ(r.name, "0");
        EXPECT_STREQ(e->request.name, "0");
        EXPECT_NE(e->request.name, r.name);  // the entry's own copy
        EXPECT_EQ(devices_.taken(), (std::vector<std::string>{"make", "open 0 1 2 3 4 5 6 7"}));
        // The device has already moved on by seven words, so the first answer lies seven back: on
        // the second pass next_word is 114 and first is 107.
        const std::int32_t first = devices_.next_word - 7;
        EXPECT_EQ(r.lead[0], first);
        EXPECT_EQ(r.lead[2], first + 2);
        EXPECT_EQ(r.trail[0], first + 3);
        EXPECT_EQ(r.trail[3], first + 6);
        cache_->release(e);
        EXPECT_EQ(devices_.taken(), std::vector<std::string>{"stop"});
    }
    // This entry is not released here; TearDown releases whatever is still in the cache.
    DeviceRequest named{{0, 0, 0}, "pcm", {0, 0, 0, 0}};
    SharedObjectEntry* e = nullptr;
    ASSERT_EQ(cache_->create(&named, &e), kCacheOk);
    EXPECT_STREQ(e->request.name, "pcm");
    EXPECT_STREQ(named.name, "pcm");
}

TEST_F(SharedObjectCacheTest, FailuresLeaveNothingBehind) {
    // Starts as a junk pointer, so the null expected after the failed create proves that create()
    // cleared it.
    SharedObjectEntry* e = reinterpret_cast<SharedObjectEntry*>(1);
    EXPECT_EQ(cache_->create(nullptr, nullptr), kCacheNoOut);

    // No thread is made here, so nothing is logged. The log read further down therefore starts
    // with the "make" of the refused open.
    devices_.refuse_make = true;
    EXPECT_EQ(cache_->create(nullptr, &e), kCacheNoDevice);
    EXPECT_EQ(e, nullptr);
    devices_.refuse_make = false;

    devices_.refuse_open = true;
    DeviceRequest r{{1, 2, 3}, "x", {4, 5, 6, 7}};
    EXPECT_EQ(cache_->create(&r, &e), kCacheNoDevice);
    EXPECT_EQ(r.lead[0], 1);  // untouched
    // The thread is deleted without a stop command.
    EXPECT_EQ(devices_.taken(), (std::vector<std::string>{"make", "open x 1 2 3 4 5 6 7"}));
    devices_.refuse_open = false;

    {
        test::ArenaDrought drought;
        EXPECT_EQ(cache_->create(nullptr, &e), kCacheNoMemory);
    }
    // None of the failed creates left an entry in the table.
    EXPECT_EQ(cache_->count(), 0u);

    SharedObjectCache bare;  // nothing installed
    EXPECT_EQ(bare.create(nullptr, &e), kCacheNoDevice);
}

TEST_F(SharedObjectCacheTest, ReleasingTheFirstOfThreeMovesTheThirdIntoItsPlace) {
    SharedObjectEntry* e[3] = {};
    for (auto& entry : e) ASSERT_EQ(cache_->create(nullptr, &entry), kCacheOk);
    EXPECT_EQ(cache_->capacity(), 6u);  // room for 1 made 2, for 3 made 6
    // Releasing from slot 0 does not shift the others down: the last entry goes from slot 2 to
    // slot 0 and its position is updated to match. The order of the entries is not kept.
    cache_->release(e[0]);
    EXPECT_EQ(cache_->count(), 2u);
    EXPECT_EQ(cache_->entryAt(0), e[2]);
    EXPECT_EQ(e[2]->position, 0u);
    EXPECT_EQ(cache_->entryAt(1), e[1]);
    EXPECT_EQ(e[1]->position, 1u);
    EXPECT_EQ(cache_->entryAt(2), nullptr);
    cache_->release(e[1]);  // the last one: nothing moves
    EXPECT_EQ(cache_->entryAt(0), e[2]);
    cache_->release(nullptr);
    EXPECT_EQ(cache_->count(), 1u);
}

TEST_F(SharedObjectCacheTest, AnEntryNotAtItsRecordedPositionIsIgnored) {
    SharedObjectEntry* e[2] = {};
    for (auto& entry : e) ASSERT_EQ(cache_->create(nullptr, &entry), kCacheOk);
    // A foreign entry that claims a live position, and one past the count.
    SharedObjectEntry stranger{1, nullptr, 0, kDefaultDeviceRequest};
    // Position 0 is live but holds e[0], so comparing the slot with the pointer exposes the
    // stranger. Acting on the position alone would release the wrong entry.
    cache_->release(&stranger);
    // With two entries, 7 lies past the end, so the position has to be checked against the count
    // before the slot is looked at.
    stranger.position = 7;
    cache_->release(&stranger);
    // Its own count is untouched too, so release() turned it away before dropping a reference.
    EXPECT_EQ(stranger.reference_count, 1);
    EXPECT_EQ(cache_->count(), 2u);
    EXPECT_EQ(cache_->entryAt(0), e[0]);
    EXPECT_EQ(e[0]->reference_count, 1);
}

TEST_F(SharedObjectCacheTest, GrowingPastThirtyTwoBitByteCountsIsRefused) {
    // 2^29 entries need 2^30 slots of 8 bytes: 8 GiB, more than 32 bits
    // can count; 2^31 would even wrap the slot count.
    for (const std::uint32_t needed : {0x20000000u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(cache_->grow(needed), 0) << needed;
        // Nothing has been created yet, so capacity is still 0, and a refused growth must leave it
        // there.
        EXPECT_EQ(cache_->capacity(), 0u);
    }
    // An ordinary request still works after the refusals: 3 entries get 6 slots.
    EXPECT_EQ(cache_->grow(3), 1);
    EXPECT_EQ(cache_->capacity(), 6u);
}

// One thread's release can move another thread's entry to a new slot. Each later release depends
// on that entry's position having been kept right, or it would be ignored and the final count
// would not be 0.
TEST_F(SharedObjectCacheTest, CreatesAndReleasesFromSeveralThreadsKeepTheTableWhole) {
    std::vector<std::unique_ptr<RalTestThread>> users;
    for (int u = 0; u < 3; ++u) {
        users.push_back(std::make_unique<RalTestThread>([&] {
            for (int i = 0; i < 4; ++i) {
                SharedObjectEntry* e = nullptr;
                ASSERT_EQ(cache_->create(nullptr, &e), kCacheOk);
                cache_->release(e);
            }
        }));
    }
    for (auto& u : users) u->join();
    EXPECT_EQ(cache_->count(), 0u);
}

TEST_F(SharedObjectCacheTest, AnEntryCountsItsOwnReferencesAndOpensAgain) {
    SharedObjectEntry* e = nullptr;
    ASSERT_EQ(cache_->create(nullptr, &e), kCacheOk);
    // Throws away the "make" and first "open" lines, so that the next check sees the second open
    // alone.
    devices_.taken();
    EXPECT_EQ(e->addRef(), 2);
    EXPECT_TRUE(e->open(kFakeOps));
    // The entry is opened with the words it kept from the first answer, 100 to 106, and not with
    // the defaults again.
    EXPECT_EQ(devices_.taken(), std::vector<std::string>{"open 0 100 101 102 103 104 105 106"});
    // Going from 2 to 1 sends no stop; that waits for the last reference.
    EXPECT_EQ(e->release(kFakeOps), 1);
    EXPECT_EQ(devices_.taken(), std::vector<std::string>{});
    devices_.refuse_open = true;
    // A failed reopen answers false but leaves the entry and its thread in place, so the final
    // release still sends a stop.
    EXPECT_FALSE(e->open(kFakeOps));
    devices_.taken();
    cache_->release(e);  // the last reference: the cache destroys it
    EXPECT_EQ(devices_.taken(), std::vector<std::string>{"stop"});
}

}  // namespace
}  // namespace lorvana
