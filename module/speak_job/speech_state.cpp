/*
 * Holds the process's one speech record, zeroed on the first call.
 */
#include "module/speak_job/speech_state.h"

namespace lorvana {

SpeechState& speech_state() {
    static SpeechState state{};
    return state;
}

}  // namespace lorvana
