// The speech job: speaks one received message on the main thread, inside
// the command that received it, and the engine callback that writes its
// audio and index marks.
//
// Until the speech job is built, module/speak_job_standin.cpp answers each
// message as a job whose text gives the engine nothing to say: "200 OK
// SPEAKING", "701 BEGIN", "702 END".
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/engine_seam.h"

namespace lorvana {

// The protocol's message kinds, by the command that brought the message.
enum class MessageKind : int {
    speak = 0,       // "SPEAK"
    sound_icon = 1,  // "SOUND_ICON"
    character = 2,   // "CHAR"
    key = 3,         // "KEY"
};

// Speaks text[0..length) (NUL-terminated after length) of the kind; writes
// "200 OK SPEAKING" or "301 ERROR CANT SPEAK" itself, then the job's events.
void speak_job(const char* text, std::size_t length, MessageKind kind);

// Registered with the instance at creation; runs inside the instance's
// speaking test on the main thread. Answers 1 handled, 2 stop.
std::int32_t module_engine_callback(engine_seam::ApiInstance* instance, std::int32_t type,
                                    std::uint32_t value, void* user);

// Frees every index-mark name of the job and the table itself (shutdown).
void marks_release();

}  // namespace lorvana
