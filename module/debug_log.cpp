#include "module/debug_log.h"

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
        std::FILE* file = std::fopen(path, "w");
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
