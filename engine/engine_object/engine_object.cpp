/*
 * Wraps one rule context in a reference-counted object and passes calls on to the engine, output
 * and dictionary functions. Two wrappers carry the shared policy: guarded latches an answer of 1
 * in failed_ and then refuses work, while setter respects that latch without setting it. setPaused
 * clears the latch and, through paused_, makes guarded calls and close answer 0. close gives up
 * output and buffers, and the last Release destroys the context, so close has to come first.
 */
#include "engine/engine_object/engine_object.h"

#include <atomic>
#include <new>

#include "engine/engine_object/engine_run.h"
#include "engine/user_dictionary/user_dictionary.h"
#include "engine/user_dictionary/user_dictionary_active.h"
#include "engine/user_dictionary/user_dictionary_lookup.h"
#include "platform/ral/ral.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/context/context_lifecycle.h"
#include "rules/runtime/core/rule_abort.h"
#include "synth/output_sink.h"

namespace lorvana {
namespace {

// Volumes are tested for a negative value before this is answered because they are cast to
// unsigned afterwards: -1 would become 4294967295.
constexpr int kBadDictionary = 3;

// Installs the context's language for the call and puts the caller's back.
// Engine methods run above every landing of the rules, so no jump crosses
// this frame.
class LanguageForCall {
public:
    explicit LanguageForCall(RuleContext* ctx) : saved_(language_in_force()) {
        set_language_in_force(context_language(ctx));
    }
    ~LanguageForCall() { set_language_in_force(saved_); }
    LanguageForCall(const LanguageForCall&) = delete;
    LanguageForCall& operator=(const LanguageForCall&) = delete;

private:
    const LanguageRecord* saved_;
};

}  // namespace

// The object sits in ralMemAlloc memory with a count of 0, so its first owner has to AddRef, and
// it must be freed through Release, never with delete.
EngineObject* engine_object_new() {
    void* memory = ralMemAlloc(sizeof(EngineObject));
    return memory == nullptr ? nullptr : new (memory) EngineObject;
}

EngineObject::EngineObject() {
    install_user_dictionary_primitives();
    context_ = context_create();
    // With the flag set, guarded and setter methods answer 1 before their operations can use the
    // null context.
    if (context_ == nullptr) failed_.store(1, std::memory_order_relaxed);
}

// The inner block puts the caller's language back before paused_ is read. That read follows the
// operation, so a pause arriving midway can still turn the answer into 0. Example: an operation
// answering 1 sets failed_, and the next call answers 1 without running; an answer of -7 passes
// through and sets nothing.
template <class Operation>
int EngineObject::guarded(Operation operation) {
    int result = 1;
    {
        LanguageForCall language(context_);
        if (failed_.load(std::memory_order_relaxed) == 0) {
            result = operation();
            if (result == 1) failed_.store(1, std::memory_order_relaxed);
        }
    }
    return paused_.load(std::memory_order_relaxed) != 0 ? 0 : result;
}

template <class Operation>
int EngineObject::setter(Operation operation) {
    LanguageForCall language(context_);
    if (failed_.load(std::memory_order_relaxed) != 0) return 1;
    return operation();
}

// Success is 1 here and failure 0, the reverse of start or close. A successful query adds a
// reference that the caller has to Release.
int EngineObject::QueryInterface(std::int32_t id, void** out) {
    if (id == 1 || id == 2) {
        *out = this;
        AddRef();
        return 1;
    }
    *out = nullptr;
    return 0;
}

std::int32_t EngineObject::AddRef() { return ++references_; }

std::int32_t EngineObject::Release() {
    // Each Release needs an earlier AddRef: from 1 the count reaches 0 and the object goes, but
    // from 0 it drops to -1 and nothing is freed.
    if (--references_ != 0) return references_;
    {
        LanguageForCall language(context_);
        context_destroy_checked(context_);
    }
    context_ = nullptr;
    // From here on no member may be read, so the answer is a literal 0.
    this->~EngineObject();
    ralMemFree(this);
    return 0;
}

int EngineObject::start() {
    return guarded([&] { return engine_start(context_); });
}

int EngineObject::runToEnd() {
    return guarded([&] { return engine_run_to_end(context_); });
}

int EngineObject::addText(const char* text) {
    return guarded([&] { return engine_add_text(context_, text); });
}

int EngineObject::addTextAndFlush(const char* text) {
    return guarded([&] { return engine_add_text_flush(context_, text); });
}

// With the failed flag set neither word is written, and an answer of 1 then comes from the flag
// and is no error code.
int EngineObject::getStatus(std::int32_t* first, std::int32_t* second) {
    return guarded([&] {
        getStatusPair(context_, first, second);
        return static_cast<int>(getErrorCode(context_));
    });
}

int EngineObject::restart() {
    return guarded([&] { return engine_restart(context_); });
}

int EngineObject::readOutput(char* buffer, std::uint32_t size, std::uint32_t* count) {
    return guarded([&] { return engine_read_output(context_, false, buffer, size, count); });
}

int EngineObject::getErrorMessage(char* buffer, std::uint32_t size, std::uint32_t* count) {
    return guarded([&] { return engine_error_message(context_, buffer, size, count); });
}

// Clearing failed_ matters on resume as well as on pause: work cut short by the pause can end with
// 1 and set the flag again, and nothing but this method clears it. The answer is neither masked
// nor latched.
int EngineObject::setPaused(std::int32_t flag) {
    LanguageForCall language(context_);
    failed_.store(0, std::memory_order_relaxed);
    paused_.store(flag != 0 ? 1 : 0, std::memory_order_relaxed);
    return engine_set_paused(context_, flag);
}

int EngineObject::flush() {
    return guarded([&] { return engine_flush(context_); });
}

// Answering 0 leaves the failed flag clear, but the code stays held, so a later addText can answer
// 1 although its own steps succeed, until resetRunState clears the code.
int EngineObject::interrupt() {
    return guarded([&] {
        setErrorCode(context_, kEngineInterrupted);
        set_abort_flag(context_);
        return 0;
    });
}

int EngineObject::isBusy() {
    return guarded([&] { return std::atomic_ref<std::int32_t>(command_of(context_)->busy).load() != 0 || output_is_busy(context_) != 0 ? 1 : 0; });
}

int EngineObject::outputStatus() {
    // The operation adds nothing: a 1 from here means that the failed flag is set and no pause
    // hides it.
    return guarded([] { return 0; });
}

int EngineObject::setOutputFile(const char* name) {
    // The output function answers nonzero for success, so the sense is flipped; a refusal becomes
    // 1 and blocks later guarded calls and setters.
    return guarded([&] { return output_set_file_name(context_, name) != 0 ? 0 : 1; });
}

int EngineObject::setSampleCallback(OutputSampleFn fn, void* user) {
    return guarded([&] { return output_set_sample_callback(context_, fn, user) != 0 ? 0 : 1; });
}

int EngineObject::setDurationCallback(OutputDurationFn fn, void* user) {
    return setter([&] { return output_set_duration_callback(context_, fn, user); });
}

int EngineObject::setWordCallback(WordCallback fn, void* user) {
    return setter([&] {
        // Function and user pointer are replaced as a pair. user is kept as a bare pointer, so
        // what it points to must outlive its use by the callback.
        command_of(context_)->word_callback = {fn, user};
        return 0;
    });
}

int EngineObject::setMarkCallback(OutputMarkFn fn, void* user) {
    return setter([&] { return output_set_mark_callback(context_, fn, user); });
}

int EngineObject::setEventCallback(OutputEventFn fn, void* user) {
    return setter([&] { return output_set_event_callback(context_, fn, user); });
}

int EngineObject::setAnnotationCallback(AnnotationCallback fn, void* user) {
    return setter([&] {
        command_of(context_)->annotation_callback = {fn, user};
        return 0;
    });
}

int EngineObject::insertMark(std::int32_t mark, std::int32_t time_ms) {
    // The mark is placed where the synthesis has reached; the time is kept
    // in the interface only.
    (void)time_ms;
    return guarded([&] { return output_queue_mark(context_, mark) != 0 ? 0 : 1; });
}

int EngineObject::insertMarkAlt(std::int32_t mark, std::int32_t time_ms) { return insertMark(mark, time_ms); }

int EngineObject::setControlValue(std::int32_t value) {
    return setter([&] {
        command_of(context_)->control_value = value;
        return 0;
    });
}

// Does not test the failed flag, because a failed engine can still have output and buffers to give
// up, as when EngineHolder closes it after a failed start.
int EngineObject::close() {
    int result;
    {
        LanguageForCall language(context_);
        result = engine_close(context_);
        if (result != 0) {
            failed_.store(1, std::memory_order_relaxed);
            result = 1;
        }
    }
    return paused_.load(std::memory_order_relaxed) != 0 ? 0 : result;
}

UserDictionary* EngineObject::newDictionary() {
    LanguageForCall language(context_);
    if (context_ == nullptr) return nullptr;
    UserDictionary* dictionary = UserDictionary::make(context_);
    // A dictionary that was made but reports a nonzero status is released here, so the caller gets
    // one with status 0 or null.
    if (dictionary != nullptr && dictionary->status() != 0) {
        UserDictionary::release(dictionary);
        dictionary = nullptr;
    }
    return dictionary;
}

UserDictionary* EngineObject::getActiveDictionary() {
    LanguageForCall language(context_);
    return userDictGetActive(context_);
}

int EngineObject::setActiveDictionary(UserDictionary* dictionary) {
    LanguageForCall language(context_);
    return userDictSetActive(context_, dictionary);
}

int EngineObject::deleteDictionary(UserDictionary* dictionary) {
    UserDictionary::release(dictionary);
    return 0;
}

int EngineObject::loadDictionary(UserDictionary* dictionary, std::int32_t volume, const char* file) {
    LanguageForCall language(context_);
    if (dictionary == nullptr || file == nullptr || volume < 0) return kBadDictionary;
    return dictionary->load(static_cast<std::uint32_t>(volume), file);
}

int EngineObject::saveDictionary(UserDictionary* dictionary, std::int32_t volume, const char* file) {
    if (dictionary == nullptr || file == nullptr || volume < 0) return kBadDictionary;
    return dictionary->save(static_cast<std::uint32_t>(volume), file);
}

int EngineObject::updateDictionary(UserDictionary* dictionary, std::int32_t volume, const char* key,
                                   const char* value) {
    if (dictionary == nullptr || key == nullptr || volume < 0) return kBadDictionary;
    return dictionary->update(static_cast<std::uint32_t>(volume), key, value);
}

int EngineObject::firstDictionaryEntry(UserDictionary* dictionary, std::int32_t volume, const char** key,
                                       const char** value) {
    // With this answer key and value are left unwritten, so a caller has to test the answer before
    // reading them.
    if (dictionary == nullptr || volume < 0) return kBadDictionary;
    return dictionary->first(static_cast<std::uint32_t>(volume), key, value);
}

int EngineObject::nextDictionaryEntry(UserDictionary* dictionary, std::int32_t volume, const char** key,
                                      const char** value) {
    if (dictionary == nullptr || volume < 0) return kBadDictionary;
    return dictionary->next(static_cast<std::uint32_t>(volume), key, value);
}

const char* EngineObject::lookupDictionary(UserDictionary* dictionary, std::int32_t volume, const char* key) {
    // Null stands for a bad argument as well as for a null answer from the dictionary; the caller
    // cannot tell them apart.
    if (dictionary == nullptr || volume < 0) return nullptr;
    return dictionary->lookup(static_cast<std::uint32_t>(volume), key);
}

int EngineObject::setAuxCallback1(AuxCallback1 fn, void* user) {
    return setter([&] {
        command_of(context_)->aux_callback1 = {fn, user};
        return 0;
    });
}

int EngineObject::setAuxCallback2(AuxCallback2 fn, void* user) {
    return setter([&] {
        command_of(context_)->aux_callback2 = {fn, user};
        return 0;
    });
}

int EngineObject::setAuxCallback3(AuxCallback3 fn, void* user) {
    return setter([&] {
        command_of(context_)->aux_callback3 = {fn, user};
        return 0;
    });
}

int EngineObject::setAuxCallback4(AuxCallback4 fn, void* user) {
    return setter([&] {
        command_of(context_)->aux_callback4 = {fn, user};
        return 0;
    });
}

// Shares engine_read_output with readOutput and differs only in the buffer pair that true selects,
// so the same failure rules hold.
int EngineObject::readSecondOutput(char* buffer, std::uint32_t size, std::uint32_t* count) {
    return guarded([&] { return engine_read_output(context_, true, buffer, size, count); });
}

}  // namespace lorvana
