// The engine callback: runs inside the instance's speaking test on the
// main thread, writes each audio buffer as "705" blocks and each index
// mark as "700" (or the capital letter's "706" icon), and writes nothing
// more once "STOP" was read or a pause reached its mark.
//
// It answers 1 then too, where a 2 would make the instance stop itself at
// once, inside the speaking test: a stop waits for what the engine's
// worker is doing, up to the rules of a whole sentence, and the server
// would wait that long for the job's end event. The job writes its end
// event first and then drops the request (feed_engine_drop_stopped).
#include "module/speak_job/audio_blocks.h"
#include "module/protocol/events.h"
#include "module/speak_job/mark_table.h"
#include "module/module_lifecycle.h"
#include "module/speak_job/speak_job.h"
#include "module/speak_job/speech_state.h"

namespace lorvana {
namespace {

constexpr std::int32_t kAudioMessage = 0;
constexpr std::int32_t kIndexMarkMessage = 2;
constexpr std::int32_t kHandled = 1;
constexpr const char* kCapitalIcon = "capital";

}  // namespace

std::int32_t module_engine_callback(engine_seam::ApiInstance*, std::int32_t type,
                                    std::uint32_t value, void*) {
    SpeechState& state = speech_state();
    if (state.stop_requested || (state.pause_requested && state.paused_at_mark)) {
        state.interrupted = 1;
        return kHandled;
    }
    if (type == kIndexMarkMessage) {
        if (value < 1 || value > marks_count()) return kHandled;
        const char* name = marks_name(value);
        marks_note_reported(value);
        if (!name) {
            event_icon(kCapitalIcon);
            return kHandled;
        }
        event_index_mark(name);
        if (state.pause_requested && is_server_mark(name)) {
            state.paused_at_mark = 1;
            state.interrupted = 1;
        }
        return kHandled;
    }
    if (type == kAudioMessage) {
        if (value < 1 || value > static_cast<std::uint32_t>(kModuleSampleBuffer)) return kHandled;
        std::int16_t* const samples = module_samples();
        const int count = static_cast<int>(value);
        if (state.mute) {
            for (int i = 0; i < count; ++i) samples[i] = 0;
        }
        send_audio(AudioTrack{16, 1, 11025, count, samples}, 0);
        return kHandled;
    }
    return kHandled;
}

}  // namespace lorvana
