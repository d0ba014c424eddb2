// The push: a front-end API instance's settings sent to the command
// interface, only what differs from the copies last sent unless forced.
#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"
#include "engine/language/language_registry.h"

namespace lorvana {
namespace {

// Forced pushes re-send every setting only for a language that does not
// keep its settings (or none registered).
bool force_all(const ApiInstance* instance, std::int32_t force) {
    if (force == 0) return false;
    const LanguageRecord* record = language_record_find(static_cast<std::uint32_t>(instance->params[kIpDialect]));
    return record == nullptr || record->changed_only_flag == 0;
}

// Kind 0 carries instance parameters and kind 1 carries voice parameters. The index is the command
// interface's code, which need not equal the position in params.
std::int32_t send(ApiInstance* instance, std::int32_t kind, std::int32_t index, std::int32_t value) {
    return instance_set_error(cmd_set_param(instance->handle, kind, index, value), instance);
}

// Sends `value` when it differs from *pushed or `always`; the copy follows
// a successful send. False on a failing status.
bool send_changed(ApiInstance* instance, std::int32_t index, std::int32_t value, std::int32_t* pushed,
                  bool always) {
    if (!always && value == *pushed) return true;
    if (send(instance, 0, index, value) != kZpiOk) return false;
    *pushed = value;
    return true;
}

}  // namespace

// Sends the parameters first and then the active voice. The force mark is cleared only after both
// succeeded, so a failed push is forced again next time.
int instance_push_changed(ApiInstance* instance) {
    if (instance == nullptr) return 0;
    const std::int32_t force = instance->voice_changed;
    std::int32_t params[kInstanceParamCount];
    for (std::int32_t i = 0; i < kInstanceParamCount; ++i) params[i] = instance->params[i];
    if (instance_push_params(instance, force, params) == 0) return 0;
    if (instance_push_voice_params(instance, force, instance->active_voice) == 0) return 0;
    if (force != 0) instance->voice_changed = 0;
    return 1;
}

int instance_push_params(ApiInstance* instance, std::int32_t force, const std::int32_t* p) {
    if (instance == nullptr || p == nullptr) return 0;
    std::int32_t* pushed = instance->pushed_params;
    // Kept apart from force: a forced push for a language that keeps its settings still reopens
    // the output and sends the dialect, while the other parameters go out only where they differ.
    const bool all = force_all(instance, force);

    // A forced push reopens the output even when the rate and devices are unchanged.
    bool output_changed = force != 0 || p[kIpOutputRate] != pushed[kIpOutputRate];
    for (std::int32_t i = kIpDevice0; i <= kIpDevice3; ++i) output_changed = output_changed || p[i] != pushed[i];
    if (output_changed) {
        if (instance->output_mode == kOutputDevice) {
            // A failed open does not end the push. The copies keep their old values, so a
            // difference that caused this attempt is still there for the next one.
            if (instance_open_device(instance, instance->params[kIpOutputRate], &instance->params[kIpDevice0]) != 0) {
                pushed[kIpOutputRate] = p[kIpOutputRate];
                for (std::int32_t i = kIpDevice0; i <= kIpDevice3; ++i) pushed[i] = p[i];
            }
        } else if (instance->output_mode == kOutputBuffer) {
            if (instance_open_buffer(instance, p[kIpOutputRate]) != 0) pushed[kIpOutputRate] = p[kIpOutputRate];
        }
    }

    if (instance->engine_table_changed != 0) {
        instance_push_engine_params(instance);
        instance->engine_table_changed = 0;
    }

    // These three are sent only when they differ, even in a forced push.
    if (!send_changed(instance, 21, instance->wide_band, &instance->pushed_wide_band, false)) return 0;
    if (!send_changed(instance, 22, instance->end_pause, &instance->pushed_end_pause, false)) return 0;
    if (!send_changed(instance, 23, instance->user_dictionaries, &instance->pushed_user_dictionaries, false)) {
        return 0;
    }

    bool language_changed = false;
    if (force != 0 || p[kIpDialect] != pushed[kIpDialect]) {
        // Kept before the copy is overwritten, because the language comparison below needs the
        // earlier dialect.
        const std::int32_t old = pushed[kIpDialect];
        if (send(instance, 0, 2, p[kIpDialect]) != kZpiOk) return 0;
        pushed[kIpDialect] = p[kIpDialect];
        // Compares bits 16 to 23, which hold the language part of the code. From 0x60000 to
        // 0x60100 both give 6, so only the dialect changed; from 0x60000 to 0x80000 gives 6 and 8,
        // a change of language.
        language_changed = ((old >> 16) & 0xFF) != ((p[kIpDialect] >> 16) & 0xFF);
    }

    struct Pushed {
        std::int32_t param;
        std::int32_t code;
    };
    // Pairs each position in params with its command code, and the array order is the sending
    // order. The dialect copy is already level here, so the dialect goes out again only when
    // everything is sent.
    static constexpr Pushed kOrder[] = {{kIpVoice, 16}, {kIpTextMode, 0}, {kIpDa, 3},     {kIpPp, 13},
                                        {kIpControl, 4}, {kIpDialect, 2}, {kIpTy, 1}};
    for (const Pushed& item : kOrder) {
        if (!send_changed(instance, item.code, p[item.param], &pushed[item.param], all)) return 0;
    }
    // Sent again after a change of language or in any forced push, even if the value itself is the
    // same.
    if (!send_changed(instance, 14, p[kIpParam14], &pushed[kIpParam14], force != 0 || language_changed)) return 0;
    return 1;
}

// The voice arrives by value, so the caller's slot is not altered. Voice parameter i is sent under
// code 5 + i, so the first is code 5 and the third is code 7.
int instance_push_voice_params(ApiInstance* instance, std::int32_t force, VoiceSlot voice) {
    if (instance == nullptr) return 0;
    const bool all = force_all(instance, force);
    for (std::int32_t i = 0; i < kVoiceParamCount; ++i) {
        std::int32_t& pushed = instance->pushed_voice.params[i];
        if (!all && voice.params[i] == pushed) continue;
        const std::int32_t status = send(instance, 1, 5 + i, voice.params[i]);
        pushed = voice.params[i];
        if (status != kZpiOk) return 0;
    }
    return 1;
}

// Sends the current parameters without comparing them and without updating the pushed copies. A
// parameter that differs from its copy is therefore sent once more by the ordinary push that
// follows. It stops at the first failure.
int instance_push_engine_params(ApiInstance* instance) {
    if (instance == nullptr) return 0;
    struct Pushed {
        std::int32_t param;
        std::int32_t code;
    };
    static constexpr Pushed kOrder[] = {{kIpTextMode, 0}, {kIpDa, 3}, {kIpControl, 4},
                                        {kIpTy, 1},       {kIpPp, 13}, {kIpParam14, 14}};
    for (const Pushed& item : kOrder) {
        if (send(instance, 0, item.code, instance->params[item.param]) != kZpiOk) return 0;
    }
    return 1;
}

}  // namespace lorvana
