// Stopping, waiting, polling and restoring a front-end API instance, and
// the one-shot speak operations.
#include <cstring>

#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"
#include "filters/added_text.h"

namespace lorvana {
namespace {

constexpr char kTestPhrase[] = "1 2 3.";

}  // namespace

// Stops the engine and drops the queued text. The voice_changed mark makes the next
// instance_push_changed a forced push, and it is set only when the stop succeeded. A busy or null
// instance gives 0 with nothing stopped.
int instance_reset(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance->busy = 1;
    instance_free_queue(instance);
    const std::int32_t status = instance_set_error(cmd_stop(instance->handle), instance);
    if (status == kZpiOk) instance->voice_changed = 1;
    instance->busy = 0;
    return status == kZpiOk ? 1 : 0;
}

// States 1 and 3 count as speaking and give 1; other states and error statuses give 0. A status of
// kZpiCallbackRefused also stops the instance before the answer 0.
int instance_is_speaking(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance->busy = 1;
    const std::int32_t state = instance_set_error(cmd_query_state(instance->handle), instance);
    // The reset refuses while busy: busy goes first, or a refused message
    // would never stop the instance.
    instance->busy = 0;
    if (state == kZpiCallbackRefused) {
        instance_reset(instance);
        return 0;
    }
    return state == 1 || state == 3 ? 1 : 0;
}

// Tests the busy field directly instead of going through instance_refuses_busy. Only an answer of
// exactly 1 from the command interface counts as output.
int instance_wait_for_output(ApiInstance* instance, std::int32_t limit_ms) {
    if (instance == nullptr || instance->busy != 0) return 0;
    return cmd_wait_for_output(instance->handle, limit_ms) == 1 ? 1 : 0;
}

int instance_wait(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance->busy = 1;
    const std::int32_t state = instance_set_error(cmd_wait(instance->handle), instance);
    instance->busy = 0;
    // State 1 means the wait ended through a stop, so it is raised as kApiErrStopped and gives 0.
    if (state == 1) {
        instance_raise_error(instance, kApiErrStopped);
        return 0;
    }
    if (state == kZpiCallbackRefused) instance_reset(instance);
    return state != 1 && state != kZpiNoMemory ? 1 : 0;
}

int instance_set_pause(ApiInstance* instance, std::int32_t flag) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    return instance_set_error(cmd_set_pause(instance->handle, flag), instance) >= 0 ? 1 : 0;
}

int instance_restore_defaults(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance->busy = 1;
    // Every failure after this point must leave through here, because an instance left busy would
    // refuse its later calls.
    auto fail = [instance] {
        instance->busy = 0;
        return 0;
    };
    const auto dialect = static_cast<std::uint32_t>(default_get_param(kIpDialect));
    // The dialect goes to the engine before the parameter reset, since instance_reset_params reads
    // the dialect back from the engine and would otherwise pick up the previous one.
    if (instance_set_error(cmd_set_dialect(instance->handle, dialect), instance) != kZpiOk) return fail();
    instance->wide_band = 0;
    instance->end_pause = default_get_param(kIpEndPause);
    instance->user_dictionaries = default_get_param(kIpUserDictionaries);
    instance_free_queue(instance);
    // The 0 given to instance_reset_params skips its speaking check, which calls
    // instance_is_speaking and would be refused while busy is set.
    if (instance_reset_params(instance, 0) == 0 || instance_reset_voice(instance, 0) == 0) return fail();
    instance->voice_changed = 1;
    instance->engine_table_changed = 1;
    instance_fill_user_voices(instance);

    // Device output at the rate in force, then at 11025 and 8000 Hz. The
    // instance is busy here, so the device is opened directly.
    std::int32_t* params = instance->params;
    // These are rate indices, not Hz: output_rate_value turns 1 into 11025 and 0 into 8000.
    static constexpr std::int32_t kRetryRates[2] = {1, 0};
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        if (attempt > 0) params[kIpOutputRate] = kRetryRates[attempt - 1];
        // The name is saved on each attempt before "0" overwrites it, so a failed open can put the
        // earlier name and buffer fields back.
        instance_save_output_name(instance);
        std::strcpy(instance->output_name, "0");
        opened = instance_open_device(instance, params[kIpOutputRate], &params[kIpDevice0]) != 0;
        if (!opened) instance_restore_output_name(instance);
    }
    if (!opened) return fail();
    instance->error_flags = 0;
    instance->last_error = 0;
    instance->busy = 0;
    return 1;
}

// Stays out of the busy state itself, because instance_reset and instance_synchronize both refuse
// a busy instance. It requests the synthesis and returns without waiting for the speech to end.
int instance_test_phrase(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    const char* phrase = kTestPhrase;
    // Dialect codes such as 0x60800 and 0x80800 carry this bit; for them the phrase is converted
    // before it is added.
    if ((instance->params[kIpDialect] & 0x800) != 0) {
        const char* converted = nullptr;
        if (text_from_engine_charset(instance, kTestPhrase, &converted) != 0 || converted == nullptr) return 0;
        phrase = converted;
    }
    if (instance_reset(instance) == 0) return 0;
    if (voice_copy(instance, 1, 0) == 0) return 0;
    if (instance_add_text(instance, phrase) == 0) return 0;
    return instance_synchronize(instance);
}

// Accepts a null instance, so callers can pass the result of the creation straight in. The wait
// comes before the delete, so the instance is not removed while its text is still being spoken.
int speak_text_once(ApiInstance* instance, const char* text, std::int32_t annotated) {
    if (instance == nullptr) return 0;
    if (annotated != 0) instance->params[kIpAnnotated] = 1;
    if (instance_add_text(instance, text) == 0 || instance_synchronize(instance) == 0 ||
        instance_wait(instance) == 0) {
        return 0;
    }
    instance_delete(instance);
    return 1;
}

// With no default dialect set, default_get_param supplies the first registered language, or 0 when
// none is registered.
int speak_text(const char* text, std::int32_t annotated) {
    return speak_text_once(
        instance_create_for_dialect(static_cast<std::uint32_t>(default_get_param(kIpDialect))), text, annotated);
}

int speak_text_dialect(const char* text, std::int32_t annotated, std::uint32_t dialect) {
    return speak_text_once(instance_create_for_dialect(dialect), text, annotated);
}

}  // namespace lorvana
