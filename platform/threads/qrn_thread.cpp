/*
 * Runs an object's run() on a ral thread and lets another thread wait for its end through four
 * binary semaphores. start takes the gate and launches threadMain, which calls run, gives done and
 * then blocks until join answers with may_finish. The thread then stores its final state and gives
 * back the gate and finished, and join returns after taking finished. state_ tells join whether
 * there is anything to wait for.
 */
#include "platform/threads/qrn_thread.h"

#include <cstdint>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Waits carry -1 in the second word: no time limit.
RalHandleRequest request_for(std::uint64_t key) {
    RalHandleRequest r{};
    r.key = key;
    r.second = static_cast<std::uint64_t>(-1);
    return r;
}

// Answers the key that the ral layer left in the request, or 0 on failure; 0 stands for no
// semaphore in made and delete_semaphore.
std::uint64_t new_binary_semaphore(bool available) {
    RalHandleRequest r{};
    r.second = available ? 1 : 0;
    return ralBinarySemaphoreCreate(&r) == kRalOk ? r.key : 0;
}

// The test call reports a successful take as kRalError, unlike the signal and create calls, so
// comparing with kRalOk here would invert the result.
bool take(std::uint64_t key) {
    RalHandleRequest r = request_for(key);
    return ralBinarySemaphoreTest(&r) == kRalError;  // 10041: taken
}

bool give(std::uint64_t key) {
    RalHandleRequest r = request_for(key);
    return ralBinarySemaphoreSignal(&r) == kRalOk;
}

void take_log(std::uint64_t key, const char* message) {
    if (!take(key)) ralLogInternalError("%s", message);
}

void give_log(std::uint64_t key, const char* message) {
    if (!give(key)) ralLogInternalError("%s", message);
}

// Released first so that the take cannot block.
void delete_semaphore(std::uint64_t& key, const char* name) {
    if (key == 0) return;
    give(key);
    if (take(key)) {
        RalHandleRequest r = request_for(key);
        if (ralBinarySemaphoreDelete(&r) != kRalOk) ralLogInternalError("ERROR-Internal Error: ~QRNThread %s\n", name);
    } else {
        ralLogInternalError("ERROR-Internal Error: ~QRNThread %s\n", name);
    }
    // Zero makes a repeated delete of the same member return at once.
    key = 0;
}

}  // namespace

QRNThread::QRNThread()
    : done_(new_binary_semaphore(false)),
      may_finish_(new_binary_semaphore(false)),
      gate_(new_binary_semaphore(true)),
      finished_(new_binary_semaphore(false)) {}

QRNThread::~QRNThread() {
    delete_semaphore(done_, "done");
    delete_semaphore(may_finish_, "may_finish");
    delete_semaphore(gate_, "gate");
    delete_semaphore(finished_, "finished");
}

void QRNThread::destroy(int flag) {
    // The cast to void pointer yields the start of the complete object, even when this class is a
    // base at an offset inside it. It is taken first because the object's dynamic type is gone
    // after the destructor.
    void* const memory = dynamic_cast<void*>(this);
    this->~QRNThread();
    // Only bit 0 asks for the memory to be freed: flag 1 or 3 frees it, 0 or 2 runs the destructor
    // alone.
    if ((flag & 1) != 0) ralMemFree(memory);
}

void QRNThread::stop() { setStopRequest(); }

int QRNThread::run() { return 0; }

bool QRNThread::made() const {
    return done_ != 0 && may_finish_ != 0 && gate_ != 0 && finished_ != 0;
}

int QRNThread::start(std::int32_t start_value) {
    // Cleared before the thread exists, so a request from an earlier run does not carry over and
    // one made after the launch is not wiped out.
    stop_request_.store(0);
    // Without its semaphores the thread and its joiner could not meet: the
    // joiner would not wait and would end the object under the thread.
    if (!made()) {
        ralLogInternalError("ERROR-Internal Error: QRNThread: create\n");
        state_.store(kThreadStartFailed);
        return 0;
    }
    // The gate stays taken until threadMain gives it back, so a second start on the same object
    // waits here for the earlier run to be over.
    take_log(gate_, "ERROR-Internal Error: QRNThread: take gate\n");
    thread_handle_ = -1;

    RalThreadRequest request{};
    request.entry = &QRNThread::threadMain;
    request.argument = this;
    request.start_value = start_value;
    request.stack_size = kThreadStack;
    ralThreadSetName(nullptr, request.name, kThreadName);
    if (ralThreadStart(&request) != kRalOk) {
        ralLogInternalError("ERROR-Internal Error: QRNThread: create\n");
        thread_handle_ = 0;
        state_.store(kThreadStartFailed);
        return 0;
    }
    // Keeps only the low 32 bits: handle 0x7f0012345678 becomes 0x12345678. The result serves as a
    // number and cannot be turned back into a pointer.
    thread_handle_ = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(request.handle));
    // The thread cannot pass may_finish (state 2) before a join, and a join
    // waits only in state 1, so this store cannot overwrite a later state.
    state_.store(kThreadRunning);
    return 1;
}

int QRNThread::threadMain(void* object) {
    auto* self = static_cast<QRNThread*>(object);
    self->run();
    // The thread stays alive after run until a join gives may_finish, so a started thread that
    // nobody joins remains blocked on the next line.
    give_log(self->done_, "ERROR-Internal Error: QRNThread: signal done\n");
    take_log(self->may_finish_, "ERROR-Internal Error: QRNThread: wait may_finish\n");
    // Stored before finished is given, so once a join has taken finished, a further join sees this
    // state and returns 1 without waiting.
    self->state_.store(kThreadFinished);
    give_log(self->gate_, "ERROR-Internal Error: QRNThread: release gate\n");
    // The joiner may end the object as soon as finished is given: its key
    // is read first, and nothing of the object is touched afterwards.
    const std::uint64_t finished = self->finished_;
    give_log(finished, "ERROR-Internal Error: QRNThread: signal finished\n");
    return 0;
}

int QRNThread::join() {
    if (state_.load() != kThreadRunning) return 1;
    if (!take(done_)) {
        ralLogInternalError("ERROR-Internal Error: QRNThread: wait done\n");
        // Given even though the wait failed; otherwise the thread would stay blocked in
        // threadMain.
        give_log(may_finish_, "ERROR-Internal Error: QRNThread: release may_finish\n");
        ralLogInternalError("ERROR-Internal Error: QRNThread: wait done\n");
        return 0;
    }
    give_log(may_finish_, "ERROR-Internal Error: QRNThread: release may_finish\n");
    take_log(finished_, "ERROR-Internal Error: QRNThread: wait finished\n");
    return 1;
}

// The request does not end the thread by itself: join waits without limit until run() returns of
// its own accord.
int QRNThread::stopAndJoin() {
    stop();
    return join();
}

bool QRNThread::sleep(std::int32_t ms, std::int32_t /*unused*/) {
    RalSleepRequest request{};
    request.ms = ms;
    // False is the normal outcome; true means that the ral layer did not answer kRalOk.
    return ralThreadSleep(&request) != kRalOk;
}

void QRNThread::markFinished() {
    // A join called after this store returns 1 without touching the semaphores.
    state_.store(kThreadFinished);
    give_log(done_, "ERROR-Internal Error: QRNThread: signal done\n");
    RalThreadRequest request{};
    ralThreadDone(&request);
}

std::int32_t QRNThread::getValue() const {
    RalThreadValueRequest request{};
    // Passing through the unsigned 32-bit type prevents sign extension: a handle of -1 becomes
    // 0x00000000FFFFFFFF. setValue builds its key the same way, so both name the same thread.
    request.thread_key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(thread_handle_));
    ralThreadGetValue(&request);
    return request.value;
}

void QRNThread::setValue(std::int32_t value) {
    RalThreadValueRequest request{};
    request.thread_key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(thread_handle_));
    request.value = value;
    ralThreadSetValue(&request);
}

}  // namespace lorvana
