// Helpers for the message, mailbox and worker-thread tests: an
// instrumented message type, a guard that checks the arena and the ral
// handle table are back at their baseline, and a way to run the arena dry.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/messages/message.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "platform/sys/sys.h"
#include "platform/ral_test_support.h"

namespace lorvana::test {

// What happened to a family of TallyMessages, by message id.
class Tally {
public:
    void executed(int id) {
        std::lock_guard<std::mutex> lock(m_);
        order_.push_back(id);
        executor_[id] = sysThreadId();
    }
    void destroyed(int id) {
        std::lock_guard<std::mutex> lock(m_);
        ++destructions_[id];
    }
    std::vector<int> order() {
        std::lock_guard<std::mutex> lock(m_);
        return order_;
    }
    int destructions(int id) {
        std::lock_guard<std::mutex> lock(m_);
        const auto it = destructions_.find(id);
        return it == destructions_.end() ? 0 : it->second;
    }
    std::uint32_t executor(int id) {
        std::lock_guard<std::mutex> lock(m_);
        return executor_[id];
    }
    // Every id in [0, n) destroyed exactly once, and nothing else.
    void expect_each_destroyed_once(int n) {
        std::lock_guard<std::mutex> lock(m_);
        for (int id = 0; id < n; ++id) EXPECT_EQ(destructions_[id], 1) << "message " << id;
        EXPECT_EQ(destructions_.size(), static_cast<std::size_t>(n));
    }

private:
    std::mutex m_;
    std::vector<int> order_;
    std::map<int, int> destructions_;
    std::map<int, std::uint32_t> executor_;
};

inline constexpr std::int32_t kTallyType = 77;

// A message that reports its execution and its destruction to a Tally;
// an optional body runs inside execute.
class TallyMessage : public MessageBase {
public:
    TallyMessage(Tally* tally, int id, std::function<void()> body = {})
        : MessageBase(kTallyType), tally_(tally), id_(id), body_(std::move(body)) {}
    void execute() override {
        if (body_) body_();
        tally_->executed(id_);
    }
    int id() const { return id_; }

    // A new message holding its creator's reference.
    static TallyMessage* make(Tally* tally, int id, std::function<void()> body = {}) {
        TallyMessage* m = message_new<TallyMessage>(tally, id, std::move(body));
        if (m != nullptr) m->addRef();
        return m;
    }

protected:
    ~TallyMessage() override { tally_->destroyed(id_); }

private:
    Tally* tally_;
    int id_;
    std::function<void()> body_;
};

// Records the arena's used bytes and the ral table's live objects when
// made, once the threads of earlier tests have ended their clean-up;
// check() waits the same way for this test's threads, then compares.
class Baseline {
public:
    Baseline() : quiet_(quiesce()), used_(arena_census().used_bytes), live_(ralHandleCensus().live) {}
    void check() const {
        EXPECT_TRUE(quiet_) << "threads of earlier tests still running";
        EXPECT_TRUE(quiesce()) << "threads of this test still running";
        EXPECT_EQ(arena_census().used_bytes, used_);
        EXPECT_EQ(ralHandleCensus().live, live_);
        EXPECT_TRUE(arena_census().sound);
    }

private:
    bool quiet_;
    std::uint64_t used_;
    int live_;
};

// The set-up the message, mailbox and worker tests share: a Tally for their
// messages and a Baseline that TearDown checks (a subclass ends its own
// objects first, then calls this TearDown).
class MessageTest : public testing::Test {
protected:
    void TearDown() override { baseline_.check(); }
    Baseline baseline_;
    Tally tally_;
};

// Takes every byte the arena has left, until given back.
class ArenaDrought {
public:
    ArenaDrought() {
        for (std::size_t n = std::size_t{1} << 28; n > 0; n /= 2) {
            for (void* p; (p = region_malloc(n)) != nullptr;) taken_.push_back(p);
        }
    }
    ~ArenaDrought() { end(); }
    ArenaDrought(const ArenaDrought&) = delete;
    ArenaDrought& operator=(const ArenaDrought&) = delete;
    void end() {
        for (void* p : taken_) region_free(p);
        taken_.clear();
    }

private:
    std::vector<void*> taken_;
};

}  // namespace lorvana::test
