/*
 * Gives callers one table of engine entry points, reached through engine(), which picks the table
 * on its first call and returns the same one from then on, so a later change of the environment
 * has no effect.
 */
#include "module/engine_calls.h"

#include <cstdlib>
#include <cstring>

#include "module/scripted_engine.h"

namespace lorvana {
namespace {

// Entries are matched to the members of EngineCalls by position alone, so both must keep the same
// order.
constexpr EngineCalls kEngineCalls{
    engine_seam::engine_global_init,         engine_seam::instance_create_for_dialect,
    engine_seam::instance_register_callback, engine_seam::instance_set_output_buffer,
    engine_seam::instance_set_param,         engine_seam::voice_copy,
    engine_seam::voice_set_param,            engine_seam::instance_delete,
    engine_seam::instance_add_text,          engine_seam::instance_insert_index,
    engine_seam::instance_synchronize,       engine_seam::instance_is_speaking,
    engine_seam::instance_reset,             engine_seam::instance_restore_defaults,
};

const EngineCalls* select_calls() {
#ifdef LORVANA_TEST_HOOKS
    const char* name = std::getenv("LORVANA_TEST_ENGINE");
    if (name && std::strcmp(name, "roteiro") == 0) return &scripted_engine_calls();
#endif
    return &kEngineCalls;
}

}  // namespace

const EngineCalls& engine() {
    static const EngineCalls* const calls = select_calls();
    return *calls;
}

}  // namespace lorvana
