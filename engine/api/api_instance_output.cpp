// Where a front-end API instance's audio goes: the audio device, the
// client's sample buffer, or phoneme output.
#include <cstdio>
#include <cstring>

#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"

namespace lorvana {
namespace {

// Passes the status through instance_set_error, and treats only a negative result as failure.
bool ok(ApiInstance* instance, std::int32_t status) { return instance_set_error(status, instance) >= 0; }

// 2 x samples in bytes, the sign bit of the sample count cleared.
std::int32_t buffer_bytes(std::int32_t samples) {
    // The mask comes before the doubling: 0x80000005 becomes 5 samples and then 10 bytes.
    const std::uint32_t count = static_cast<std::uint32_t>(samples) & 0x7FFFFFFFU;
    return static_cast<std::int32_t>(count * 2U);
}

}  // namespace

// There is one saved copy per instance, so a second save overwrites the first. Callers save right
// before they change the fields, and restore when opening fails.
void instance_save_output_name(ApiInstance* instance) {
    std::memcpy(instance->saved_output_name, instance->output_name, sizeof instance->output_name);
    instance->saved_output_buffer = instance->output_buffer;
    instance->saved_output_samples = instance->output_samples;
}

void instance_restore_output_name(ApiInstance* instance) {
    std::memcpy(instance->output_name, instance->saved_output_name, sizeof instance->output_name);
    instance->output_buffer = instance->saved_output_buffer;
    instance->output_samples = instance->saved_output_samples;
}

// Closes the output of the current mode, opens the device, and records the new mode last. The rate
// may be an index or Hz. There is no busy test here, so callers that already hold the busy state
// can use it.
int instance_open_device(ApiInstance* instance, std::int32_t rate, const std::int32_t devices[4]) {
    if (instance == nullptr) return 0;
    const std::uint32_t hz = output_rate_value(static_cast<std::uint32_t>(rate));
    if (rate < 0 || hz == 0) return 0;
    if (instance->output_mode == kOutputBuffer) {
        if (!ok(instance, cmd_set_audio_output(instance->handle, nullptr, 0, nullptr))) return 0;
        // Once the engine has let go of the client's buffer, the instance forgets it as well, so a
        // later push does not send the old pointer again.
        instance->output_buffer = nullptr;
        instance->output_samples = 0;
    } else if (instance->output_mode == kOutputPhonemes) {
        if (!ok(instance, cmd_set_phoneme_output(instance->handle, nullptr, 0))) return 0;
    }
    // The request points at output_name rather than holding a copy, so the name must be in place
    // before this call.
    DeviceRequest request{{0, static_cast<std::int32_t>(hz), 0},
                          instance->output_name,
                          {devices[0], devices[1], devices[2], devices[3]}};
    if (!ok(instance, cmd_set_output_device(instance->handle, &request))) return 0;
    instance->output_mode = kOutputDevice;
    return 1;
}

// Uses the buffer and sample count already stored in the instance, so these must be set
// beforehand, as instance_set_output_buffer does. In buffer mode nothing is closed first; the
// buffer is simply sent again with the new format.
int instance_open_buffer(ApiInstance* instance, std::int32_t rate) {
    if (instance == nullptr) return 0;
    const std::uint32_t hz = output_rate_value(static_cast<std::uint32_t>(rate));
    if (rate < 0 || hz == 0) return 0;
    if (instance->output_mode == kOutputDevice) {
        if (!ok(instance, cmd_close_audio_device(instance->handle))) return 0;
    } else if (instance->output_mode == kOutputPhonemes) {
        if (!ok(instance, cmd_set_phoneme_output(instance->handle, nullptr, 0))) return 0;
    }
    const OutputFormat format{0, static_cast<std::int32_t>(hz), 0};
    if (!ok(instance, cmd_set_audio_output(instance->handle, instance->output_buffer,
                                           buffer_bytes(instance->output_samples), &format))) {
        return 0;
    }
    instance->output_mode = kOutputBuffer;
    return 1;
}

// Closes the device or detaches the sample buffer before phoneme output is set. When phoneme
// output is already in force, only the new buffer and capacity are sent.
int instance_open_phoneme_output(ApiInstance* instance, std::int32_t capacity, char* buffer) {
    if (instance == nullptr) return 0;
    if (instance->output_mode == kOutputDevice) {
        if (!ok(instance, cmd_close_audio_device(instance->handle))) return 0;
    } else if (instance->output_mode == kOutputBuffer) {
        if (!ok(instance, cmd_set_audio_output(instance->handle, nullptr, 0, nullptr))) return 0;
    }
    if (!ok(instance, cmd_set_phoneme_output(instance->handle, buffer, capacity))) return 0;
    instance->output_mode = kOutputPhonemes;
    return 1;
}

int instance_set_output_device(ApiInstance* instance, std::int32_t device) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance_save_output_name(instance);
    // The device number travels as text, and a negative number becomes "0".
    std::snprintf(instance->output_name, sizeof instance->output_name, "%d", device < 0 ? 0 : device);
    std::int32_t* params = instance->params;
    if (instance_open_device(instance, params[kIpOutputRate], &params[kIpDevice0]) == 0) {
        instance_restore_output_name(instance);
        return 0;
    }
    // The copies are brought level with what was just opened; otherwise the next push would see a
    // difference and open the device again.
    instance->pushed_params[kIpOutputRate] = params[kIpOutputRate];
    for (std::int32_t i = kIpDevice0; i <= kIpDevice3; ++i) instance->pushed_params[i] = params[i];
    return 1;
}

int instance_set_output_buffer(ApiInstance* instance, std::int32_t samples, std::int16_t* buffer) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    // Buffer output needs a client callback, so without one the request gives 0 and changes
    // nothing.
    if (instance->user_callback == nullptr) return 0;
    // A null buffer or a count of 0 means a return to device 0 at the default rate.
    if (buffer == nullptr || samples == 0) {
        instance->params[kIpOutputRate] = instance_default_param(kIpOutputRate);
        return instance_set_output_device(instance, 0);
    }
    instance_save_output_name(instance);
    instance->output_buffer = buffer;
    instance->output_samples = samples;
    if (instance_open_buffer(instance, instance->params[kIpOutputRate]) == 0) {
        instance_restore_output_name(instance);
        return 0;
    }
    instance->pushed_params[kIpOutputRate] = instance->params[kIpOutputRate];
    return 1;
}

// Produces phonemes for the queued text, then returns to the output that was in force. It blocks
// until the engine has finished.
int instance_synthesize_output(ApiInstance* instance, std::int32_t capacity, char* buffer) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance->busy = 1;
    auto fail = [instance] {
        instance->busy = 0;
        return 0;
    };
    // Requires a client callback and the kIpQueued parameter at 1, and gives 0 without touching
    // the output when either is absent.
    if (instance->user_callback == nullptr || instance->params[kIpQueued] != 1) return fail();
    // Read before the switch, because instance_open_phoneme_output overwrites output_mode.
    const std::int32_t mode = instance->output_mode;
    if (instance_open_phoneme_output(instance, capacity, buffer) == 0) return fail();
    if (instance_flush_queue(instance) == 0) return fail();
    if (!ok(instance, cmd_synthesize(instance->handle))) return fail();
    // Calls the command interface directly, since instance_wait would refuse the busy instance.
    // The wait must finish before the output is switched back, or the phoneme buffer could be
    // detached during synthesis.
    if (!ok(instance, cmd_wait(instance->handle))) return fail();
    std::int32_t* params = instance->params;
    // Stays 1 when phoneme output was already the mode, as there is then nothing to reopen.
    int reopened = 1;
    if (mode == kOutputDevice) {
        reopened = instance_open_device(instance, params[kIpOutputRate], &params[kIpDevice0]);
    } else if (mode == kOutputBuffer) {
        reopened = instance_open_buffer(instance, params[kIpOutputRate]);
    }
    if (reopened == 0) return fail();
    instance->pushed_params[kIpOutputRate] = params[kIpOutputRate];
    instance->busy = 0;
    return 1;
}

}  // namespace lorvana
