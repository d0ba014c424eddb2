// Helpers for the platform tests that run threads or child processes.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>

#include "platform/ral/ral.h"
#include "platform/sys/sys.h"

namespace lorvana::test {

// A body run on a thread started through ralThreadStart; join() waits until
// the body has returned. The state is shared with the thread, so the
// thread never touches a destroyed object.
class RalTestThread {
public:
    explicit RalTestThread(std::function<void()> body, std::int32_t stack = 0)
        : shared_(std::make_shared<Shared>()) {
        shared_->body = std::move(body);
        RalThreadRequest request{};
        request.entry = &RalTestThread::entry;
        request.argument = new std::shared_ptr<Shared>(shared_);
        request.stack_size = stack;
        started_ = ralThreadStart(&request) == kRalOk;
        if (!started_) delete static_cast<std::shared_ptr<Shared>*>(request.argument);
    }
    RalTestThread(const RalTestThread&) = delete;
    RalTestThread& operator=(const RalTestThread&) = delete;
    ~RalTestThread() { join(); }

    bool started() const { return started_; }
    void join() {
        if (!started_) return;
        std::unique_lock<std::mutex> lock(shared_->m);
        shared_->cv.wait(lock, [&] { return shared_->done; });
    }
    bool done() {
        std::lock_guard<std::mutex> lock(shared_->m);
        return shared_->done;
    }

private:
    struct Shared {
        std::function<void()> body;
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    static int entry(void* argument) {
        std::unique_ptr<std::shared_ptr<Shared>> holder(static_cast<std::shared_ptr<Shared>*>(argument));
        const std::shared_ptr<Shared> shared = *holder;
        shared->body();
        {
            std::lock_guard<std::mutex> lock(shared->m);
            shared->done = true;
        }
        shared->cv.notify_all();
        return 0;
    }
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

// Spins (yielding) until pred holds. Used to reach a known interleaving,
// never to measure time.
template <typename Pred>
void wait_until(Pred pred) {
    while (!pred()) {
        sched_yield();
        sysSleepMs(1);
    }
}

// Waits (briefly) until every thread that an earlier step started has
// ended its own clean-up, so that arena and handle-table readings do not
// count what a finishing thread is about to give back. True when quiet.
inline bool quiesce() {
    for (int i = 0; i < 5000 && sysThreadsRunning() != 0; ++i) sysSleepMs(1);
    return sysThreadsRunning() == 0;
}

// Waiters counted in the handle-table slot of `key` (0 when not found).
inline int waiters_on(std::uint64_t key) {
    const int slot = ralHandleFindSlot(key);
    return slot < 0 ? 0 : ralHandleSlotView(slot).waiters;
}

// A death-test matcher that accepts anything and keeps the child's stderr
// for ordinary assertions afterwards.
class CapturedStderr : public testing::MatcherInterface<const std::string&> {
public:
    explicit CapturedStderr(std::string* out) : out_(out) {}
    bool MatchAndExplain(const std::string& s, testing::MatchResultListener*) const override {
        *out_ = s;
        return true;
    }
    void DescribeTo(std::ostream* os) const override { *os << "any output (captured)"; }

private:
    std::string* out_;
};

inline testing::Matcher<const std::string&> Captures(std::string* out) {
    return testing::MakeMatcher(new CapturedStderr(out));
}

}  // namespace lorvana::test

namespace lorvana::test {

// Threads inside a wait, over the handle-table slots of one kind
// (1 semaphores and recursive mutexes, 2 events).
inline int waiters_of_kind(std::int32_t kind) {
    int n = 0;
    const int slots = ralHandleCensus().slots;
    for (int i = 0; i < slots; ++i) {
        const RalSlotView v = ralHandleSlotView(i);
        if (v.has_object && v.kind == kind) n += v.waiters;
    }
    return n;
}

// Bounds the handle table at the pages it has and fills every free slot
// with binary semaphores (for child processes that need a full table;
// nothing is given back).
inline void fill_handle_table() {
    ralHandleSetPageLimit(1);
    for (;;) {
        RalHandleRequest r{};
        if (ralBinarySemaphoreCreate(&r) != kRalOk) return;
    }
}

}  // namespace lorvana::test
