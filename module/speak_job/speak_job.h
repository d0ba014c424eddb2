// The speech job: speaks one received message on the main thread, inside
// the command that received it, and the engine callback that writes its
// audio and index marks.
//
//   "SOUND_ICON"  200 OK SPEAKING, 701 BEGIN, 706 icon, 702 END
//   "SPEAK"       the text (read as SSML when it holds a known tag)
//   "CHAR"        the character; a space is "espaço"
//   "KEY"         the key's spoken name
//
// Each job ends with "702 END", "703 STOP" (stopped, paused with no server
// mark ahead, or cut short because the engine could not start a part of
// it) or "704 PAUSE" (paused at a server mark). A message whose engine
// text or marks cannot be stored is refused with "301 ERROR CANT SPEAK".
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/speak_job/engine_seam.h"
#include "module/speak_job/feed_engine.h"
#include "module/speak_job/mark_table.h"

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

// The engine text that speak_job hands the instance for the "SPEAK"
// message text[0..length) (NUL-terminated after length) under the server's
// punctuation mode `punctuation_mode` (as ServerSettings holds it) and the
// options of the settings file in force: `chunk` gets each chunk in order,
// without the marks. Needs the character tables (module_load_text_tables);
// speaks nothing and needs no instance. 0, or -1 when the settings or the
// text could not be stored.
int speak_job_engine_text(const char* text, std::size_t length, int punctuation_mode, EngineChunkSink chunk,
                          void* user);

// Registered with the instance at creation; runs inside the instance's
// speaking test on the main thread. Answers 1 (handled), also once the job
// is stopped: the job then drops the request itself, after its end event.
std::int32_t module_engine_callback(engine_seam::ApiInstance* instance, std::int32_t type,
                                    std::uint32_t value, void* user);

// True while a job runs and a server mark ("__spd_...") lies ahead among
// its marks not yet reported: "PAUSE" then lets the job speak on up to
// that mark, since the server resumes after the last mark it got.
bool pause_mark_ahead();

}  // namespace lorvana
