#include "module/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace lorvana {
namespace {

struct DebugState {
    bool on = false;
    std::FILE* file = nullptr;  // null: the standard error stream
};

DebugState& debug_state() {
    static DebugState state;
    return state;
}

// The debug file, made or emptied as fopen's "w" makes it, but opened so
// that it cannot stop the module: a FIFO with no reader is refused at once
// instead of waiting for one, and a reader that stops reading costs log
// lines, never the module's attention to the server.
std::FILE* open_debug_file(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "w");
    if (!file) close(fd);
    return file;
}

}  // namespace

void log_debug(const char* format, ...) {
    DebugState& state = debug_state();
    if (!state.on) return;
    std::FILE* out = state.file ? state.file : stderr;
    std::fputs("Lorvana: ", out);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(out, format, arguments);
    va_end(arguments);
    std::fputc('\n', out);
    std::fflush(out);
}

bool debug_on() { return debug_state().on; }

void set_debug_on(bool on) { debug_state().on = on; }

int debug_switch(int on, const char* path) {
    DebugState& state = debug_state();
    if (on) {
        if (!path) return -1;
        std::FILE* file = open_debug_file(path);
        if (!file) return -1;
        debug_close_file();
        state.file = file;
        state.on = true;
        return 0;
    }
    debug_close_file();
    state.on = false;
    return 0;
}

void debug_close_file() {
    DebugState& state = debug_state();
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
}

}  // namespace lorvana
