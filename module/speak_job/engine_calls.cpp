#include "module/speak_job/engine_calls.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "module/speak_job/scripted_engine.h"

namespace lorvana {
namespace {

constexpr EngineCalls kEngineCalls{
    engine_seam::engine_global_init,         engine_seam::instance_create_for_dialect,
    engine_seam::instance_register_callback, engine_seam::instance_set_output_buffer,
    engine_seam::instance_set_param,         engine_seam::voice_copy,
    engine_seam::voice_set_param,            engine_seam::instance_delete,
    engine_seam::instance_add_text,          engine_seam::instance_insert_index,
    engine_seam::instance_synchronize,       engine_seam::instance_is_speaking,
    engine_seam::instance_reset,             engine_seam::instance_restore_defaults,
    engine_seam::instance_wait_for_output,
};

#ifdef LORVANA_TEST_HOOKS
// Variants of the scripted engine, for the job's failure paths and for
// its output when the engine has several buffers ready:
//   "roteiro-sem-fim"      a request never reports its end (it speaks while
//                          not reset, even once everything was delivered);
//   "roteiro-sincronia-N"  the first N synchronisations take the input and
//                          then answer failure, as an engine that started
//                          a request but could not queue its end;
//   "roteiro-lote-N"       each speaking test delivers up to N buffers, as
//                          the engine hands over the blocks it has ready;
//   "roteiro-parada-N"     a reset takes N ms, as an instance whose worker
//                          is busy with the buffer in hand.
// Main thread only.
struct FaultyScript {
    bool never_ends = false;
    long failed_syncs_left = 0;
    bool request_open = false;
    long buffers_per_test = 1;
    long reset_ms = 0;
};

FaultyScript& faulty() {
    static FaultyScript script;
    return script;
}

int faulty_synchronize(engine_seam::ApiInstance* instance) {
    const int answer = scripted_engine_calls().instance_synchronize(instance);
    if (answer != 0) faulty().request_open = true;
    if (answer == 0 || faulty().failed_syncs_left == 0) return answer;
    --faulty().failed_syncs_left;
    return 0;
}

int faulty_is_speaking(engine_seam::ApiInstance* instance) {
    bool speaking = false;
    for (long n = 0; n < faulty().buffers_per_test; ++n) {
        speaking = scripted_engine_calls().instance_is_speaking(instance) != 0;
        if (!speaking) break;
    }
    if (speaking) return 1;
    return faulty().never_ends && faulty().request_open ? 1 : 0;
}

int faulty_reset(engine_seam::ApiInstance* instance) {
    faulty().request_open = false;
    if (faulty().reset_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faulty().reset_ms));
    return scripted_engine_calls().instance_reset(instance);
}

int faulty_restore_defaults(engine_seam::ApiInstance* instance) {
    faulty().request_open = false;
    return scripted_engine_calls().instance_restore_defaults(instance);
}

const EngineCalls* faulty_calls(const char* variant) {
    static constexpr char kSyncFailures[] = "-sincronia-";
    static constexpr char kBatches[] = "-lote-";
    static constexpr char kSlowReset[] = "-parada-";
    if (std::strcmp(variant, "-sem-fim") == 0) {
        faulty().never_ends = true;
    } else if (std::strncmp(variant, kSyncFailures, sizeof kSyncFailures - 1) == 0) {
        faulty().failed_syncs_left = std::strtol(variant + sizeof kSyncFailures - 1, nullptr, 10);
    } else if (std::strncmp(variant, kBatches, sizeof kBatches - 1) == 0) {
        const long n = std::strtol(variant + sizeof kBatches - 1, nullptr, 10);
        if (n < 1) return nullptr;
        faulty().buffers_per_test = n;
    } else if (std::strncmp(variant, kSlowReset, sizeof kSlowReset - 1) == 0) {
        const long ms = std::strtol(variant + sizeof kSlowReset - 1, nullptr, 10);
        if (ms < 1) return nullptr;
        faulty().reset_ms = ms;
    } else {
        return nullptr;
    }
    static EngineCalls calls = scripted_engine_calls();
    calls.instance_synchronize = faulty_synchronize;
    calls.instance_is_speaking = faulty_is_speaking;
    calls.instance_reset = faulty_reset;
    calls.instance_restore_defaults = faulty_restore_defaults;
    return &calls;
}
#endif

const EngineCalls* select_calls() {
#ifdef LORVANA_TEST_HOOKS
    static constexpr char kScripted[] = "roteiro";
    const char* name = std::getenv("LORVANA_TEST_ENGINE");
    if (name && std::strcmp(name, kScripted) == 0) return &scripted_engine_calls();
    if (name && std::strncmp(name, kScripted, sizeof kScripted - 1) == 0) {
        if (const EngineCalls* calls = faulty_calls(name + sizeof kScripted - 1)) return calls;
    }
#endif
    return &kEngineCalls;
}

}  // namespace

const EngineCalls& engine() {
    static const EngineCalls* const calls = select_calls();
    return *calls;
}

}  // namespace lorvana
