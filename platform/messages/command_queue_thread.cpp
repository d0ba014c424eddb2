#include "platform/messages/command_queue_thread.h"

namespace lorvana {

void StopMessage::execute() { target_->requestStop(); }

CommandQueueThread::CommandQueueThread() : idle_(1), gate_event_(1) {}

CommandQueueThread::~CommandQueueThread() {
    end_worker();
    mailbox_.close();
}

void CommandQueueThread::destroy(int flag) {
    end_worker();
    QRNThread::destroy(flag);
}

void CommandQueueThread::end_worker() {
    // A closed mailbox would refuse the stop and leave the worker waiting
    // for ever on an object that is about to go.
    mailbox_.open();
    stop();
    join();
}

bool CommandQueueThread::made() const {
    return QRNThread::made() && mailbox_.made() && idle_.made() && gate_event_.made() && gate_lock_.made();
}

void CommandQueueThread::requestStop() { setStopRequest(); }

void CommandQueueThread::onMessage() {}

int CommandQueueThread::run() {
    while (!isStopRequested()) {
        MessageBase* message = nullptr;
        if (mailbox_.receive(&message, 0, &idle_) == 0) break;
        if (message != nullptr) {
            onMessage();
            message->execute();
            message->setHandled(true);
            mailbox_.complete(message);
            message->release();
        }
        idle_.signal();
    }
    return 0;
}

// stop and join hold the gate lock for their whole course, so two of them
// never interleave, and the gated operations check that the worker accepts
// and act on the mailbox under the same lock, so no post or send can pass
// the check, lose the race to a StopMessage, and land behind it. The gate
// event mirrors the lock for whoever watches it: reset while stop or join
// works.
void CommandQueueThread::close_gate() {
    gate_lock_.wait();
    gate_event_.unsignal();
}

void CommandQueueThread::open_gate() {
    gate_event_.signal();
    gate_lock_.release();
}

void CommandQueueThread::stop() {
    close_gate();
    // A worker that is not running would never take the message, and its
    // sender would wait for ever.
    if (stop_sent_ != 0 || state() != kThreadRunning) {
        open_gate();
        return;
    }
    StopMessage* message = message_new<StopMessage>(this);
    if (message == nullptr) {
        open_gate();
        return;
    }
    message->addRef();
    if (mailbox_.send(message, 0, 0, 0) == kMailboxDone) stop_sent_ = 1;
    message->release();
    open_gate();
}

int CommandQueueThread::join() {
    close_gate();
    const int result = stop_sent_ != 0 ? QRNThread::join() : 0;
    open_gate();
    return result;
}

int CommandQueueThread::gatedPost(MessageBase* message) {
    if (!gate_lock_.wait()) return 0;
    const int answer = accepting() ? mailbox_.post(message, 0, 0, 0) : 0;
    gate_lock_.release();
    return answer;
}

int CommandQueueThread::gatedSend(MessageBase* message) {
    if (!gate_lock_.wait()) return 0;
    const int posted = accepting() ? mailbox_.beginSend(message, 0, 0, 0) : 0;
    gate_lock_.release();
    // Queued ahead of any StopMessage: the worker runs it, or a close
    // completes it. Waiting for that outside the gate lets stop go on.
    return posted == kMailboxDone ? mailbox_.endSend(message) : posted;
}

int CommandQueueThread::gatedCloseAndWait() {
    if (!gate_lock_.wait()) return 0;
    const bool accepted = accepting();
    if (accepted) mailbox_.close();
    gate_lock_.release();
    if (!accepted) return 0;
    idle_.wait();
    return 1;
}

int CommandQueueThread::gatedClose() {
    if (!gate_lock_.wait()) return 0;
    const bool accepted = accepting();
    if (accepted) mailbox_.close();
    gate_lock_.release();
    return accepted ? 1 : 0;
}

int CommandQueueThread::gatedReopen() {
    if (!gate_lock_.wait()) return 0;
    const bool accepted = accepting();
    if (accepted) mailbox_.open();
    gate_lock_.release();
    return accepted ? 1 : 0;
}

}  // namespace lorvana
