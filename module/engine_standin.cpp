// Stand-in for the engine's front-end API layer until the engine is in the
// tree: an instance that keeps its parameters, accepts every call and never
// speaks (it never calls the callback).
#include <cstdlib>

#include "module/engine_seam.h"

namespace lorvana::engine_seam {

struct ApiInstance {
    UserCallback callback;
    void* user;
    std::int16_t* buffer;
    std::int32_t buffer_samples;
    std::int32_t params[35];
};

int engine_global_init() { return 1; }

ApiInstance* instance_create_for_dialect(std::uint32_t dialect) {
    if (dialect != 0x70000) return nullptr;  // the one built-in dialect
    return static_cast<ApiInstance*>(std::calloc(1, sizeof(ApiInstance)));
}

void instance_register_callback(ApiInstance* instance, UserCallback callback, void* user) {
    if (!instance) return;
    instance->callback = callback;
    instance->user = user;
}

int instance_set_output_buffer(ApiInstance* instance, std::int32_t samples, std::int16_t* buffer) {
    if (!instance || !instance->callback) return 0;
    instance->buffer = buffer;
    instance->buffer_samples = samples;
    return 1;
}

std::int32_t instance_set_param(ApiInstance* instance, std::int32_t index, std::int32_t value) {
    if (!instance || index < 0 || index >= 35) return -1;
    const std::int32_t old = instance->params[index];
    instance->params[index] = value;
    return old;
}

int voice_copy(ApiInstance* instance, std::int32_t from, std::int32_t to) {
    return instance && from >= 0 && from <= 16 && to >= 0 && to <= 16 ? 1 : 0;
}

std::int32_t voice_set_param(ApiInstance* instance, std::int32_t voice, std::int32_t parameter,
                             std::int32_t value) {
    if (!instance || (voice != 0 && (voice < 9 || voice > 16)) || parameter < 0 || parameter > 7 ||
        value < 0 || value > 250) {
        return -1;
    }
    return 0;
}

// The stand-in takes every text and speaks none of it.
int instance_add_text(ApiInstance* instance, const char*) { return instance ? 1 : 0; }

int instance_insert_index(ApiInstance*, std::uint32_t) { return 1; }

int instance_synchronize(ApiInstance* instance) { return instance ? 1 : 0; }

int instance_is_speaking(ApiInstance*) { return 0; }

int instance_reset(ApiInstance* instance) { return instance ? 1 : 0; }

int instance_restore_defaults(ApiInstance* instance) {
    if (!instance) return 0;
    instance->buffer = nullptr;  // device output again
    instance->buffer_samples = 0;
    return 1;
}

int instance_delete(ApiInstance* instance) {
    std::free(instance);
    return 0;
}

}  // namespace lorvana::engine_seam
