// The engine instance: construction, language set-up, posting, the hold,
// the end of a request, the stop sequence, mark slots and destruction.
#include "engine/instance/zpi_instance.h"

#include <cstring>
#include <utility>
#include <new>

#include "engine/devices/audio_device_thread.h"
#include "engine/language/config_reader.h"
#include "engine/engine_object/engine_holder.h"
#include "engine/engine_object/engine_object.h"
#include "engine/instance/instance_shared_setup.h"
#include "engine/instance/param_block.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/user_dictionary/user_dictionary_active.h"
#include "engine/instance/zpi_filters.h"
#include "engine/instance/selection_text.h"
#include "platform/sync/event_semaphore.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "platform/containers/ring_queue.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/stream_array.h"
#include "synth/output_sink.h"
#include "synth/resampler.h"

namespace lorvana {
namespace {

// Sent by selectLanguage after kSelectionText, for languages that have corpora.
constexpr char kCorporaText[] = "`nor";

// Mark queue records (callback flags 0x200): {value, kind}.
struct QueuedMark {
    std::uint32_t value;
    std::uint32_t kind;
};

// Each record is a block of its own, so emptying the queue must free them one by one. The queue
// itself stays usable, which stopSpeech relies on.
void free_queued_marks(RingQueue* queue) {
    void* element = nullptr;
    while (queue->pop(&element) != 0) ralMemFree(element);
}

}  // namespace

// ---- Construction ----------------------------------------------------------

ZPIInstance::ZPIInstance(CallbackMailbox* callbacks, ParamBlock* params, std::uint32_t dialect_code)
    : device_drain_(0), callbacks_(callbacks), params_(params) {
    // A part that cannot be made does not end the construction: the status becomes kZpiNoMemory
    // and the remaining parts are still set up, so that the destructor finds each member in a
    // known state.
    language_table_build(&languages_);
    config_reader_open(&config_reader_);
    slot_list_init(&slots_, static_cast<std::int32_t>(sizeof(MarkPayload)));
    if (!mutex_.made() || !slot_mutex_.made() || !device_drain_.made()) construction_status_ = kZpiNoMemory;
    romanizer_ = rom_host_new(this);
    if (romanizer_ == nullptr) construction_status_ = kZpiNoMemory;
    // A missing back end sets no status, so an instance can be in use with back_end_ null.
    back_end_ = static_cast<BackendRecord*>(ralMemAlloc(sizeof(BackendRecord)));
    if (back_end_ != nullptr) backendInit(back_end_);
    mark_queue_ = arena_new<RingQueue>(kMarkQueueCapacity);
    if (mark_queue_ == nullptr) construction_status_ = kZpiNoMemory;
    filter_manager_ = filter_manager_new(this);
    if (filter_manager_ == nullptr) construction_status_ = kZpiNoMemory;
    if (shared_setup_join() != 0) construction_status_ = kZpiNoMemory;
    // This records the dialect; no engine is chosen until a language is selected.
    dialect_ = dialect_key_of(dialect_code);
}

// Here made() decides whether there is an instance at all. A construction status other than kZpiOk
// does not stop it from being handed out, so the caller has to read constructionStatus().
ZPIInstance* zpi_instance_new_no_start(CallbackMailbox* callbacks, ParamBlock* params) {
    engine_output_global_init();
    ZPIInstance* instance = arena_new<ZPIInstance>(callbacks, params, 0u);
    if (instance != nullptr && !instance->made()) {
        instance->destroy(1);
        return nullptr;
    }
    return instance;
}

ZPIInstance* zpi_instance_new(CallbackMailbox* callbacks, ParamBlock* params, std::uint32_t dialect_code) {
    engine_output_global_init();
    ZPIInstance* instance = arena_new<ZPIInstance>(callbacks, params, dialect_code);
    if (instance == nullptr) return nullptr;
    // A part missing (a lock, the mark queue, the romanizer ...) would
    // surface only later as a lost mark or a request that never ends.
    if (!instance->made() || instance->constructionStatus() != kZpiOk || instance->start(0) != 1) {
        instance->destroy(1);
        return nullptr;
    }
    return instance;
}

// The stop comes first, while the whole object still exists: it waits for the worker to finish its
// command and empties the queues. The base class then ends the thread and the object.
void ZPIInstance::destroy(int flag) {
    stopSpeech();
    CommandQueueThread::destroy(flag);
}

ZPIInstance::~ZPIInstance() {
    // The worker was stopped and joined by destroy.
    busy_.store(0);
    if (device_entry_ != nullptr) {
        if (AudioDeviceCache* cache = shared_device_cache()) cache->cache().release(device_entry_);
        device_entry_ = nullptr;
        device_thread_ = nullptr;
    }
    freeResampler();
    // Frees the texts of named marks still held in slots. It has to run before slot_list_destroy
    // below, since it walks the list to find them.
    mark_slots_reset();
    buffer_ = nullptr;
    buffer_bytes_ = buffer_fill_ = 0;
    freeBlocks();
    if (phoneme_internal_ != nullptr) ralMemFree(phoneme_internal_);
    phoneme_internal_ = nullptr;
    phoneme_buffer_ = nullptr;
    phoneme_capacity_ = phoneme_length_ = 0;
    freeHold();
    // Each buffer is nulled through the reference as it is freed, so no stale pointer stays in the
    // array.
    for (void*& buffer : conversion_) {
        if (buffer != nullptr) ralMemFree(buffer);
        buffer = nullptr;
    }
    rom_host_delete(romanizer_);
    romanizer_ = nullptr;
    if (back_end_ != nullptr) ralMemFree(back_end_);
    back_end_ = nullptr;
    filter_manager_delete(filter_manager_);
    filter_manager_ = nullptr;
    current_filter_ = nullptr;
    if (mark_queue_ != nullptr) {
        // The records are separate blocks, so they are freed before the queue that points to them.
        free_queued_marks(mark_queue_);
        mark_queue_->destroy(1);
        mark_queue_ = nullptr;
    }
    shared_setup_leave();
    slot_list_destroy(&slots_);
    marks_.clear();
    config_reader_close(&config_reader_);
    // The engine came from languages_ and was not made here, so the pointer is just dropped and
    // the table is destroyed after it.
    engine_ = nullptr;
    language_table_destroy(&languages_);
}

// ---- Language set-up (client's thread) --------------------------------------

std::int32_t ZPIInstance::selectLanguage(std::uint32_t code) {
    // The old language is given up before the new one is tried. A return before engine_ is set
    // again therefore leaves the instance with no engine and dialect 0, not with the previous
    // language.
    if (dialect_.code != 0) release_engine_holder(&languages_, dialect_.code);
    engine_ = nullptr;
    dialect_ = dialect_key_of(0);
    if (romanizer_ != nullptr) romLanguageChanged(romanizer_, code);

    EngineObject* engine = engine_for_language(&languages_, code);
    if (engine == nullptr) return kZpiNoEngine;
    // The rule program's start goes on when its parameter tracks could not
    // all be made; such an engine would pass its marks on but no sound.
    RuleContext* const context = engine->context();
    const CommandRecord* command = context != nullptr ? command_of(context) : nullptr;
    const StreamArraySet* tracks = command != nullptr ? stream_array_set_of(context) : nullptr;
    // The tracks count as complete when the set exists and its count equals its capacity: with 7
    // made of 8, the engine is released and the language refused.
    if (command != nullptr && command->stream_arrays_ready != 0 &&
        (tracks == nullptr || tracks->tracks == nullptr || tracks->count != tracks->capacity)) {
        release_engine_holder(&languages_, code);
        return kZpiNoMemory;
    }
    callback_flags_ = callback_flags_for_language(&languages_, code);
    corpora_ = corpora_for_language(&languages_, code);

    // The engine and the parameter block are set to 0 together, so that a value from the previous
    // language does not remain in either.
    engine->setControlValue(0);
    param_put(params_, kParamControlValue, 0);
    engine->setAnnotationCallback(&ZPIInstance::annotationHandler, this);
    // Depending on the language's flags, the mark or word callbacks are cleared before the set-up
    // texts go in; wireCallbacks runs after those texts. When both flags are set, the queued marks
    // win.
    if ((callback_flags_ & kCallbackFlagQueuedMarks) != 0) {
        engine->setAuxCallback2(nullptr, nullptr);
        backendSetCallback(back_end_, 4, nullptr, nullptr);
    } else if ((callback_flags_ & kCallbackFlagWordTiming) != 0) {
        engine->setWordCallback(nullptr, nullptr);
        backendSetCallback(back_end_, 2, nullptr, nullptr);
    }
    backendSetCallback(back_end_, 5, nullptr, nullptr);

    internal_text_ = 1;
    bool refused = engine->addTextAndFlush(kSelectionText) != 0;
    // The second text is sent when the first was accepted and the language has corpora. A refusal
    // of either one releases the engine holder again.
    if (!refused && corpora_ != 0) refused = engine->addTextAndFlush(kCorporaText) != 0;
    if (refused) {
        internal_text_ = 0;
        release_engine_holder(&languages_, code);
        return kZpiEngineRefused;
    }
    // The sense is reversed here: 0 is the refusal, while addTextAndFlush refuses with a nonzero
    // answer.
    if (wireCallbacks(engine) == 0) {
        release_engine_holder(&languages_, code);
        return kZpiEngineRefused;
    }

    // From here on the language counts as selected. The failures below are reported, but they
    // leave engine_ set.
    engine_ = engine;
    userDictSetBuiltin(engine->context(), user_dictionaries_);
    void* granted = nullptr;
    // Asks for the interface just to learn whether it is granted: a nonzero answer gives 0, an
    // answer of 0 gives 1. A granted reference is released at once, so the question leaves the
    // engine's count as it was.
    no_interface3_ = engine->QueryInterface(3, &granted) != 0 ? 0 : 1;
    if (granted != nullptr) engine->Release();
    dialect_ = dialect_key_of(code);
    param_put(params_, kParamDialect, static_cast<std::int32_t>(code));
    std::int32_t status = kZpiOk;
    // A refusal by the romanizer is kept for the final answer and the set-up goes on. A refusal by
    // the back end returns at once, before the filters are told of the language.
    if (romanizer_ != nullptr && romSetParam(romanizer_, 2, static_cast<std::int32_t>(code)) == -1) {
        status = kZpiRomanizerRefused;
    }
    if (back_end_ != nullptr && backendSetParam(back_end_, kBackendParam2, static_cast<std::int32_t>(code)) == -1) {
        return kZpiBackendRefused;
    }
    if (backendIsActive(back_end_) != 0) {
        if (addInternalText("`esp2") != 0) return kZpiEngineRefused;
        if (romanizer_ != nullptr) romSetParam(romanizer_, 1000, 1);
    }
    // The filters are told after dialect_ is set, because their manager can read the language back
    // through filterCurrentLanguage.
    filtersLanguageChanged(code);
    return status;
}

// ---- Posting (client's thread) ----------------------------------------------

namespace {

// A message that owns a payload. When the message cannot be made, the
// payload is freed exactly once: by the half-made message's destructor when
// its lock failed, or here when there was no memory for the message at all.
template <typename T, typename FreePayload, typename... Args>
T* owning_message_new(FreePayload free_payload, Args&&... args) {
    // The arguments are forwarded to the message, which from then on owns the payload. The caller
    // must not free the payload itself, whether the answer is a message or null.
    T* message = arena_new<T>(std::forward<Args>(args)...);
    if (message == nullptr) {
        free_payload();
        return nullptr;
    }
    if (!message->made()) {
        message->destroy(1);
        return nullptr;
    }
    return message;
}

}  // namespace

// The caller holds the instance mutex.
std::int32_t ZPIInstance::postCommand(ZPICommand* message, std::uint32_t sequence, std::int32_t count,
                                      bool destroy_on_refusal) {
    // This reference keeps the message alive across the post, where the worker may take it and
    // finish with it at once.
    message->addRef();
    const int answer = gatedPost(message);
    if (answer == kMailboxDone) {
        // These fields change after the post, but the worker cannot get ahead of them:
        // lowerPending and endOfRequestHandler take the mutex that the caller holds here. Without
        // it the count could be lowered before it was raised.
        callbacks_->setAwaitedSync(static_cast<std::int32_t>(sequence));
        pending_count_ += count;
        busy_.store(1);
        message->release();
        return kZpiOk;
    }
    // Dropping the only reference ends the message either way; the flag
    // only says whether the message is known to be unwanted.
    (void)destroy_on_refusal;
    message->release();
    // A closed queue counts as success although the message will not run. Nothing was added to the
    // pending count, so no request waits for it.
    return answer == kMailboxClosed ? kZpiOk : kZpiNoMemory;
}

std::int32_t ZPIInstance::postText(bool parameter, const char* text, std::uint32_t length,
                                   std::uint32_t annotation_flag) {
    // The worker reads the text later, when the caller's buffer may have changed or gone, so the
    // message gets a copy of its own with one byte more for the terminator.
    auto* copy = static_cast<char*>(ralMemAlloc(length + 1));
    if (copy == nullptr) return kZpiNoMemory;
    if (length > 0 && text != nullptr) std::memcpy(copy, text, length);
    copy[length] = '\0';
    const std::uint32_t sequence = nextSequence();
    const auto free_copy = [copy] { ralMemFree(copy); };
    ZPICommand* message = nullptr;
    if (parameter) {
        message = owning_message_new<ParamTextCommand>(free_copy, this, copy, length, sequence);
    } else {
        message = owning_message_new<TextCommand>(free_copy, this, copy, length, sequence, annotation_flag);
    }
    if (message == nullptr) return kZpiNoMemory;
    // A text counts with its length in bytes: 5 bytes raise the pending count by 5, and an empty
    // text raises it by 0 but still marks the instance busy. The handler has to lower the count by
    // the same length.
    return postCommand(message, sequence, static_cast<std::int32_t>(length), true);
}

std::int32_t ZPIInstance::addText(const char* text, std::uint32_t length, std::uint32_t annotation_flag) {
    // Remembers whether this call started the device. If the post then fails, the device is
    // stopped again only in that case, since a device that was already running may be playing
    // earlier input.
    bool started = false;
    if (device_thread_ != nullptr) {
        const std::int32_t status = ensureDeviceRunning(&started);
        if (status != kZpiOk) return status;
    }
    if (!mutex_.wait()) return kZpiNoMemory;
    const std::int32_t status = postText(false, text, length, annotation_flag);
    mutex_.release();
    if (status != kZpiOk && started) deviceCmdStop(device_thread_);
    return status;
}

// Follows the same steps as addText, including the undoing of a device start. The annotation flag
// passed is 0 because a ParamTextCommand carries none.
std::int32_t ZPIInstance::addParamText(const char* text, std::uint32_t length) {
    bool started = false;
    if (device_thread_ != nullptr) {
        const std::int32_t status = ensureDeviceRunning(&started);
        if (status != kZpiOk) return status;
    }
    if (!mutex_.wait()) return kZpiNoMemory;
    const std::int32_t status = postText(true, text, length, 0);
    mutex_.release();
    if (status != kZpiOk && started) deviceCmdStop(device_thread_);
    return status;
}

// A mark starts the device as a text does, so it can be the first input of a request.
std::int32_t ZPIInstance::insertIndex(std::uint32_t value) {
    bool started = false;
    if (device_thread_ != nullptr) {
        const std::int32_t status = ensureDeviceRunning(&started);
        if (status != kZpiOk) return status;
    }
    const std::int32_t status = postValue<IndexMarkCommand>(value);
    if (status != kZpiOk && started) deviceCmdStop(device_thread_);
    return status;
}

std::int32_t ZPIInstance::postNamedMark(std::int32_t code, const char* text) {
    // The code is checked here because NamedMarkCommand::handle takes every code other than
    // kCmdNamedMark4 for the second kind.
    if (code != kCmdNamedMark4 && code != kCmdNamedMark5) return kZpiBadArgument;
    bool started = false;
    if (device_thread_ != nullptr) {
        const std::int32_t status = ensureDeviceRunning(&started);
        if (status != kZpiOk) return status;
    }
    std::int32_t status = kZpiNoMemory;
    if (mutex_.wait()) {
        // A null text becomes an empty string, so a posted mark always has a copy. It comes from
        // the region because the message stores it as a 32-bit region value.
        char* copy = region_strdup(text != nullptr ? text : "");
        const std::uint32_t sequence = nextSequence();
        NamedMarkCommand* message =
            copy == nullptr ? nullptr
                            : owning_message_new<NamedMarkCommand>([copy] { region_free(copy); }, code, this,
                                                                   region_value(copy), sequence);
        if (message != nullptr) status = postCommand(message, sequence, 1, true);
        mutex_.release();
    }
    if (status != kZpiOk && started) deviceCmdStop(device_thread_);
    return status;
}

// The switch is queued and takes its turn behind the texts posted before it, unlike
// selectLanguage, which acts at once.
std::int32_t ZPIInstance::setDialect(std::uint32_t code) {
    if (!mutex_.wait()) return kZpiNoMemory;
    const std::uint32_t sequence = nextSequence();
    LanguageCommand* message = message_new<LanguageCommand>(this, code, sequence);
    const std::int32_t status = message == nullptr ? kZpiNoMemory : postCommand(message, sequence, 1, false);
    mutex_.release();
    return status;
}

std::int32_t ZPIInstance::setParam(std::uint32_t selector, std::uint32_t value) {
    if (!mutex_.wait()) return kZpiNoMemory;
    const std::uint32_t sequence = nextSequence();
    SetParamCommand* message = message_new<SetParamCommand>(this, selector, value, sequence);
    const std::int32_t status = message == nullptr ? kZpiNoMemory : postCommand(message, sequence, 1, false);
    mutex_.release();
    return status;
}

std::int32_t ZPIInstance::setFilter(std::uint32_t number, std::uint32_t on, std::uint8_t every_language) {
    if (!mutex_.wait()) return kZpiNoMemory;
    const std::uint32_t sequence = nextSequence();
    FilterCommand* message = message_new<FilterCommand>(this, number, on, sequence, every_language);
    const std::int32_t status = message == nullptr ? kZpiNoMemory : postCommand(message, sequence, 1, false);
    mutex_.release();
    return status;
}

// The end of the request is itself counted as 1. That lets endOfRequestHandler recognise, by a
// count of 1, that no other input is left.
std::int32_t ZPIInstance::synthesize() {
    if (!mutex_.wait()) return kZpiNoMemory;
    const std::uint32_t sequence = nextSequence();
    EndOfRequestCommand* message = message_new<EndOfRequestCommand>(this, sequence);
    const std::int32_t status = message == nullptr ? kZpiNoMemory : postCommand(message, sequence, 1, true);
    mutex_.release();
    return status;
}

// Several choices share one message code, so the class named here, with its handler, is what tells
// them apart. A value outside the enumeration falls through to kZpiBadArgument.
std::int32_t ZPIInstance::postValueCommand(ValuePost which, std::uint32_t value) {
    switch (which) {
    case ValuePost::kControlValue: return postValue<ControlValueCommand>(value);
    case ValuePost::kVolume: return postValue<VolumeCommand>(value);
    case ValuePost::kOutputRate: return postValue<OutputRateCommand>(value);
    case ValuePost::kSpeed: return postValue<SpeedCommand>(value);
    case ValuePost::kVoiceText30: return postValue<VoiceText30Command>(value);
    case ValuePost::kVoiceText31: return postValue<VoiceText31Command>(value);
    case ValuePost::kPitchBaseline: return postValue<PitchBaselineCommand>(value);
    case ValuePost::kPitchRange: return postValue<PitchRangeCommand>(value);
    case ValuePost::kVoiceText32: return postValue<VoiceText32Command>(value);
    case ValuePost::kVoice13: return postValue<Voice13Command>(value);
    case ValuePost::kWideBand: return postValue<WideBandCommand>(value);
    case ValuePost::kEndPause: return postValue<EndPauseCommand>(value);
    case ValuePost::kUserDictionaries: return postValue<UserDictionariesCommand>(value);
    }
    return kZpiBadArgument;
}

std::int32_t ZPIInstance::unregisterVoice(std::int32_t first, std::int32_t second, std::uint64_t* out) {
    if (back_end_ == nullptr) return kZpiNoBackend;
    // Starts at 0, so the caller reads 0 if nothing is written. The widening keeps the sign: -1
    // arrives as the largest 64-bit value.
    std::int32_t written = 0;
    backendUnregisterVoice(first, second, 0, &written);
    if (out != nullptr) *out = static_cast<std::uint64_t>(written);
    return kZpiOk;
}

std::int32_t ZPIInstance::setBackendParam(std::int32_t, std::int32_t, std::int32_t) {
    if (back_end_ == nullptr) return kZpiNoBackend;
    backendSetParamNone();
    return kZpiOk;
}

// ---- The hold ------------------------------------------------------------------

std::int32_t ZPIInstance::insertHold() {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiNoMemory;
    // One semaphore serves every hold until a stop frees it. It starts with a count of 0, so the
    // worker blocks on it; a release that comes before the worker arrives leaves a count, and the
    // worker then passes straight through.
    if (hold_ == nullptr) {
        void* memory = ralMemAlloc(sizeof(EventSemaphore));
        if (memory != nullptr) {
            hold_ = new (memory) EventSemaphore(0);
            if (!hold_->made()) {
                hold_->~EventSemaphore();
                ralMemFree(memory);
                hold_ = nullptr;
            }
        }
    }
    if (hold_ != nullptr) {
        HoldCommand* message = message_new<HoldCommand>(this);
        if (message != nullptr) {
            // The post does not go through postCommand: a hold changes neither the awaited
            // sequence number, the pending count nor the busy flag, and so holdHandler lowers
            // nothing.
            message->addRef();
            const int answer = gatedPost(message);
            message->release();
            status = answer == kMailboxFailed ? kZpiNoMemory : kZpiOk;
        }
    }
    mutex_.release();
    return status;
}

void ZPIInstance::freeHold() {
    if (hold_ == nullptr) return;
    // The semaphore was built in place in a raw block, so it is ended by an explicit destructor
    // call and the block is freed separately.
    hold_->~EventSemaphore();
    ralMemFree(hold_);
    hold_ = nullptr;
}

std::int32_t ZPIInstance::releaseHold() {
    if (!mutex_.wait()) return kZpiNoMemory;
    // The mutex covers just the reading of the pointer. Without a semaphore there is no hold to
    // release, and the answer is kZpiNoMemory.
    EventSemaphore* hold = hold_;
    mutex_.release();
    if (hold == nullptr || !hold->release(1)) return kZpiNoMemory;
    return kZpiOk;
}

// The hold state lets a stop free a worker that waits on a hold nobody
// will release: the handler waits only after moving it from idle to
// waiting, and a stop that finds it waiting adds the count itself.
void ZPIInstance::holdHandler() {
    // The move to waiting succeeds from idle alone. If a stop has already set kHoldStopping, the
    // handler returns without waiting, as nobody would release it.
    std::int32_t idle = kHoldIdle;
    if (hold_ == nullptr || !hold_state_.compare_exchange_strong(idle, kHoldWaiting)) return;
    hold_->wait();
    std::int32_t waiting = kHoldWaiting;
    // Goes back to idle only if the state is still waiting. When a stop has changed it, the stop's
    // value remains until stopSpeech sets idle itself.
    hold_state_.compare_exchange_strong(waiting, kHoldIdle);
}

// ---- Pending count and the end of a request (worker) -------------------------

void ZPIInstance::lowerPending(std::int32_t n) {
    // The number taken off must equal the count the command was posted with, or the end of the
    // request is found too early or not at all.
    if (!mutex_.wait()) return;
    pending_count_ -= n;
    mutex_.release();
}

std::int32_t ZPIInstance::pendingCount() {
    // Answers 0 when the mutex cannot be had, the same as for no pending input.
    if (!mutex_.wait()) return 0;
    const std::int32_t n = pending_count_;
    mutex_.release();
    return n;
}

void ZPIInstance::endOfRequestHandler(std::uint32_t sequence) {
    std::int32_t was = 0;
    if (mutex_.wait()) {
        // Takes the count as it was before this command's own 1 comes off.
        was = pending_count_--;
        mutex_.release();
    }
    // A count of 1 means this command was the last input. After a 5-byte text and its end the
    // count is 6, the text lowers it to 1, and the output is finished. If 3 more bytes were posted
    // meanwhile, it is 4 here and the finish is left to a later end of request.
    if (was == 1) {
        // The order is fixed: the end of the text first, then the marks that were waiting, then
        // the final output step, so that those marks are placed before the output is finished.
        endOfText();
        // Marks still waiting for input are due now: all input is spoken.
        // (Outside the instance mutex: a reached mark sends the partial
        // buffer and waits for the client.)
        while (!marks_.isEmpty()) insertSlot(static_cast<std::int32_t>(marks_.pop()));
        finishOutput();
    }
    // Runs for each end of request, also when more input is pending.
    afterRequest();
    // An engine that failed during the request is restarted as a stop
    // restarts it, so one failure does not silence every later request.
    if (request_failed_.exchange(0) != 0 && engine_ != nullptr) {
        // Pausing and resuming is the restart that stopSpeech also uses. The waiting marks and the
        // input counters belong to the interrupted input, so they are cleared with it.
        engine_->setPaused(1);
        engine_->setPaused(0);
        marks_.clear();
        input_count_ = 0;
        last_mark_input_count_ = 0;
    }
    if (!mutex_.wait()) return;
    // The count is looked at again, because input may have been posted while the output was
    // finished; then this sequence is not reported. The report is made under the mutex that
    // posting needs, so no new command can slip in between the test and the report.
    if (pending_count_ == 0) callbacks_->postEndOfRequest(static_cast<std::int32_t>(sequence));
    mutex_.release();
}

// ---- Poll, wait and the simple settings (client's thread) --------------------

int ZPIInstance::queryState() {
    // The busy flag goes down when the client asks and the awaited sequence has been reached;
    // endOfRequestHandler does not lower it. Until then registerCallback and setOutputDevice
    // answer kZpiBusy.
    const int answer = callbacks_->pollSync();
    if (answer == kSyncReached) busy_.store(0);
    return answer;
}

int ZPIInstance::wait() {
    // Blocks until the mailbox answers, then lowers the busy flag on the same condition as
    // queryState.
    const int answer = callbacks_->waitSync();
    if (answer == kSyncReached) busy_.store(0);
    return answer;
}

bool ZPIInstance::waitForOutput(std::int32_t limit_ms) { return callbacks_->waitForOutput(limit_ms); }

std::int32_t ZPIInstance::clearStatus() {
    // These failure flags stay set until cleared. While device_failed_ is set, ensureDeviceRunning
    // refuses every text and mark sent to a device, so this call makes them acceptable again.
    engine_failure_reported_.store(0);
    device_failed_.store(0);
    if (romanizer_ != nullptr) romResetAll(romanizer_);
    return kZpiOk;
}

std::int32_t ZPIInstance::registerCallback(ClientCallback callback, std::uintptr_t client_data,
                                           std::uintptr_t handle, std::uint32_t) {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiBusy;
    // The callback is exchanged when no request is running, so one request does not report to two
    // different callbacks.
    if (busy_.load() == 0) {
        callbacks_->setCallback(handle, callback, client_data, 0, 0);
        status = kZpiOk;
    }
    mutex_.release();
    return status;
}

// ---- Stop (client's thread) ------------------------------------------------------

std::int32_t ZPIInstance::stopSpeech() {
    // Works in three phases: close the ways out and wait until the worker is idle, reset the state
    // of the request, then open everything again. The reset touches fields that the worker also
    // uses, so it must not move ahead of the wait.
    std::int32_t status = kZpiOk;
    if (device_thread_ != nullptr) status = stopDevice();
    // A worker blocked in a synchronous send goes on once this is closed,
    // so it is closed before the instance mutex is taken: the language
    // switch sends audio while it holds the mutex.
    callbacks_->close();
    if (mutex_.wait()) {
        // The pause cannot be refused: its answer is the engine's error
        // word, which belongs to the method the worker runs or ran last (a
        // method the pause interrupts gives up with an error). Taken as the
        // stop's answer it made a stop that met a failing or interrupted
        // text answer -15, and a language switch after it fail. Whether the
        // engine is fit again is the restart's answer, below, with the
        // worker idle.
        if (engine_ != nullptr) engine_->setPaused(1);
        mutex_.release();
    }
    // Stops the romanizer before the wait for the worker, as the engine was paused above;
    // romResume below ends this state.
    if (romanizer_ != nullptr) romStop(romanizer_);
    // The commands queued behind a hold are dropped first, so that none of
    // them runs; then a worker waiting on the hold goes on once it is given
    // its count.
    gatedClose();
    // The exchange marks the stop whatever the state was, so a hold handler that arrives later
    // does not wait. The extra count is given just to a handler found waiting.
    if (hold_state_.exchange(kHoldStopping) == kHoldWaiting && hold_ != nullptr) hold_->release(1);
    // No lock is held while the worker finishes its command.
    gatedCloseAndWait();
    // Nobody waits on the hold now, but it may keep a count nobody will
    // take: the release of a hold that was dropped with the queue before
    // the worker came to it, or the count given above to a worker that was
    // already passing. The next hold would then not hold; it makes a new one.
    if (mutex_.wait()) {
        freeHold();
        mutex_.release();
    }

    // The worker has finished its command by now, so the romanizer, the engine and the mark lists
    // can be reset without its interference.
    if (romanizer_ != nullptr) romClearPending(romanizer_);
    if (engine_ != nullptr) {
        // This answer decides whether the engine is usable again, and a refusal replaces a device
        // failure noted earlier.
        if (engine_->setPaused(0) != 0) status = kZpiEngineRefused;
        output_wide_reset(engine_->context());
    }
    if (resampler_ != nullptr) resampler_reset(*resampler_);
    marks_.clear();
    if (mark_queue_ != nullptr) free_queued_marks(mark_queue_);
    // Also frees the texts of named marks that were still in slots, which emptying the lists above
    // does not do.
    mark_slots_reset();
    buffer_fill_ = 0;
    phoneme_length_ = 0;
    end_state_ = 0;
    stop_cleared_word_ = 0;
    request_failed_.store(0);
    // The counters are zeroed for the commands that were dropped from the queue and so did not
    // lower the count themselves.
    if (mutex_.wait()) {
        busy_.store(0);
        input_count_ = 0;
        pending_count_ = 0;
        last_mark_input_count_ = 0;
        mutex_.release();
    }
    // stopDevice signals this event even when no worker is waiting for the drain. Left signalled,
    // it would let the next drainDevice pass before the device had played its last samples.
    device_drain_.unsignal();
    // Must come before the queue opens again: a new hold that still found kHoldStopping would not
    // hold.
    hold_state_.store(kHoldIdle);

    // The device accepts commands again before the instance's own queue does, so that the first
    // new command meets an open device.
    if (device_thread_ != nullptr) device_thread_->gatedReopen();
    gatedReopen();
    if (romanizer_ != nullptr) romResume(romanizer_);
    // Both sequence numbers return to 0 together, so an old awaited number cannot hold up the next
    // wait. The mailbox opens last, when the rest is ready.
    callbacks_->setAwaitedSync(0);
    callbacks_->setReachedSync(0);
    callbacks_->setPaused(0);
    callbacks_->open();
    return status;
}

// ---- Mark slots ---------------------------------------------------------------------

std::int32_t ZPIInstance::mark_slot_take(MarkPayload payload) {
    // Slot 0 means that there is none, either because the lock could not be taken or because the
    // list gave no slot. The payload is written under the same lock, so a slot number is not
    // handed out before its contents are in place.
    if (!slot_mutex_.wait()) return 0;
    const std::int32_t slot = slot_list_take(&slots_);
    if (slot != 0) *static_cast<MarkPayload*>(slot_list_payload(&slots_, slot)) = payload;
    slot_mutex_.release();
    return slot;
}

MarkPayload ZPIInstance::mark_slot_payload(std::int32_t slot) {
    // The answer is a copy, so the caller keeps no pointer into the list after the lock is
    // released. A failed lock or an unknown slot gives {0, 0}.
    MarkPayload payload{0, 0};
    if (!slot_mutex_.wait()) return payload;
    if (const void* p = slot_list_payload(&slots_, slot)) payload = *static_cast<const MarkPayload*>(p);
    slot_mutex_.release();
    return payload;
}

// Gives back the slot alone. The text of a named mark is not freed here, so it has to be dealt
// with before the slot is returned.
void ZPIInstance::mark_slot_give_back(std::int32_t slot) {
    if (!slot_mutex_.wait()) return;
    slot_list_give_back(&slots_, slot);
    slot_mutex_.release();
}

void ZPIInstance::mark_slots_reset() {
    if (!slot_mutex_.wait()) return;
    // Named marks that never reached the client still own their text copy.
    for (std::int32_t slot = slots_.used_head; slot != 0;) {
        auto* payload = static_cast<MarkPayload*>(slot_list_payload(&slots_, slot));
        // Other kinds may carry plain numbers in value, so the kind is tested before the value is
        // treated as a region text.
        if ((payload->kind == kMarkNamed4 || payload->kind == kMarkNamed5) && payload->value != 0) {
            region_free(region_address(payload->value));
        }
        // The header lies directly in front of the payload, so stepping back by its size reaches
        // the link to the next used slot. The chain is followed to its end before slot_list_reset
        // takes it apart.
        slot = reinterpret_cast<SlotHeader*>(reinterpret_cast<std::uint8_t*>(payload) - sizeof(SlotHeader))->next;
    }
    slot_list_reset(&slots_);
    slot_mutex_.release();
}

// ---- Simple handlers (worker) ----------------------------------------------------------

void ZPIInstance::paramTextHandler(char* text, std::uint32_t length, std::uint32_t) {
    // The length comes off the pending count even when the romanizer refuses the text, since
    // postText added it; otherwise the request would not end.
    if (romanizer_ != nullptr && romAddParam(romanizer_, text, static_cast<std::int32_t>(length)) == -1) {
        reportRomanizerFailure(0);
    }
    lowerPending(static_cast<std::int32_t>(length));
}

void ZPIInstance::indexMarkHandler(std::uint32_t value, std::uint32_t) { markHandler(kMarkIndex, value); }

void ZPIInstance::namedMarkHandler(std::uint32_t kind, std::uint32_t text) {
    const char* original = static_cast<const char*>(region_address(text));
    // The command frees its own text when it ends, while the mark may still wait in a slot for its
    // turn. The mark therefore gets a second copy.
    char* copy = region_strdup(original != nullptr ? original : "");
    if (copy == nullptr) {
        postEvent(kCbNoSlot, 0);
        // markHandler is not reached on this path, so the 1 counted by postNamedMark is taken off
        // here.
        lowerPending(1);
        return;
    }
    markHandler(kind, region_value(copy));
}

void ZPIInstance::controlValueHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    // Without an engine the value is still recorded in the parameter block. Selecting a language
    // puts both back to 0.
    if (engine_ != nullptr) engine_->setControlValue(static_cast<std::int32_t>(value));
    param_put(params_, kParamControlValue, static_cast<std::int32_t>(value));
    lowerPending(1);
}

void ZPIInstance::setParamHandler(std::uint32_t selector, std::uint32_t value, std::uint32_t) {
    // Selector 14 switches the word marks, and only for languages whose flags include them: the
    // value 1 installs the handler, any other removes it. The selector is then passed to the
    // romanizer like the rest.
    if (selector == 14) {
        if ((callback_flags_ & kCallbackFlagWordMarks) != 0 && engine_ != nullptr) {
            if (value == 1) {
                engine_->setAuxCallback1(&ZPIInstance::wordMarkHandler, this);
            } else {
                engine_->setAuxCallback1(nullptr, nullptr);
            }
        }
    }
    if (romanizer_ != nullptr && romSetParam(romanizer_, static_cast<std::int32_t>(selector),
                                             static_cast<std::int32_t>(value)) == -1) {
        reportRomanizerFailure(0);
    }
    // The text mode is stored even when the romanizer refused the setting.
    if (selector == 0) text_mode_ = static_cast<std::int32_t>(value);
    lowerPending(1);
}

// The back end supports no dialect and keeps only what it is given.
void ZPIInstance::volumeHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    // Scales a percentage so that 100 becomes 1024. Multiplying first keeps the precision: 50
    // gives 512 and 33 gives 337, the fraction being cut off. The unsigned product wraps for
    // values from 4194304 up.
    backendCommand(back_end_, 12, static_cast<std::int32_t>(value * 1024 / 100));
    lowerPending(1);
}

void ZPIInstance::outputRateHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    param_put(params_, kParamOutputRate, static_cast<std::int32_t>(value));
    if (setupOutputRate(&output_format_) != 0) reportEngineFailure();
    if (back_end_ != nullptr && romanizer_ != nullptr) {
        romSetParam(romanizer_, 1000, 0);
        // The event is sent when the back end was active, so a second change of rate does not
        // report the same state again.
        if (back_end_active_ == 1) postEvent(kCbBackendState, 0);
        back_end_active_ = 0;
        romSetParam(romanizer_, 1002, static_cast<std::int32_t>(value));
        romSetParam(romanizer_, 1003, backendGetParam17(back_end_));
    }
    lowerPending(1);
}

void ZPIInstance::speedHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    backendCommand(back_end_, 15, static_cast<std::int32_t>(value));
    lowerPending(1);
}

void ZPIInstance::voiceText30Handler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    backendCommand(back_end_, 21, static_cast<std::int32_t>(value));
    // A ValueCommand does not free its value, so the handler gives the region text back, after the
    // back end has received the command. A value of 0 means there is no text.
    if (value != 0) region_free(region_address(value));
    lowerPending(1);
}

void ZPIInstance::voiceText31Handler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    backendCommand(back_end_, 22, static_cast<std::int32_t>(value));
    // The text is given back as in voiceText30Handler; the two differ in the back-end command they
    // send.
    if (value != 0) region_free(region_address(value));
    lowerPending(1);
}

void ZPIInstance::pitchBaselineHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    backendCommand(back_end_, 16, static_cast<std::int32_t>(value));
    lowerPending(1);
}

void ZPIInstance::pitchRangeHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    backendCommand(back_end_, 20, static_cast<std::int32_t>(value));
    lowerPending(1);
}

void ZPIInstance::voiceText32Handler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    backendCommand(back_end_, 23, static_cast<std::int32_t>(value));
    // Here too the region text ends with the handler, once the command has been sent.
    if (value != 0) region_free(region_address(value));
    lowerPending(1);
}

void ZPIInstance::voice13Handler(std::uint32_t, std::uint32_t) {
    beforeSetting();
    // The posted value is not used: the back end receives 0 whatever the client gave.
    backendCommand(back_end_, 19, 0);
    lowerPending(1);
}

void ZPIInstance::wideBandHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    // Any nonzero value counts as 1. The output rate is then set up again with the current format,
    // so that the change takes effect.
    wide_band_ = value != 0 ? 1 : 0;
    if (setupOutputRate(&output_format_) != 0) reportEngineFailure();
    lowerPending(1);
}

void ZPIInstance::endPauseHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    // Accepts 0, 1 and 2. A larger value leaves the mode as it was and is not reported, but the
    // command still counts as done.
    if (value <= 2) end_pause_mode_ = static_cast<std::int32_t>(value);
    lowerPending(1);
}

void ZPIInstance::userDictionariesHandler(std::uint32_t value, std::uint32_t) {
    beforeSetting();
    // The flag is kept as well as applied, because selectLanguage passes it to the engine of the
    // next language. With no engine at the moment, the setting takes effect at that point.
    user_dictionaries_ = value != 0 ? 1 : 0;
    if (engine_ != nullptr) userDictSetBuiltin(engine_->context(), user_dictionaries_);
    lowerPending(1);
}

}  // namespace lorvana
