// The engine calls the module makes, gathered in one table so that a test
// build can put a scripted engine behind them (LORVANA_TEST_ENGINE, read
// once). Every other build, and a test build without that variable, calls
// the engine's front-end API (module/speak_job/engine_seam.h) itself.
//
// Threads: main thread only (the module runs every engine call there).
#pragma once

#include <cstdint>

#include "module/speak_job/engine_seam.h"

namespace lorvana {

// The calls of module/speak_job/engine_seam.h, by the same names.
struct EngineCalls {
    int (*engine_global_init)();
    engine_seam::ApiInstance* (*instance_create_for_dialect)(std::uint32_t dialect);
    void (*instance_register_callback)(engine_seam::ApiInstance* instance,
                                       engine_seam::UserCallback callback, void* user);
    int (*instance_set_output_buffer)(engine_seam::ApiInstance* instance, std::int32_t samples,
                                      std::int16_t* buffer);
    std::int32_t (*instance_set_param)(engine_seam::ApiInstance* instance, std::int32_t index,
                                       std::int32_t value);
    int (*voice_copy)(engine_seam::ApiInstance* instance, std::int32_t from, std::int32_t to);
    std::int32_t (*voice_set_param)(engine_seam::ApiInstance* instance, std::int32_t voice,
                                    std::int32_t parameter, std::int32_t value);
    int (*instance_delete)(engine_seam::ApiInstance* instance);
    int (*instance_add_text)(engine_seam::ApiInstance* instance, const char* text);
    int (*instance_insert_index)(engine_seam::ApiInstance* instance, std::uint32_t value);
    int (*instance_synchronize)(engine_seam::ApiInstance* instance);
    int (*instance_is_speaking)(engine_seam::ApiInstance* instance);
    int (*instance_reset)(engine_seam::ApiInstance* instance);
    int (*instance_restore_defaults)(engine_seam::ApiInstance* instance);
    int (*instance_wait_for_output)(engine_seam::ApiInstance* instance, std::int32_t limit_ms);
};

// The table in force: the engine's, or in a test build with
// LORVANA_TEST_ENGINE=roteiro the scripted engine's ("roteiro-sem-fim",
// "roteiro-sincronia-N", "roteiro-lote-N" and "roteiro-parada-N": variants
// of it, engine_calls.cpp).
const EngineCalls& engine();

}  // namespace lorvana
