// The output-module protocol as the module speaks it: the command loop,
// the message and settings readers and the commands' replies.
//
//   command              reply
//   "SPEAK\n"            202, the data up to ".", then the speech job
//   "SOUND_ICON\n"       as SPEAK, one data line
//   "CHAR\n"             as SPEAK, one data line ("space" is a space)
//   "KEY\n"              as CHAR
//   "STOP\n"             none; stops the audio and the utterance
//   "PAUSE\n"            none; speaks on to the next server mark, else stops
//   "LIST VOICES ..."    200-lines and 200, or 304
//   "SET\n"              203 OK RECEIVING SETTINGS ... 203 OK SETTINGS RECEIVED
//   "AUDIO\n"            207 ... 203 OK AUDIO INITIALIZED
//   "LOGLEVEL\n"         207 ... 203 OK LOGLEVEL SET
//   "DEBUG ..."          200 OK DEBUGGING ON|OFF, 302, 303 or 401
//   "QUIT\n"             210 OK QUIT, then the process ends with status 0
//   anything else        300 ERR UNKNOWN COMMAND
//
// Commands are matched exactly, case and line feed included, except the
// two that begin with "LIST VOICES" and "DEBUG".
//
// Threads: main thread only. The loop is entered blocking from
// module_loop and polling from inside the speech job and the audio writer;
// replies take the output mutex (module/protocol/protocol_output.h).
#pragma once

#include <cstddef>
#include <cstdlib>

#include "module/protocol/line_reader.h"
#include "module/settings/server_settings.h"
#include "module/speak_job/speak_job.h"

namespace lorvana {

// Reads and executes commands until the input ends or fails (-1) or "QUIT"
// was handled at rest (0). Polling mode executes every complete line now
// available and answers -1. A line that no memory is left to read is
// dropped and answered "401 ERROR INTERNAL", unless it is short enough to
// be executed as it is; it does not end the loop. A "QUIT" read while a
// speech job runs, and a lost output during a job, end the process at once
// (status 0 and 255); so does the end or a failure of the input during a
// job, after "399 ERR MODULE CLOSED" (status 255).
int process_commands(int descriptor, int blocking);

// Reads a message's data after "202 OK RECEIVING MESSAGE" and runs the
// speech job on it. While a job runs, the message is read and answered
// "301 ERROR CANT SPEAK": a message inside a job is a protocol error of the
// server and would undo the running job's state.
void receive_message(int descriptor, MessageKind kind);

// Reads "key=value" lines up to "." after "CODE OK RECEIVING NAMESETTINGS"
// and hands each to the handler. 0 when every line was accepted; -1 after
// the reply of the last error noted ("302 ERROR BAD SYNTAX", "303 ERROR
// INVALID PARAMETER OR VALUE", "401 ERROR INTERNAL" for a line that no
// memory was left to read), or without a reply when the input ended.
int receive_settings(int descriptor, unsigned code, const char* name, SettingHandler handler);

// "STOP" and "PAUSE": the requests of the speech state. A pause with no
// server mark ahead is also a stop request.
void speech_stop();
void speech_pause();

// A message's text, grown by doubling from 128 bytes with `grow`
// (realloc's shape).
using Reallocate = void* (*)(void* block, std::size_t size);

struct MessageBuffer {
    char* bytes = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;
};

void free_message_buffer(MessageBuffer& message);

enum class MessageRead {
    complete,   // up to the dot line; bytes NUL-terminated
    ended,      // the input ended before the dot line
    no_memory,  // the buffer could not grow or a line could not be read; the
                // rest was dropped up to the dot, none of it executed
};

// Reads data lines in blocking mode up to ".\n": a line beginning with "."
// loses it, and each line is appended with its line feed. `lines` counts
// the data lines. With store false the lines are only read.
MessageRead read_message_data(LineReader& reader, int descriptor, MessageBuffer& message,
                              std::size_t& lines, bool store, Reallocate grow = std::realloc);

// The speech job that receive_message runs: speak_job, unless a test puts
// its own in (null puts speak_job back).
using SpeakJobFunction = void (*)(const char* text, std::size_t length, MessageKind kind);
void set_speak_job(SpeakJobFunction job);

// True while receive_message runs a speech job.
bool speech_job_running();

}  // namespace lorvana
