/*
 * Runs a worker that takes messages from a mailbox, executes and releases each, until a stop
 * request is seen or a receive fails. Stopping uses the same mailbox: StopMessage executes on the
 * worker and sets the flag that the loop tests next. stop and join take gate_event_ while they
 * work, and the gated calls pass that gate before they look at accepting or the mailbox.
 */
#include "platform/command_queue_thread.h"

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
    return QRNThread::made() && mailbox_.made() && idle_.made() && gate_event_.made();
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
            // Last use of the message: complete above still needs it, and this release may drop
            // the final reference.
            message->release();
        }
        // Signalled even when receive gave no message, as gatedCloseAndWait waits on this event.
        idle_.signal();
    }
    return 0;
}

void CommandQueueThread::stop() {
    gate_event_.wait();
    gate_event_.unsignal();
    // A worker that is not running would never take the message, and its
    // sender would wait for ever.
    if (stop_sent_ != 0 || state() != kThreadRunning) {
        gate_event_.signal();
        return;
    }
    StopMessage* message = message_new<StopMessage>(this);
    if (message == nullptr) {
        gate_event_.signal();
        return;
    }
    // Holds the message through the send, since run releases it after executing it.
    message->addRef();
    // A send that is not done leaves the flag at 0, so a later stop can try again and join does
    // not wait.
    if (mailbox_.send(message, 0, 0, 0) == kMailboxDone) stop_sent_ = 1;
    message->release();
    gate_event_.signal();
}

int CommandQueueThread::join() {
    gate_event_.wait();
    gate_event_.unsignal();
    const int result = stop_sent_ != 0 ? QRNThread::join() : 0;
    gate_event_.signal();
    return result;
}

int CommandQueueThread::gatedPost(MessageBase* message) {
    pass_gate();
    return accepting() ? mailbox_.post(message, 0, 0, 0) : 0;
}

int CommandQueueThread::gatedSend(MessageBase* message) {
    pass_gate();
    return accepting() ? mailbox_.send(message, 0, 0, 0) : 0;
}

int CommandQueueThread::gatedCloseAndWait() {
    pass_gate();
    if (!accepting()) return 0;
    mailbox_.close();
    idle_.wait();
    return 1;
}

int CommandQueueThread::gatedReopen() {
    pass_gate();
    if (!accepting()) return 0;
    mailbox_.open();
    return 1;
}

}  // namespace lorvana
