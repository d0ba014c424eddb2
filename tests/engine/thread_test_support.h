// Helpers for the engine tests that run device and timer threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/messages/message.h"

namespace lorvana::test {

// Threads of this process, as the kernel lists them. Other tests' threads
// may still be ending, so compare with a settled count, and only in the
// direction the change must go.
inline int process_thread_count() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The thread count once threads of earlier tests have left: unchanged over
// a run of reads.
// One thread is made and joined first: a runtime may start a helper thread
// of its own with a process's first thread (the thread sanitizer does), and
// that one belongs in the baseline.
inline int settled_thread_count() {
    std::thread([] {}).join();
    int count = process_thread_count();
    for (int same = 0; same < 20;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int now = process_thread_count();
        same = now == count ? same + 1 : 0;
        count = now;
    }
    return count;
}

// Polls `done` until it holds or a generous bound passes (threads end
// asynchronously after they were joined). Its answer is the last poll.
inline bool wait_for(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts its executions.
class CountingMessage : public MessageBase {
public:
    explicit CountingMessage(std::atomic<int>* count) : MessageBase(77), count_(count) {}
    void execute() override { count_->fetch_add(1); }

private:
    std::atomic<int>* count_;
};

}  // namespace lorvana::test
