// Everything the module writes to the server after start-up goes to
// standard output under one output mutex: replies, events, audio blocks
// and voice lists, each whole under one hold, and standard output is
// flushed after each. Audio blocks wait in module/protocol/pending_audio.h
// while a job polls the engine: an event is written after all of them, a
// reply after the block being written and ahead of those not yet begun.
//
// A write that fails (the server closed the pipe: SIGPIPE is ignored, so
// the write answers EPIPE) marks the output as lost; the command loop then
// ends the module as it does at the end of its input.
//
// Threads: any thread may write; in practice only the main thread does.
// Each call takes the output mutex itself, except where a caller is told
// to hold it.
#pragma once

#include <cstdio>
#include <mutex>

namespace lorvana {

// The output mutex: guards every write to standard output after start-up.
// Process-wide because standard output is.
std::mutex& output_mutex();

// A reply to a command: finishes the audio block being written, then
// writes the formatted text to standard output under the output mutex,
// releases it, and flushes standard output; the blocks not yet begun wait
// on. Reads no command. Takes the output mutex.
void reply(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An event of the utterance ("701 BEGIN" and the end events): as reply,
// but after all the audio that waits.
void write_event(const char* text);

// Flushes standard output and notes whether the output is lost. Takes no
// lock (standard output's own lock only).
void flush_output();
// True once a write or flush of standard output failed.
bool output_lost();
// A write of standard output failed (the audio writer's own writes).
void note_output_lost();

// The stop-output flag: set by "STOP", and by "PAUSE" when no server mark
// lies ahead (with one, the audio goes on up to it); cleared when a
// message has been received and before its speech job starts; while it is
// set no audio block is written, and setting it drops the waiting blocks
// not yet begun. Main thread only.
bool stop_output();
void set_stop_output(bool on);

}  // namespace lorvana
