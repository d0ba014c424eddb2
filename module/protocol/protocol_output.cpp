/*
 * Formats replies and events onto standard output and keeps two flags beside it. write_event sends
 * the waiting audio, then goes through reply, which ends in flush_output. A failure seen there
 * sets lost, which nothing here clears.
 */
#include "module/protocol/protocol_output.h"

#include <cstdarg>

#include "module/protocol/pending_audio.h"

namespace lorvana {
namespace {

// Main thread only: the command loop, the speech job and the audio writer
// all run there.
bool lost = false;
bool stop_output_flag = false;

}  // namespace

std::mutex& output_mutex() {
    static std::mutex mutex;
    return mutex;
}

void reply(const char* format, ...) {
    finish_pending_block();
    {
        std::lock_guard<std::mutex> hold(output_mutex());
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(stdout, format, arguments);
        va_end(arguments);
    }
    flush_output();
}

void write_event(const char* text) {
    send_pending_audio();
    // Passed as an argument, so a percent sign in the text is not read as a format.
    reply("%s", text);
}

void flush_output() {
    // ferror also catches a failed vfprintf, whose result reply ignores.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) lost = true;
}

bool output_lost() { return lost; }

void note_output_lost() { lost = true; }

bool stop_output() { return stop_output_flag; }

void set_stop_output(bool on) {
    stop_output_flag = on;
    if (on) drop_pending_audio();
}

}  // namespace lorvana
