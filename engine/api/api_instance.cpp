// Creation and deletion of a front-end API instance, its error flags and
// its face towards the added-text steps of the filters.
#include "engine/api/api_instance.h"

#include <cstring>
#include <new>

#include "engine/instance/command_interface.h"
#include "engine/devices/device_backend_ops.h"
#include "engine/instance/zpi_handle.h"
#include "filters/heteronym_filter.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// The status-to-error table, indexed by status + 21 for -21 .. -1.
constexpr std::uint16_t kStatusErrorBits[21] = {
    0x4000, 0,      0,      0,     0,    0x20, 0x10,   // -21 .. -15
    0x4000, 0x200,  0,      0,     0,    0x100, 0x80,  // -14 .. -8
    0x80,   0x80,   0x20,   0x20,  0x80, 0x2,   0x1,   // -7 .. -1
};

// Frees everything except the handle, so it also serves a creation that failed before a handle
// existed. The destructor is called by hand because the object was built with placement new in
// ralMemAlloc memory. The queue goes first, as instance_free_queue still needs a live instance.
void release_parts(ApiInstance* instance) {
    for (void*& buffer : instance->reserved_buffers) {
        if (buffer != nullptr) ralMemFree(buffer);
        buffer = nullptr;
    }
    if (instance->voice_table != nullptr) ralMemFree(instance->voice_table);
    instance->voice_table = nullptr;
    instance_free_queue(instance);
    instance->~ApiInstance();
    ralMemFree(instance);
}

// The handle goes first: destroying it joins the worker, and the relay was registered with this
// instance's address, so the instance must outlive it.
void release_with_handle(ApiInstance* instance) {
    if (instance->handle != nullptr) cmd_destroy(instance->handle);
    instance->handle = nullptr;
    release_parts(instance);
}

}  // namespace

// ---- Errors -------------------------------------------------------------------

std::uint32_t status_error_bit(std::int32_t status) {
    // Anything outside the table, 0 and positive statuses included, has no bit. For example, -5
    // reads entry 16, which is 0x20, the device error.
    if (status < -21 || status > -1) return 0;
    return kStatusErrorBits[status + 21];
}

// A status without a bit leaves both the flags and the last error as they were, so success never
// clears an earlier error. A null instance only passes the status through.
std::int32_t instance_set_error(std::int32_t status, ApiInstance* instance) {
    const std::uint32_t bit = status_error_bit(status);
    if (bit != 0 && instance != nullptr) instance_raise_error(instance, bit);
    return status;
}

// Bits pile up in error_flags, while last_error holds just the newest. The instance must not be
// null.
void instance_raise_error(ApiInstance* instance, std::uint32_t bit) {
    instance->error_flags |= bit;
    instance->last_error = bit;
}

// Callers test for null first, since busy is read straight away.
bool instance_refuses_busy(ApiInstance* instance) {
    if (instance->busy == 0) return false;
    instance_raise_error(instance, kApiErrBusy);
    return true;
}

// ---- Creation and deletion ----------------------------------------------------

ApiInstance* instance_create(std::uint32_t dialect, std::int32_t use_dialect) {
    void* memory = ralMemAlloc(sizeof(ApiInstance));
    if (memory == nullptr) return nullptr;
    std::memset(memory, 0, sizeof(ApiInstance));
    auto* instance = new (memory) ApiInstance();

    // A push sends what differs from the pushed copies, so starting these two at 1 makes a default
    // other than 1 count as changed.
    instance->pushed_end_pause = 1;
    instance->pushed_user_dictionaries = 1;
    instance->end_pause = default_get_param(kIpEndPause);
    instance->user_dictionaries = default_get_param(kIpUserDictionaries);
    instance->wide_band = 0;
    instance->pushed_wide_band = 0;

    instance->voice_table = static_cast<VoiceTable*>(ralMemAlloc(sizeof(VoiceTable)));
    if (instance->voice_table == nullptr) {
        release_parts(instance);
        return nullptr;
    }
    voice_table_build(instance->voice_table);

    instance->params[kIpOutputRate] = instance_default_param(kIpOutputRate);
    // The later parameter reset keeps index 9 instead of loading its process default, so the
    // choice has to be made here.
    if (use_dialect != 0) instance->params[kIpDialect] = static_cast<std::int32_t>(dialect);
    instance->params[kIpVoice] = instance_default_param(kIpVoice);

    ZPIHandle* handle = nullptr;
    if (cmd_create(&handle, dialect) != kZpiOk || handle == nullptr) {
        release_parts(instance);
        return nullptr;
    }
    // From here on a failure must also destroy the handle, hence release_with_handle below.
    instance->handle = handle;

    // Parameters come before the voice, because the active voice is picked from parameter 17. The
    // 0 skips the check for speaking.
    if (instance_reset_params(instance, 0) == 0 || instance_reset_voice(instance, 0) == 0) {
        release_with_handle(instance);
        return nullptr;
    }
    // The reset made the pushed voice a copy of the active one, so comparing them would show
    // nothing to send; the flags mark the voice and engine table as changed anyway.
    instance->voice_changed = 1;
    instance->engine_table_changed = 1;
    instance_fill_user_voices(instance);
    // The instance travels as an integer and comes back as the relay's last argument. A failed
    // registration leaves its error bit but does not stop creation.
    instance_set_error(cmd_register_callback(handle, &instance_callback_relay,
                                             reinterpret_cast<std::uintptr_t>(instance), 0, 0),
                       instance);

    // Device output first at the default rate, then at 11025, 8000 and
    // 16000 Hz.
    static constexpr std::int32_t kFallbackRates[3] = {1, 0, 3};
    // The loop tests opened before each try, so parameter 5 stays at the rate that worked.
    bool opened = instance_set_output_device(instance, 0) != 0;
    for (std::int32_t rate : kFallbackRates) {
        if (opened) break;
        instance->params[kIpOutputRate] = rate;
        opened = instance_set_output_device(instance, 0) != 0;
    }

    // Both pointers come from the handle, and release_parts does not free them.
    instance->code_converter = cmd_get_romanizer_host(handle);
    instance->filter_manager = cmd_get_filter_manager(handle);
    heteronym_filter_register(instance->filter_manager, handle);

    if (!opened) {
        release_with_handle(instance);
        return nullptr;
    }
    return instance;
}

// The flag 0 leaves parameter 9 to be read back from the command interface during the reset.
ApiInstance* instance_create_default() {
    return instance_create(static_cast<std::uint32_t>(default_get_param(kIpDialect)), 0);
}

ApiInstance* instance_create_for_dialect(std::uint32_t dialect) { return instance_create(dialect, 1); }

// The answer is 0 in every case, so a refusal shows only as the busy error. Setting busy before
// the teardown makes operations that check it refuse if they are called meanwhile, and it is never
// cleared because the memory goes away.
int instance_delete(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance->busy = 1;
    release_with_handle(instance);
    return 0;
}

// The relay reads both fields at each message, so a new pair applies from the next one. A null
// callback is allowed and means nobody is asked.
void instance_register_callback(ApiInstance* instance, ApiCallback callback, void* user_data) {
    if (instance == nullptr || instance_refuses_busy(instance)) return;
    instance->user_callback = callback;
    instance->user_data = user_data;
}

// ---- The filters' view ------------------------------------------------------------

FilterCommandHandle* ApiInstance::filterHandle() { return handle; }

FilterManager* ApiInstance::filterManager() { return filter_manager; }

std::int32_t ApiInstance::filterInstanceParam(int number) { return instance_get_param(this, number); }

void ApiInstance::filterPushChanged() { instance_push_changed(this); }

// Unlike instance_raise_error, the last error is given separately and need not match the bit; -1
// would be stored as 0xFFFFFFFF.
void ApiInstance::filterSetError(std::uint32_t bit, std::int32_t last) {
    error_flags |= bit;
    last_error = static_cast<std::uint32_t>(last);
}

// The dialect argument is ignored. Null text is passed with length 0, and the place, when given,
// is written whatever the answer, with null if the converter set nothing.
int ApiInstance::filterCodeconvToEngine(std::uint32_t, const char* text, const char** place) {
    char* converted = nullptr;
    const int answer =
        codeconv_to_engine(text, text != nullptr ? static_cast<std::int32_t>(std::strlen(text)) : 0, &converted);
    if (place != nullptr) *place = converted;
    return answer;
}

int ApiInstance::filterCodeconvFromEngine(std::uint32_t, const char* text, const char** place) {
    char* converted = nullptr;
    const int answer = codeconv_from_engine(
        text, text != nullptr ? static_cast<std::int32_t>(std::strlen(text)) : 0, &converted);
    if (place != nullptr) *place = converted;
    return answer;
}

}  // namespace lorvana
