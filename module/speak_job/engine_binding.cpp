// The module's engine calls, forwarded to the engine's front-end API layer.
// The module's instance wraps the engine's, so that the module's callback
// receives the instance it registered with.
#include <new>

#include "engine/api/api_instance.h"
#include "engine/text_queue/text_queue.h"
#include "module/speak_job/engine_seam.h"

namespace lorvana::engine_seam {

// Owns the engine's instance from creation until instance_delete. The callback and its user
// pointer are kept here because the engine's single user slot carries the wrapper itself.
struct ApiInstance {
    lorvana::ApiInstance* engine;
    UserCallback callback;
    void* user;
};

namespace {

// Recovers the wrapper from the user pointer, ignores the engine's own handle and passes the
// callback's answer back unchanged. It needs no null check because it is registered only together
// with a callback.
std::int32_t forward_callback(ZPIHandle*, std::int32_t type, std::uint32_t value, void* user) {
    auto* instance = static_cast<ApiInstance*>(user);
    return instance->callback(instance, type, value, instance->user);
}

}  // namespace

// The lorvana:: qualifier is essential: the bare name would find this function and recurse without
// end.
int engine_global_init() { return lorvana::engine_global_init(); }

ApiInstance* instance_create_for_dialect(std::uint32_t dialect) {
    lorvana::ApiInstance* engine = lorvana::instance_create_for_dialect(dialect);
    if (engine == nullptr) return nullptr;
    auto* instance = new (std::nothrow) ApiInstance{engine, nullptr, nullptr};
    // Without a wrapper nobody could reach the engine's instance again, so it is deleted here and
    // the caller gets null.
    if (instance == nullptr) lorvana::instance_delete(engine);
    return instance;
}

void instance_register_callback(ApiInstance* instance, UserCallback callback, void* user) {
    if (instance == nullptr) return;
    instance->callback = callback;
    instance->user = user;
    // Comes after both fields are stored, so that a callback sees the new pair. A null callback is
    // passed on as null, which keeps forward_callback from calling through an empty pointer.
    lorvana::instance_register_callback(instance->engine, callback != nullptr ? &forward_callback : nullptr,
                                        instance);
}

int instance_set_output_buffer(ApiInstance* instance, std::int32_t samples, std::int16_t* buffer) {
    return instance == nullptr ? 0 : lorvana::instance_set_output_buffer(instance->engine, samples, buffer);
}

// A null instance answers -1 here and in voice_set_param, where most other calls answer 0.
std::int32_t instance_set_param(ApiInstance* instance, std::int32_t index, std::int32_t value) {
    return instance == nullptr ? -1 : lorvana::instance_set_param(instance->engine, index, value);
}

int voice_copy(ApiInstance* instance, std::int32_t from, std::int32_t to) {
    return instance == nullptr ? 0 : lorvana::voice_copy(instance->engine, from, to);
}

std::int32_t voice_set_param(ApiInstance* instance, std::int32_t voice, std::int32_t parameter,
                             std::int32_t value) {
    return instance == nullptr ? -1 : lorvana::voice_set_param(instance->engine, voice, parameter, value);
}

int instance_add_text(ApiInstance* instance, const char* text) {
    return instance == nullptr ? 0 : lorvana::instance_add_text(instance->engine, text);
}

// The engine's text queue does not take index marks yet: a mark is
// answered as taken and reaches no engine, so no "700" event comes for it.
int instance_insert_index(ApiInstance* instance, std::uint32_t value) {
    // A null instance answers 1, unlike the neighbouring calls; otherwise the engine's own answer
    // is returned.
    return instance == nullptr ? 1 : lorvana::instance_insert_index(instance->engine, value);
}

int instance_synchronize(ApiInstance* instance) {
    return instance == nullptr ? 0 : lorvana::instance_synchronize(instance->engine);
}

// The registered callback runs inside this call, so the wrapper must stay alive until it returns.
int instance_is_speaking(ApiInstance* instance) {
    return instance == nullptr ? 0 : lorvana::instance_is_speaking(instance->engine);
}

int instance_wait_for_output(ApiInstance* instance, std::int32_t limit_ms) {
    return instance == nullptr ? 0 : lorvana::instance_wait_for_output(instance->engine, limit_ms);
}

int instance_reset(ApiInstance* instance) {
    return instance == nullptr ? 0 : lorvana::instance_reset(instance->engine);
}

int instance_restore_defaults(ApiInstance* instance) {
    return instance == nullptr ? 0 : lorvana::instance_restore_defaults(instance->engine);
}

// The engine goes first because it may still hold the wrapper as its user pointer. The answer is 0
// in either case, and the pointer is invalid afterwards.
int instance_delete(ApiInstance* instance) {
    if (instance == nullptr) return 0;
    lorvana::instance_delete(instance->engine);
    delete instance;
    return 0;
}

}  // namespace lorvana::engine_seam
