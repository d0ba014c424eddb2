/*
 * Carries each client call from a ZPIHandle to the object that does the work: mostly the handle's
 * instance, for text and parameters also the prescan and ParamBlock kept in the handle. A null
 * handle is turned away before it is followed. Some arguments are checked, folded or reordered on
 * the way, and a few answers are translated; the others are returned as they come. cmd_speak_once
 * shows the usual order of calls: create, output device, text, synthesize, wait, destroy.
 */
#include "engine/instance/command_interface.h"

#include <new>

#include "engine/language/dialect_select.h"
#include "engine/instance/param_set.h"
#include "engine/instance/text_add.h"
#include "filters/filter_command_handle.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr std::int32_t kBusyState = kCommandStateSynthesizing;
constexpr std::int32_t kIdleState = 2;

// Undoes the placement new of cmd_create. The memory came from ralMemAlloc, so a plain delete
// would hand it to the wrong allocator, and the destructor has to run before the memory goes.
void free_handle(ZPIHandle* handle) {
    handle->~ZPIHandle();
    ralMemFree(handle);
}

}  // namespace

// ---- Creation, destruction, version ---------------------------------------

std::int32_t cmd_create(ZPIHandle** out, std::uint32_t dialect) {
    if (out == nullptr) return kZpiBadArgument;
    void* memory = ralMemAlloc(sizeof(ZPIHandle));
    if (memory == nullptr) {
        *out = nullptr;
        return kZpiNoMemory;
    }
    // The constructor cannot return a status, so it leaves its outcome in the handle's status
    // field. *out already holds the handle here and is set back to null when that status is not
    // kZpiOk.
    auto* handle = new (memory) ZPIHandle(dialect);
    *out = handle;
    if (handle->status != kZpiOk) {
        // Copied out first: after free_handle the handle can no longer be read.
        const std::int32_t status = handle->status;
        free_handle(handle);
        *out = nullptr;
        return status;
    }
    return kZpiOk;
}

std::int32_t cmd_destroy(ZPIHandle* handle) {
    if (handle == nullptr) return kZpiBadArgument;
    free_handle(handle);
    return kZpiOk;
}

std::int32_t cmd_version(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* build, std::uint32_t* revision) {
    std::uint32_t* const places[4] = {major, minor, build, revision};
    // Each pointer is checked just before its write: with build null, major and minor already hold
    // 7 and 0 when the call fails.
    for (int i = 0; i < 4; ++i) {
        if (places[i] == nullptr) return kZpiBadArgument;
        *places[i] = kCommandVersion[i];
    }
    return kZpiOk;
}

std::int32_t cmd_default_callback() { return kZpiOk; }

std::int32_t cmd_speak_once(const char* text, std::int32_t length, std::int32_t unused, std::int32_t annotation_flag) {
    ZPIHandle* handle = nullptr;
    const std::int32_t created = cmd_create(&handle, 0);
    // cmd_create frees its own memory when it fails, so there is nothing to destroy on this path.
    if (created < 0) return created;
    static constexpr std::int32_t kRates[3] = {0, 11025, 8000};
    std::int32_t last = kZpiOk;
    // The rates are tried in order until one is accepted. If all three are refused, last holds the
    // status for 8000 and the text is not added.
    for (std::int32_t rate : kRates) {
        // setOutputDevice gets a pointer it may write through, so each try starts from a fresh
        // copy of the default.
        DeviceRequest request = kDefaultDeviceRequest;
        request.lead[1] = rate;
        last = cmd_set_output_device(handle, &request);
        if (last >= 0) break;
    }
    if (last >= 0) last = cmd_add_text(handle, text, length, unused, annotation_flag, 0);
    // kZpiNoEngine is the one failure that still goes on to synthesize and wait; the others lead
    // straight to the destroy.
    if (last >= 0 || last == kZpiNoEngine) {
        // The results of these two calls are dropped, so last keeps the earlier status. The wait
        // comes before the destroy, which would otherwise take the handle away in mid-speech.
        cmd_synthesize(handle);
        cmd_wait(handle);
    }
    cmd_destroy(handle);
    return last;
}

// ---- Text, marks and requests -----------------------------------------------

std::int32_t cmd_add_text(ZPIHandle* handle, const char* text, std::int32_t length, std::int32_t unused,
                          std::int32_t annotation_flag, std::int32_t reserved) {
    if (handle == nullptr) return kZpiBadArgument;
    // The prescan and the parameters go by address, so text_add works on the handle's own ones and
    // changes made there last beyond this call.
    return text_add(&handle->prescan, text, length, unused, annotation_flag, reserved, &handle->params,
                    handle->instance);
}

std::int32_t cmd_insert_index(ZPIHandle* handle, std::uint32_t value) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->insertIndex(value);
}

std::int32_t cmd_insert_hold(ZPIHandle* handle) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->insertHold();
}

std::int32_t cmd_release_hold(ZPIHandle* handle) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->releaseHold();
}

std::int32_t cmd_synthesize(ZPIHandle* handle) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->synthesize();
}

std::int32_t cmd_wait(ZPIHandle* handle) { return handle == nullptr ? kZpiBadArgument : handle->instance->wait(); }

std::int32_t cmd_query_state(ZPIHandle* handle) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->queryState();
}

std::int32_t cmd_wait_for_output(ZPIHandle* handle, std::int32_t limit_ms) {
    if (handle == nullptr) return kZpiBadArgument;
    // Here 0 is an answer and not the success status: the bool becomes 1 or 0, and only a negative
    // result is an error.
    return handle->instance->waitForOutput(limit_ms) ? 1 : 0;
}

std::int32_t cmd_is_busy(ZPIHandle* handle) {
    if (handle == nullptr) return kZpiBadArgument;
    return handle->instance->isBusy() != 0 ? kBusyState : kIdleState;
}

std::int32_t cmd_stop(ZPIHandle* handle) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->stopSpeech();
}

std::int32_t cmd_set_pause(ZPIHandle* handle, std::int32_t flag) {
    // Folded to 0 or 1: flags of 5 and -1 both reach the instance as 1.
    return handle == nullptr ? kZpiBadArgument : handle->instance->setPause(flag != 0 ? 1 : 0);
}

std::int32_t cmd_clear_status(ZPIHandle* handle) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->clearStatus();
}

std::int32_t cmd_register_callback(ZPIHandle* handle, ClientCallback callback, std::uintptr_t user_data,
                                   std::int16_t, std::uint32_t extra) {
    if (handle == nullptr) return kZpiBadArgument;
    // The handle's address goes along as an integer, so that the callback is given the object the
    // client knows and not the instance inside it. The unnamed 16-bit argument goes no further
    // than this function.
    return handle->instance->registerCallback(callback, user_data, reinterpret_cast<std::uintptr_t>(handle), extra);
}

// ---- Parameters, voice and dialect ------------------------------------------

std::int32_t cmd_set_param(ZPIHandle* handle, std::int32_t kind, std::int32_t index, std::int32_t value) {
    if (handle == nullptr) return kZpiBadArgument;
    return param_set(&handle->params, kind, index, value, handle->instance, 0);
}

std::int32_t cmd_get_param(ZPIHandle* handle, std::int32_t kind, std::int32_t index, std::int32_t* value) {
    if (handle == nullptr) return kZpiBadArgument;
    // param_get has result codes of its own, translated here. Anything but the two named cases
    // becomes kZpiBadParam, so a newly added code would be reported as that until it gets its own
    // case.
    switch (param_get(&handle->params, kind, index, value)) {
    case kParamOk: return kZpiOk;
    case kParamNoOut: return kZpiBadArgument;
    default: return kZpiBadParam;
    }
}

std::int32_t cmd_select_voice(ZPIHandle* handle, std::uint32_t voice) {
    return handle == nullptr ? kZpiBadArgument : param_select_voice(voice, handle->instance);
}

std::int32_t cmd_set_dialect(ZPIHandle* handle, std::uint32_t dialect) {
    if (handle == nullptr) return kZpiBadArgument;
    const std::int32_t stopped = handle->instance->stopSpeech();
    // The test is for exactly kZpiOk, not for a negative value: any other answer from the stop is
    // returned and leaves the dialect as it was.
    if (stopped != kZpiOk) return stopped;
    return dialect_select(&handle->params.owned_block, handle->instance, dialect);
}

// ---- Output ------------------------------------------------------------------

std::int32_t cmd_set_phoneme_output(ZPIHandle* handle, char* buffer, std::int32_t capacity) {
    // The capacity matters only with a buffer, where 1 fails and 2 is the least that passes. A
    // null buffer goes on with capacity 0 whatever the caller gave, so null with 50 acts as null
    // with 0.
    if (handle == nullptr || (buffer != nullptr && capacity < 2)) return kZpiBadArgument;
    return handle->instance->setPhonemeOutput(buffer, buffer != nullptr ? static_cast<std::uint32_t>(capacity) : 0);
}

std::int32_t cmd_set_audio_output(ZPIHandle* handle, std::int16_t* buffer, std::int32_t length,
                                  const OutputFormat* format) {
    // Both length tests are needed ahead of the cast to unsigned: -2 is even but would become
    // 4294967294, and 7 is positive but odd. Without a buffer the length is ignored and 0 is
    // passed.
    if (handle == nullptr || (buffer != nullptr && (length <= 0 || length % 2 != 0))) return kZpiBadArgument;
    return handle->instance->setAudioOutput(buffer, buffer != nullptr ? static_cast<std::uint32_t>(length) : 0,
                                            format);
}

std::int32_t cmd_set_output_device(ZPIHandle* handle, DeviceRequest* request) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->setOutputDevice(request);
}

std::int32_t cmd_close_audio_device(ZPIHandle* handle) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->closeAudioDevice();
}

// ---- User dictionaries ---------------------------------------------------------

std::int32_t cmd_new_dictionary(ZPIHandle* handle, std::uint32_t language, UserDictionaryHandle** out) {
    // Of the arguments, the dictionary calls look only at the handle. Dictionary, volume, key and
    // result pointers go on as given, and the instance settles their statuses.
    return handle == nullptr ? kZpiBadArgument : handle->instance->newDictionary(language, out);
}

std::int32_t cmd_delete_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->deleteDictionary(dictionary);
}

std::int32_t cmd_activate_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->activateDictionary(dictionary);
}

std::int32_t cmd_deactivate_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->deactivateDictionary(dictionary);
}

std::int32_t cmd_get_active_dictionary(ZPIHandle* handle, std::uint32_t language, UserDictionaryHandle** out) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->getActiveDictionary(language, out);
}

std::int32_t cmd_dictionary_language(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t* code) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->dictionaryLanguage(dictionary, code);
}

std::int32_t cmd_load_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                 const char* path) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->loadDictionary(dictionary, volume, path);
}

std::int32_t cmd_save_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                 const char* path) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->saveDictionary(dictionary, volume, path);
}

std::int32_t cmd_update_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                   const char* key, std::int32_t key_length, const char* value,
                                   std::int32_t value_length, std::int32_t encoding) {
    if (handle == nullptr) return kZpiBadArgument;
    return handle->instance->updateDictionary(dictionary, volume, key, key_length, value, value_length, encoding);
}

std::int32_t cmd_lookup_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                   const char* key, std::int32_t key_length, const char** value,
                                   std::int32_t* value_length, std::int32_t encoding) {
    if (handle == nullptr) return kZpiBadArgument;
    return handle->instance->lookupDictionary(dictionary, volume, key, key_length, value, value_length, encoding);
}

std::int32_t cmd_first_dictionary_entry(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                        const char** key, std::int32_t* key_length, const char** value,
                                        std::int32_t* value_length, std::int32_t encoding) {
    if (handle == nullptr) return kZpiBadArgument;
    // Key and value are both places for results here, while cmd_lookup_dictionary takes the key as
    // input. No position is kept at this level between this call and cmd_next_dictionary_entry.
    return handle->instance->firstDictionaryEntry(dictionary, volume, key, key_length, value, value_length,
                                                  encoding);
}

std::int32_t cmd_next_dictionary_entry(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       const char** key, std::int32_t* key_length, const char** value,
                                       std::int32_t* value_length, std::int32_t encoding) {
    if (handle == nullptr) return kZpiBadArgument;
    return handle->instance->nextDictionaryEntry(dictionary, volume, key, key_length, value, value_length,
                                                 encoding);
}

std::int32_t cmd_ext_dictionary_slot18(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e) {
    // The four slot calls differ only in the instance method they name. Keep the argument order
    // when editing: the pointers are all void*, so the compiler would not notice two of them
    // swapped.
    return handle == nullptr ? kZpiBadArgument
                             : handle->instance->extDictionarySlot18(dictionary, volume, a, b, c, d, e);
}

std::int32_t cmd_ext_dictionary_slot19(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e) {
    return handle == nullptr ? kZpiBadArgument
                             : handle->instance->extDictionarySlot19(dictionary, volume, a, b, c, d, e);
}

std::int32_t cmd_ext_dictionary_slot20(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e) {
    return handle == nullptr ? kZpiBadArgument
                             : handle->instance->extDictionarySlot20(dictionary, volume, a, b, c, d, e);
}

std::int32_t cmd_ext_dictionary_slot21(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e) {
    return handle == nullptr ? kZpiBadArgument
                             : handle->instance->extDictionarySlot21(dictionary, volume, a, b, c, d, e);
}

// ---- Filters ----------------------------------------------------------------------

std::int32_t cmd_load_filter(ZPIHandle* handle, std::uint32_t language, std::uint32_t index, FilterInterface** out) {
    // Filters are addressed in two ways, by FilterInterface pointer or by index; with an index,
    // this call also needs the language.
    return handle == nullptr ? kZpiBadArgument : handle->instance->loadFilter(language, index, out);
}

std::int32_t cmd_unload_filter(ZPIHandle* handle, FilterInterface* filter) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->unloadFilter(filter);
}

std::int32_t cmd_activate_filter(ZPIHandle* handle, FilterInterface* filter) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->activateFilter(filter);
}

std::int32_t cmd_deactivate_filter(ZPIHandle* handle, FilterInterface* filter) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->deactivateFilter(filter);
}

std::int32_t cmd_activate_filter_index(ZPIHandle* handle, std::uint32_t index) {
    // No language goes with the index here, so the same index can mean another filter once the
    // current language has changed.
    return handle == nullptr ? kZpiBadArgument : handle->instance->activateFilterIndex(index);
}

std::int32_t cmd_deactivate_filter_index(ZPIHandle* handle, std::uint32_t index) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->deactivateFilterIndex(index);
}

std::int32_t cmd_filter_is_active(ZPIHandle* handle, std::uint32_t index) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->filterIsActive(index);
}

std::int32_t cmd_filter_query(ZPIHandle* handle, FilterInterface* filter, const char* query, std::int32_t flag,
                              const char* result) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->filterQuery(filter, query, flag, result);
}

void cmd_list_filters(ZPIHandle* handle, std::uint32_t language, std::int32_t* indexes, std::uint32_t* count) {
    // There is no status to return, so an empty list is the answer: with count 0, a caller looping
    // over indexes reads none of them. The indexes array itself is not written.
    if (handle == nullptr) {
        if (count != nullptr) *count = 0;
        return;
    }
    handle->instance->listFilters(language, indexes, count);
}

std::int32_t cmd_filter_description(ZPIHandle* handle, std::uint32_t language, std::uint32_t index, char* out) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->filterDescription(language, index, out);
}

FilterManager* cmd_get_filter_manager(ZPIHandle* handle) {
    return handle == nullptr ? nullptr : handle->instance->filterManager();
}

RomanizerHost* cmd_get_romanizer_host(ZPIHandle* handle) {
    return handle == nullptr ? nullptr : handle->instance->romanizerHost();
}

// ---- Back end ----------------------------------------------------------------------

std::int32_t cmd_unregister_voice(ZPIHandle* handle, std::int32_t first, std::int32_t second, std::uint64_t* out) {
    return handle == nullptr ? kZpiBadArgument : handle->instance->unregisterVoice(first, second, out);
}

std::int32_t cmd_set_backend_param(ZPIHandle* handle, std::int32_t first, std::int32_t second, std::int32_t third) {
    // Second and third change places: a call with 1, 2, 3 reaches the instance as 1, 3, 2. All are
    // 32-bit integers, so putting them back in declaration order would compile and quietly mix up
    // the values.
    return handle == nullptr ? kZpiBadArgument : handle->instance->setBackendParam(first, third, second);
}

}  // namespace lorvana
