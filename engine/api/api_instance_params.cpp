// The instance parameters of a front-end API instance: reading, setting
// (client side only) and the reset to the process defaults.
#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"

namespace lorvana {
namespace {

// For settings kept outside the params array. It accepts 0 to high inclusive and returns the
// previous value; a refused value gives -1 and leaves the place as it was.
std::int32_t set_instance_only(std::int32_t* place, std::int32_t high, std::int32_t value) {
    if (value < 0 || value > high) return -1;
    const std::int32_t old = *place;
    *place = value;
    return old;
}

}  // namespace

// Has no busy test, so parameters can be read during an operation. The answer -1 stands for a null
// instance, an unknown index, or a parameter that cannot be read.
std::int32_t instance_get_param(ApiInstance* instance, std::int32_t index) {
    if (instance == nullptr) return -1;
    switch (index) {
    case kIpWideBand: return instance->wide_band;
    case kIpEndPause: return instance->end_pause;
    case kIpUserDictionaries: return instance->user_dictionaries;
    case kIpPp:
    case kIpVoice: return -1;
    // Stored inverted, so a stored 0 is reported as 1.
    case kIpDa: return instance->params[kIpDa] == 0 ? 1 : 0;
    default: break;
    }
    if (index < 0 || index > kIpDevice3) return -1;
    return instance->params[index];
}

// Most settings are only stored here and reach the engine with the next push. The output rate and
// the device numbers act at once when they concern the open output.
std::int32_t instance_set_param(ApiInstance* instance, std::int32_t index, std::int32_t value) {
    if (instance == nullptr || instance_refuses_busy(instance)) return -1;
    switch (index) {
    case kIpWideBand: return set_instance_only(&instance->wide_band, 1, value);
    case kIpEndPause: return set_instance_only(&instance->end_pause, 2, value);
    case kIpUserDictionaries: return set_instance_only(&instance->user_dictionaries, 1, value);
    default: break;
    }
    if (index == kIpPp || index < 0 || index > kIpDevice3) return -1;
    if (!instance_param_in_range(index, value)) return -1;
    std::int32_t* params = instance->params;
    const std::int32_t old = params[index];
    switch (index) {
    case kIpDialect:
        if (dialect_available(static_cast<std::uint32_t>(value)) == 0) return -1;
        params[kIpDialect] = value;
        return old;
    case kIpDa:
        params[kIpDa] = value == 1 ? 0 : 1;
        return old == 1 ? 0 : 1;
    // The output is reopened with the new rate before the rate is stored, so a refused rate leaves
    // the old parameter in place. In phoneme mode the rate is only stored.
    case kIpOutputRate: {
        int reopened = 1;
        if (instance->output_mode == kOutputDevice) {
            reopened = instance_open_device(instance, value, &params[kIpDevice0]);
        } else if (instance->output_mode == kOutputBuffer) {
            reopened = instance_open_buffer(instance, value);
        }
        if (reopened == 0) return -1;
        params[kIpOutputRate] = value;
        return old;
    }
    case kIpDevice0:
    case kIpDevice1:
    case kIpDevice2:
    case kIpDevice3: {
        // The change is tried on a copy, so the parameter stays as it was if the device will not
        // open. For kIpDevice2 the replaced element is number 2.
        std::int32_t devices[4] = {params[kIpDevice0], params[kIpDevice1], params[kIpDevice2], params[kIpDevice3]};
        devices[index - kIpDevice0] = value;
        if (instance->output_mode == kOutputDevice &&
            instance_open_device(instance, params[kIpOutputRate], devices) == 0) {
            return -1;
        }
        params[index] = value;
        // A device change answers 0 on success, not the previous number.
        return 0;
    }
    default:
        params[index] = value;
        return old;
    }
}

int instance_reset_params(ApiInstance* instance, std::int32_t check_speaking) {
    if (instance == nullptr) return 0;
    if (check_speaking != 0 && instance_is_speaking(instance) == 1) {
        instance_raise_error(instance, kApiErrSpeaking);
        return 0;
    }
    // Indices 4, 6 and 9 are absent, so this loop leaves them alone.
    static constexpr std::int32_t kReset[] = {0, 1, 2, 3, 5, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17};
    for (std::int32_t index : kReset) instance->params[index] = instance_default_param(index);
    std::int32_t dialect = 0;
    // The dialect comes from the engine rather than from the defaults. Code 2 is the one under
    // which the push sends kIpDialect.
    const std::int32_t status = instance_set_error(cmd_get_param(instance->handle, 0, 2, &dialect), instance);
    if (status != kZpiOk) {
        instance_raise_error(instance, kApiErrArgument);
        return 0;
    }
    instance->params[kIpDialect] = dialect;
    // With the copies equal to the parameters, an unforced push finds nothing to send among them
    // until one is changed.
    for (std::int32_t i = 0; i < kInstanceParamCount; ++i) instance->pushed_params[i] = instance->params[i];
    return 1;
}

}  // namespace lorvana
