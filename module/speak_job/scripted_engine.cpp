/*
 * Stands in for the speech engine with a deterministic one that turns text bytes into recognisable
 * samples. Text and marks enter a queue, scripted_synchronize moves them to the script, and each
 * scripted_is_speaking call lets deliver_next consume some of it and call the client back. A
 * callback has to be registered before an output buffer is accepted. The busy flag makes calls
 * that would change the instance refuse while a callback is running.
 */
#include "module/speak_job/scripted_engine.h"

#ifdef LORVANA_TEST_HOOKS

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace lorvana {
namespace {

using engine_seam::ApiInstance;

struct ScriptItem {
    bool is_mark;
    std::string text;  // a text's engine bytes
    std::uint32_t mark;
};

// Handed to the module as an engine_seam::ApiInstance, which stays opaque.
struct ScriptedInstance {
    // Registration outlives both a reset and a restore of the defaults.
    engine_seam::UserCallback callback = nullptr;
    void* user = nullptr;
    std::int16_t* buffer = nullptr;  // null: device output, nothing is delivered
    std::int32_t buffer_samples = 0;
    std::int32_t params[35] = {};
    std::int32_t voice[8] = {};
    std::vector<ScriptItem> queue;  // waiting for the synchronisation
    std::deque<ScriptItem> script;  // being spoken
    // byte and sample together record where the first text was broken off when a buffer filled up,
    // so the next speaking test resumes in the middle of a byte if need be.
    std::size_t byte = 0;           // in the script's first text
    int sample = 0;                 // of that byte
    std::int32_t fill = 0;          // samples in the buffer
    bool busy = false;              // inside a speaking test
};

// The handle is never read as an ApiInstance here; it is only cast back to the type it was made
// from.
ScriptedInstance* scripted(ApiInstance* handle) { return reinterpret_cast<ScriptedInstance*>(handle); }
ApiInstance* handle_of(ScriptedInstance* instance) { return reinterpret_cast<ApiInstance*>(instance); }

int scripted_global_init() { return 1; }

ApiInstance* scripted_create(std::uint32_t dialect) {
    if (dialect != 0x70000) return nullptr;
    return handle_of(new ScriptedInstance);
}

void scripted_register(ApiInstance* handle, engine_seam::UserCallback callback, void* user) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy) return;
    instance->callback = callback;
    instance->user = user;
}

int scripted_set_output_buffer(ApiInstance* handle, std::int32_t samples, std::int16_t* buffer) {
    ScriptedInstance* const instance = scripted(handle);
    // A null buffer is accepted and switches delivery off; its sample count is stored as 0
    // whatever was passed.
    if (!instance || !instance->callback || instance->busy) return 0;
    instance->buffer = buffer;
    instance->buffer_samples = buffer ? samples : 0;
    return 1;
}

std::int32_t scripted_set_param(ApiInstance* handle, std::int32_t index, std::int32_t value) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy || index < 0 || index >= 35) return -1;
    // Answers the previous value, as scripted_voice_set_param does; -1 is the refusal.
    const std::int32_t old = instance->params[index];
    instance->params[index] = value;
    return old;
}

int scripted_voice_copy(ApiInstance* handle, std::int32_t from, std::int32_t to) {
    ScriptedInstance* const instance = scripted(handle);
    // No voice data moves: the answer only tells whether the numbers are acceptable, a source from
    // 0 to 16 and a target of 0 or 9 to 16.
    return instance && !instance->busy && from >= 0 && from <= 16 && (to == 0 || (to >= 9 && to <= 16))
               ? 1
               : 0;
}

std::int32_t scripted_voice_set_param(ApiInstance* handle, std::int32_t voice,
                                      std::int32_t parameter, std::int32_t value) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy || voice != 0 || parameter < 0 || parameter > 7 || value < 0 ||
        value > 250) {
        return -1;
    }
    const std::int32_t old = instance->voice[parameter];
    instance->voice[parameter] = value;
    return old;
}

int scripted_delete(ApiInstance* handle) {
    ScriptedInstance* const instance = scripted(handle);
    if (instance && instance->busy) return 0;
    delete instance;
    return 0;
}

int scripted_add_text(ApiInstance* handle, const char* text) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy || !text) return 0;
    // The text is copied into a std::string, so the caller may reuse its memory at once. Empty
    // text is accepted but not queued, hence a text in the script has at least one byte.
    if (text[0] != '\0') instance->queue.push_back({false, text, 0});
    return 1;
}

int scripted_insert_index(ApiInstance* handle, std::uint32_t value) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance) return 1;
    if (instance->busy) return 0;
    instance->queue.push_back({true, {}, value});
    return 1;
}

int scripted_synchronize(ApiInstance* handle) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy) return 0;
    // Items join the end of the script, so a second synchronisation during speech continues the
    // utterance rather than replacing it.
    for (ScriptItem& item : instance->queue) instance->script.push_back(std::move(item));
    instance->queue.clear();
    return 1;
}

void forget_input(ScriptedInstance* instance) {
    instance->queue.clear();
    instance->script.clear();
    instance->byte = 0;
    instance->sample = 0;
    instance->fill = 0;
}

int scripted_reset(ApiInstance* handle) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy) return 0;
    forget_input(instance);
    return 1;
}

int scripted_restore_defaults(ApiInstance* handle) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy) return 0;
    // The output buffer is dropped further down, so a client that wants samples again must set it
    // after this call, as restore_engine in the speech job does.
    forget_input(instance);
    std::memset(instance->params, 0, sizeof instance->params);
    std::memset(instance->voice, 0, sizeof instance->voice);
    instance->buffer = nullptr;  // device output, as the real instance leaves it
    instance->buffer_samples = 0;
    return 1;
}

// Hands the client one message; false when it asked to stop (the instance
// has then forgotten its input, as a reset does).
bool deliver(ScriptedInstance* instance, std::int32_t type, std::uint32_t value) {
    if (!instance->callback) return true;
    // Forgetting the input empties the script, so callers must not touch a script item after a
    // false answer.
    if (instance->callback(handle_of(instance), type, value, instance->user) != 2) return true;
    forget_input(instance);
    return false;
}

// The buffer's samples to the client; the speaking test's answer.
int deliver_buffer(ScriptedInstance* instance) {
    const std::int32_t samples = instance->fill;
    // Fill is 0 again whenever a speaking test returns, so a buffer never starts with samples left
    // from an earlier one.
    instance->fill = 0;
    return deliver(instance, 0, static_cast<std::uint32_t>(samples)) ? 1 : 0;
}

// One speaking test's worth: the marks before the next buffer, then that
// buffer. 0 once everything has been delivered or the client stopped.
int deliver_next(ScriptedInstance* instance) {
    for (;;) {
        if (instance->script.empty()) return instance->fill > 0 ? deliver_buffer(instance) : 0;
        ScriptItem& item = instance->script.front();
        if (item.is_mark) {
            // The mark stays at the front of the script; the next speaking test finds the buffer
            // empty and delivers it then.
            if (instance->fill > 0) return deliver_buffer(instance);
            const std::uint32_t mark = item.mark;
            // The mark is taken out before the callback runs, because a stop clears the script and
            // popping an empty deque is undefined.
            instance->script.pop_front();
            if (!deliver(instance, 2, mark)) return 0;
            continue;
        }
        if (!instance->buffer || instance->buffer_samples <= 0) {
            instance->script.pop_front();  // no output: nothing is heard
            continue;
        }
        // With a buffer of 100 samples, the text "ab" makes 128: the first test delivers 100 and
        // stops at byte 1, sample 36, the second delivers the remaining 28, and the third answers
        // 0.
        while (instance->byte < item.text.size() && instance->fill < instance->buffer_samples) {
            const auto b = static_cast<unsigned char>(item.text[instance->byte]);
            // The sample index, 0 to 63, fills the low six bits and the byte sits above them. Byte
            // 65 gives 4160 to 4223, and byte 255 ends at 16383, which still fits in 16 bits.
            instance->buffer[instance->fill++] = static_cast<std::int16_t>(b << 6 | instance->sample);
            if (++instance->sample == kScriptedSamplesPerByte) {
                instance->sample = 0;
                ++instance->byte;
            }
        }
        // The loop goes on to the next item without delivering, so neighbouring texts share a
        // buffer unless a mark stands between them.
        if (instance->byte == item.text.size()) {
            instance->script.pop_front();
            instance->byte = 0;
        }
        if (instance->fill == instance->buffer_samples) return deliver_buffer(instance);
    }
}

int scripted_is_speaking(ApiInstance* handle) {
    ScriptedInstance* const instance = scripted(handle);
    if (!instance || instance->busy) return 0;
    // Set around the whole delivery, so that a callback calling back into the engine cannot change
    // the queue, script or buffer in use.
    instance->busy = true;
    const int speaking = deliver_next(instance);
    instance->busy = false;
    return speaking;
}

// The script has its next buffer at once: nothing to wait for, and the
// job keeps its own pause between polls.
int scripted_wait_for_output(ApiInstance*, std::int32_t) { return 0; }

// Filled by position, so the order must follow EngineCalls. Several entries share a signature, and
// exchanging two of those would still compile.
constexpr EngineCalls kScriptedCalls{
    scripted_global_init,       scripted_create,         scripted_register,
    scripted_set_output_buffer, scripted_set_param,      scripted_voice_copy,
    scripted_voice_set_param,   scripted_delete,         scripted_add_text,
    scripted_insert_index,      scripted_synchronize,    scripted_is_speaking,
    scripted_reset,             scripted_restore_defaults,  scripted_wait_for_output,
};

}  // namespace

const EngineCalls& scripted_engine_calls() { return kScriptedCalls; }

}  // namespace lorvana

#endif  // LORVANA_TEST_HOOKS
