// Helpers for the engine tests that run device and timer threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/message.h"

namespace lorvana::test {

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
