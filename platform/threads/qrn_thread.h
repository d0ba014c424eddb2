// QRNThread: the base of every thread the engine starts. It runs `run` on a
// detached thread (1 MiB stack, named "ZPIThrd") and meets its joiner only
// through four binary semaphores of the ral layer:
//   done        thread -> joiner: run has returned (starts taken)
//   may_finish  joiner -> thread: go on and finish (starts taken)
//   gate        held from start until the thread's end (starts free)
//   finished    thread -> joiner: the object is no longer used (starts taken)
//
// States: 0 not started, 1 running, 2 finished (passed may_finish), 3 the
// start was refused. An object is started at most once, and only once it is
// fully constructed (the new thread calls run through the table at once).
//
// Operation table, in slot order: destroy(flag), stop, join, run.
//
// Threads: start, join and destroy from the owning thread; state and
// isStopRequested from any thread (atomic words); the stop request is
// written by stop (any thread, or the worker itself) and polled by run.
// Internal errors are logged through ralLogInternalError.
#pragma once

#include <atomic>
#include <cstdint>

namespace lorvana {

inline constexpr std::int32_t kThreadStack = 1048576;  // bytes
inline constexpr const char* kThreadName = "ZPIThrd";

enum : std::int32_t {
    kThreadNotStarted = 0,
    kThreadRunning = 1,
    kThreadFinished = 2,
    kThreadStartFailed = 3,
};

class QRNThread {
public:
    // State 0, no stop request; creates the four semaphores.
    QRNThread();
    QRNThread(const QRNThread&) = delete;
    QRNThread& operator=(const QRNThread&) = delete;

    // Slot 0: ends the object's life (the semaphores are deleted) and with
    // bit 0 of the flag gives its arena memory back. The thread must have
    // been joined (or never started).
    virtual void destroy(int flag);
    // Slot 1: sets the stop request.
    virtual void stop();
    // Slot 2: waits until the thread has finished with the object. 1 when
    // joined or when there is nothing to join (state not 1), 0 on failure.
    virtual int join();
    // Slot 3: the thread's body; the base does nothing. Answers 0.
    virtual int run();

    // True when everything the thread needs to meet its joiner was made
    // (the four semaphores; subclasses add their own locks and events).
    virtual bool made() const;

    // 1 when the thread started, 0 when the ral layer refused or the object
    // was not made (state 3; the object can then only be destroyed).
    // start_value is not used.
    int start(std::int32_t start_value);
    // The body of every started thread; answers 0.
    static int threadMain(void* object);
    // stop, then join, both through the table; join's answer.
    int stopAndJoin();

    bool isStopRequested() const { return stop_request_.load() != 0; }
    std::int32_t state() const { return state_.load(); }
    std::int32_t threadHandle() const { return thread_handle_; }

    // Sleeps on the calling thread; false when slept, true when the ral
    // layer refused. The second word is not used.
    static bool sleep(std::int32_t ms, std::int32_t unused = 0);

    // Nothing in the running system calls these three. markFinished: state
    // 2 and done released (a joiner waiting in join goes on to may_finish),
    // then ralThreadDone; any thread. getValue: ralThreadGetValue, always 0.
    // setValue: ralThreadSetValue, which keeps nothing.
    void markFinished();
    std::int32_t getValue() const;
    void setValue(std::int32_t value);

protected:
    // Deletes done, may_finish, gate and finished, in that order.
    virtual ~QRNThread();
    void setStopRequest() { stop_request_.store(1); }

private:
    std::uint64_t done_ = 0;
    std::uint64_t may_finish_ = 0;
    std::uint64_t gate_ = 0;
    std::uint64_t finished_ = 0;
    // Low 32 bits of the ral handle; 0 before the first start, -1 while
    // starting. Written by the starting thread only.
    std::int32_t thread_handle_ = 0;
    std::atomic<std::int32_t> state_{kThreadNotStarted};
    std::atomic<std::int32_t> stop_request_{0};
};

}  // namespace lorvana
