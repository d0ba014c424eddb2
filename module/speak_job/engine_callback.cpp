// The engine callback: runs inside the instance's speaking test on the
// main thread, writes each audio buffer as "705" blocks and each index
// mark as "700" (or the capital letter's "706" icon), and answers 2 to
// stop the utterance once "STOP" was read or a pause reached its mark.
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
constexpr std::int32_t kStop = 2;
constexpr const char* kCapitalIcon = "capital";

}  // namespace

std::int32_t module_engine_callback(engine_seam::ApiInstance*, std::int32_t type,
                                    std::uint32_t value, void*) {
    SpeechState& state = speech_state();
    if (state.stop_requested || (state.pause_requested && state.paused_at_mark)) {
        state.interrupted = 1;
        return kStop;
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
            return kStop;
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
