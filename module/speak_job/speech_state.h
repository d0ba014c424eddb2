// The state of the speech job that the protocol's commands change while an
// utterance is spoken: "STOP" and "PAUSE" set their requests, the engine
// callback and the chunk loop read them.
//
// Threads: main thread only. The protocol, the speech job and the engine
// callback all run there, so the record needs no lock.
#pragma once

namespace lorvana {

struct SpeechState {
    int stop_requested;     // 0 or 1: "STOP" was read, or "PAUSE" with no server mark ahead
    int pause_requested;    // 0 or 1: "PAUSE" was read
    int paused_at_mark;     // 0 or 1: a pause reached a "__spd_" mark
    int interrupted;        // 0 or 1: the last utterance was cut off; restore the engine first
    int mute;               // 0 or 1: the volume in force is 0
};

// The module's one record. Process-wide because the protocol reader, the
// job and the engine callback meet only through it; main thread only.
SpeechState& speech_state();

}  // namespace lorvana
