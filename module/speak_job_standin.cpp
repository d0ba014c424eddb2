// Stand-in for the speech job until it is built: every message is answered
// as a job that gives the engine nothing to say would answer it.
#include "module/events.h"
#include "module/protocol_output.h"
#include "module/speak_job.h"
#include "module/speech_state.h"

namespace lorvana {

void speak_job(const char*, std::size_t, MessageKind) {
    SpeechState& state = speech_state();
    state.stop_requested = 0;
    state.pause_requested = 0;
    state.paused_at_mark = 0;
    reply("200 OK SPEAKING\n");
    event_begin();
    event_end();
}

std::int32_t module_engine_callback(engine_seam::ApiInstance*, std::int32_t, std::uint32_t,
                                    void*) {
    return 1;
}

void marks_release() {}

}  // namespace lorvana
