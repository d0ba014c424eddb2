/*
 * Runs an audio device's commands on a worker thread and polls the device from a timer. The
 * deviceCmd functions build a message, hand it to the thread's mailbox and turn the outcome into
 * an answer; the message's execute() reaches the device through deviceOperation and the driver. A
 * done callback starts the polling, and a stop or a null callback ends it. deviceFlushNow and
 * deviceStateNow use the same device directly on the calling thread. The last part offers these
 * threads to a shared cache as a table of functions.
 */
#include "engine/devices/audio_device_thread.h"

namespace lorvana {

// A null driver selects audio_device_command. The timer may be null, in which case addTimerClient
// fails and no polling takes place.
AudioDeviceThread::AudioDeviceThread(TimerThread* timer, AudioDeviceDriver driver)
    : timer_(timer), driver_(driver != nullptr ? driver : audio_device_command) {
    audio_device_init(&device_);
}

AudioDeviceThread::~AudioDeviceThread() {
    // The worker executes commands against the device and the timer posts
    // to the mailbox: both end before the device does.
    stopAndJoin();
    removeTimerClient();
    audio_device_terminate(&device_);
}

// Runs on whichever thread calls it and takes no lock here. Messages call it from execute(), so
// their device work follows the mailbox.
std::int64_t AudioDeviceThread::deviceOperation(std::int32_t code, const AudioDeviceArgs& args) {
    return driver_(&device_, code, args);
}

bool AudioDeviceThread::removeTimerClient() {
    // The exchange takes the pointer and clears it in one step, so if two threads get here
    // together only one removes the client.
    TimerClient* const client = timer_client_.exchange(nullptr);
    if (client == nullptr) return false;
    timer_->removeClient(client);
    return true;
}

// Any earlier client is removed first, so at most one poll is registered through here. That
// removal stands even when the new registration fails.
bool AudioDeviceThread::addTimerClient() {
    removeTimerClient();
    if (timer_ == nullptr) return false;
    DeviceStateMessage* poll = message_new<DeviceStateMessage>(this);
    if (poll == nullptr) return false;
    poll->addRef();  // the client's reference, taken over by addClient
    TimerClient* const client = timer_->addClient(this, poll, kDevicePollPeriodMs);
    if (client == nullptr) return false;
    timer_client_.store(client);
    return true;
}

AudioDeviceThread* makeAudioDeviceThread(TimerThread* timer, AudioDeviceDriver driver) {
    AudioDeviceThread* thread = arena_new<AudioDeviceThread>(timer, driver);
    if (thread == nullptr) return nullptr;
    // A thread that was not fully made, or whose worker did not start, is destroyed here, so
    // callers receive either a running thread or null.
    if (!thread->made() || thread->start(0) != 1) {
        thread->destroy(1);
        return nullptr;
    }
    return thread;
}

void AudioDeviceCommand::execute() {
    switch (type()) {
        case kDeviceCmdStop:
            // Polling ends before the device is stopped, so the timer posts no further state
            // queries for a stopped device.
            thread_->removeTimerClient();
            result_ = static_cast<std::int32_t>(thread_->deviceOperation(kDeviceCmdStop, args));
            break;
        case kDeviceCmdMark:
            // The answer is 1 even when the mark is dropped because no poll is registered.
            result_ = 1;
            // Marks matter only while the device plays.
            if (thread_->hasTimerClient()) thread_->deviceOperation(kDeviceCmdMark, args);
            break;
        case kDeviceCmdSetDone:
            // The device learns the callback before polling starts, so the first poll already
            // finds it in place. The result then tells whether the poll was registered, not what
            // the driver answered.
            thread_->deviceOperation(kDeviceCmdSetDone, args);
            if (args.callback != nullptr) {
                result_ = thread_->addTimerClient() ? 1 : 0;
            } else {
                thread_->removeTimerClient();
                result_ = 1;
            }
            break;
        case kDeviceCmdOpen: {
            // Entries without a pointer stay 0, and a null words array leaves the whole format at
            // 0.
            std::int32_t format[kDeviceFormatWords] = {};
            for (int i = 0; i < 7 && words != nullptr; ++i)
                if (words[i] != nullptr) format[i] = *words[i];
            // A copy is used so that the command's own args never point at the local format array.
            AudioDeviceArgs open = args;
            open.format = format;
            result_ = static_cast<std::int32_t>(thread_->deviceOperation(kDeviceCmdOpen, open));
            // The device gives back the values it opened with.
            for (int i = 0; i < 7 && words != nullptr; ++i)
                if (words[i] != nullptr) *words[i] = format[i];
            break;
        }
        default:
            result_ = static_cast<std::int32_t>(thread_->deviceOperation(type(), args));
            break;
    }
}

void DeviceStateMessage::execute() {
    // Only the low 16 bits of the driver's answer are kept as the state.
    state_ = static_cast<std::uint16_t>(thread_->deviceOperation(kDeviceCmdState, AudioDeviceArgs{}));
}

namespace {

// Gives null for a null thread or a failed allocation. send_command accepts that null and answers
// 0, so callers only have to guard their own argument assignments.
AudioDeviceCommand* new_command(AudioDeviceThread* thread, std::int32_t code) {
    return thread == nullptr ? nullptr : message_new<AudioDeviceCommand>(code, thread);
}

// Sends and answers as the submitters do; takes the command's creator
// reference over.
int send_command(AudioDeviceThread* thread, AudioDeviceCommand* command) {
    if (command == nullptr) return 0;
    // This reference keeps the command alive until its result has been read, even if the mailbox
    // has already let go of its own.
    command->addRef();
    const int sent = thread->gatedSend(command);
    // A closed mailbox counts as 1 although the command did not run, so a shutdown does not look
    // like a device failure. Any other outcome but done gives 0.
    const int answer = sent == kMailboxDone ? command->result() : sent == kMailboxClosed ? 1 : 0;
    command->release();
    return answer;
}

}  // namespace

int deviceCmdStart(AudioDeviceThread* thread) { return send_command(thread, new_command(thread, kDeviceCmdStart)); }

// The samples are not copied into the command, only their address, so the buffer must stay valid
// until this call returns.
int deviceCmdWrite(AudioDeviceThread* thread, const void* buffer, std::int32_t length) {
    AudioDeviceCommand* c = new_command(thread, kDeviceCmdWrite);
    if (c != nullptr) {
        c->args.buffer = buffer;
        c->args.value = length;
    }
    return send_command(thread, c);
}

int deviceCmdPause(AudioDeviceThread* thread, std::int32_t value) {
    AudioDeviceCommand* c = new_command(thread, kDeviceCmdPause);
    if (c != nullptr) c->args.value = value;
    return send_command(thread, c);
}

int deviceCmdStop(AudioDeviceThread* thread) { return send_command(thread, new_command(thread, kDeviceCmdStop)); }
int deviceCmdFlush(AudioDeviceThread* thread) { return send_command(thread, new_command(thread, kDeviceCmdFlush)); }
int deviceCmdDrain(AudioDeviceThread* thread) { return send_command(thread, new_command(thread, kDeviceCmdDrain)); }

int deviceCmdMark(AudioDeviceThread* thread, std::int32_t value) {
    AudioDeviceCommand* c = new_command(thread, kDeviceCmdMark);
    if (c == nullptr) return 0;
    c->args.value = value;
    c->addRef();
    // Marks are posted rather than sent. The answer is that of the posting, and the command's own
    // result is not read.
    const int answer = thread->gatedPost(c);
    c->release();
    return answer;
}

// Two special values separate the cases without a state: kDeviceStateNotSent for a null thread, a
// failed allocation or a refused send, and kDeviceStateCompletedUnrun for a closed mailbox.
int deviceCmdState(AudioDeviceThread* thread) {
    DeviceStateMessage* query = thread == nullptr ? nullptr : message_new<DeviceStateMessage>(thread);
    if (query == nullptr) return kDeviceStateNotSent;
    query->addRef();
    const int sent = thread->gatedSend(query);
    const int answer = sent == kMailboxDone     ? query->state()
                       : sent == kMailboxClosed ? kDeviceStateCompletedUnrun
                                                : kDeviceStateNotSent;
    query->release();
    return answer;
}

// A null callback is valid: it clears the callback in the device and ends the polling.
int deviceCmdSetDoneCallback(AudioDeviceThread* thread, AudioDoneCallback callback, void* user) {
    AudioDeviceCommand* c = new_command(thread, kDeviceCmdSetDone);
    if (c != nullptr) {
        c->args.callback = callback;
        c->args.user = user;
        c->user = user;
    }
    return send_command(thread, c);
}

// The command keeps the caller's pointers and writes the opened format back through words, so the
// name, the array and its targets must outlive the call. Null entries are skipped.
int deviceCmdOpen(AudioDeviceThread* thread, const char* name, std::int32_t* const words[7]) {
    AudioDeviceCommand* c = new_command(thread, kDeviceCmdOpen);
    if (c != nullptr) {
        c->name = name;
        c->words = words;
    }
    return send_command(thread, c);
}

void deviceCmdRemoveClient(AudioDeviceThread* thread) {
    if (thread != nullptr) thread->removeTimerClient();
}

// Goes round the mailbox, so the flush takes effect without waiting for commands queued earlier.
int deviceFlushNow(AudioDeviceThread* thread) {
    return thread == nullptr ? 0 : static_cast<int>(thread->deviceOperation(kDeviceCmdFlush, AudioDeviceArgs{}));
}

// A null thread gives 0 here, whereas deviceCmdState gives kDeviceStateNotSent.
int deviceStateNow(AudioDeviceThread* thread) {
    return thread == nullptr
               ? 0
               : static_cast<std::uint16_t>(thread->deviceOperation(kDeviceCmdState, AudioDeviceArgs{}));
}

namespace {

// Only kAudioDeviceThreadOps makes the cache's threads, so every thread it
// hands back is an AudioDeviceThread.
CommandQueueThread* ops_make(void* timer) { return makeAudioDeviceThread(static_cast<TimerThread*>(timer)); }

int ops_open(CommandQueueThread* thread, const char* name, std::int32_t* const words[7]) {
    return deviceCmdOpen(static_cast<AudioDeviceThread*>(thread), name, words);
}

void ops_stop(CommandQueueThread* thread) { deviceCmdStop(static_cast<AudioDeviceThread*>(thread)); }

}  // namespace

const DeviceThreadOps kAudioDeviceThreadOps{ops_make, ops_open, ops_stop};

// The timer is handed over as the untyped argument that ops_make casts back, so it must be a
// TimerThread.
void installAudioDeviceThreads(SharedObjectCache* cache, TimerThread* timer) {
    if (cache != nullptr) cache->install(&kAudioDeviceThreadOps, timer);
}

AudioDeviceCache::AudioDeviceCache() : timer_(arena_new<TimerThread>()) {
    // A timer that was allocated but not fully made is destroyed at once and treated like a failed
    // allocation.
    if (timer_ != nullptr && !timer_->made()) {
        timer_->destroy(1);
        timer_ = nullptr;
    }
    // Without a timer no device thread is made: a thread could not play.
    if (timer_ != nullptr) installAudioDeviceThreads(&cache_, timer_);
}

AudioDeviceCache::~AudioDeviceCache() {
    if (timer_ != nullptr) timer_->destroy(1);
}

}  // namespace lorvana
